#include "platform/DesktopPlatform.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <random>

#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/Log.h"
#include "platform/NativeCallbacks.h"

extern char** environ;

namespace {

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates each level in turn, since mkdir makes only one: "/a/b/" leads to calls for "/a/" and
// "/a/b/". A level that already exists is no error, and the root is skipped.
bool makeDirs(const std::string& dir) {
    std::string cur;
    for (std::size_t i = 0; i < dir.size(); ++i) {
        cur += dir[i];
        if ((dir[i] == '/' || i + 1 == dir.size()) && cur != "/") {
            if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// Runs a program with fixed arguments and no shell, so nothing from outside
// can change what runs. Returns its standard output, or "" on failure.
std::string runProgram(const char* program, std::initializer_list<std::string> args, bool capture) {
    std::vector<std::string> storage{program};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The argument array points into storage, so storage must be complete before this loop and
    // must not change until the program has been started.
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture) {
        if (pipe(fds) != 0) return {};
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    }
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::string out;
    if (capture) {
        // The parent must close its own write end first, or read would never see the end of the
        // output and the loop would hang. Reading comes before waitpid because a child that fills
        // the pipe blocks until someone empties it.
        close(fds[1]);
        if (rc == 0) {
            char buf[512];
            ssize_t n;
            while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        }
        close(fds[0]);
    }
    if (rc != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // Without capture, success has to be a non-empty text, as "" means failure. With capture, a
    // program that succeeds but prints nothing also returns "".
    return capture ? out : std::string("ok");
}

bool copyFile(const std::string& from, const std::string& to) {
    auto& files = engine::FileUtils::getInstance();
    auto data = files.getDataFromFile(from);
    // An unreadable source and an empty one look the same here, and both count as a failed copy.
    if (data.empty()) return false;
    return files.writeFileAtomically(to, std::string(data.begin(), data.end()));
}

std::string randomUuid() {
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    std::uint64_t hi = gen(), lo = gen();
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // variant 1
    char buf[40];
    // Groups of 8, 4, 4, 4 and 12 hex digits with four hyphens make 36 characters, the length
    // deviceId() checks for.
    std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(hi >> 32), static_cast<unsigned long long>((hi >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(hi & 0xFFFF), static_cast<unsigned long long>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    return buf;
}

} // namespace

DesktopPlatform::DesktopPlatform() = default;
DesktopPlatform::DesktopPlatform(Hooks hooks) : hooks_(std::move(hooks)) {}

std::string DesktopPlatform::deviceId() {
    // Created once per data directory and kept, so registration always sends
    // the same identifier from this installation.
    auto& files = engine::FileUtils::getInstance();
    const std::string path = files.getWritablePath() + "device-id";
    std::string id = files.getStringFromFile(path);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    // Only the length is checked. A missing, empty or cut-off file fails it and gets a new
    // identifier.
    if (id.size() == 36) return id;
    id = randomUuid();
    if (!files.writeFileAtomically(path, id + "\n")) QB_LOGW("could not store the device identifier");
    return id;
}

std::string DesktopPlatform::picturesDir() {
    // The environment variable takes precedence over the user's configured folder. Every path
    // returned ends in a slash, because saveToGallery appends the file name directly.
    if (const char* dir = std::getenv("QUILLBROOK_PICTURES_DIR"); dir && *dir) {
        std::string d = dir;
        return d.back() == '/' ? d : d + "/";
    }
    std::string base = runProgram("xdg-user-dir", {"PICTURES"}, true);
    // Covers a missing xdg-user-dir as well as an answer that is not an absolute path; the
    // fallback is Pictures under HOME, or under /tmp when HOME is unset or empty.
    if (base.empty() || base[0] != '/') {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/Pictures";
    }
    return base + "/Quillbrook/";
}

bool DesktopPlatform::saveToGallery(const std::string& path) {
    const std::string dir = picturesDir();
    if (!makeDirs(dir)) return false;
    // Keep earlier pictures: the copy gets the save time in its name, and a
    // number after it when a picture of the same name was saved that second.
    std::time_t now = engine::GameClock::instance().now();
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S-", &tm);
    std::string target = dir + stamp + baseName(path);
    // A second cat.png saved at 03:04:05 on 2 January 2026 becomes 20260102-030405-2-cat.png, a
    // third gets 3, and so on until a name is free.
    for (int n = 2; engine::FileUtils::getInstance().isFileExist(target); ++n)
        target = dir + stamp + std::to_string(n) + "-" + baseName(path);
    return copyFile(path, target);
}

void DesktopPlatform::shareToNetwork(const std::string& text, const std::string& networkName,
                                 const std::string& imagePath) {
    logEvent("share", networkName);
    if (hooks_.showShareSheet) {
        hooks_.showShareSheet(text, networkName, imagePath);
    } else {
        NativeCallbacks::shareCancelled();  // nobody to share with: the share was cancelled
    }
}

bool DesktopPlatform::isVideoReady() { return true; }  // the stand-in is always ready

bool DesktopPlatform::isVideoWatched() { return videoComplete_; }

bool DesktopPlatform::isListedInstalled(const std::string& packageName) {
    const char* list = std::getenv("QUILLBROOK_INSTALLED_APPS");
    if (!list || packageName.empty()) return false;
    std::string s = list;
    std::size_t start = 0;
    // Entries must match whole and are not trimmed, so a space after a comma belongs to the name.
    // With "a.b,c.d" the search starts at 0, then at 4, where "c.d" matches up to the end. A
    // trailing comma gives an empty last entry, which cannot match a non-empty name.
    while (start <= s.size()) {
        std::size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        if (s.compare(start, comma - start, packageName) == 0 && comma - start == packageName.size()) return true;
        start = comma + 1;
    }
    return false;
}

bool DesktopPlatform::isAppInstalled(const std::string& packageName) { return isListedInstalled(packageName); }

void DesktopPlatform::sendUserId(int ownerNo) { logEvent("user", std::to_string(ownerNo)); }
void DesktopPlatform::sendAppId(const std::string& appId) { logEvent("app", appId); }
void DesktopPlatform::sendEventId(const std::string& event) { logEvent("event", event); }
void DesktopPlatform::sendLoginCount(int count) { logEvent("login", std::to_string(count)); }

bool DesktopPlatform::openUrlWithXdgOpen(const std::string& url) {
    // Only web addresses; the address is one argument, never shell text.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    // An uncaptured run returns "ok" only when the program exits with status 0, so non-empty means
    // the address was handed over.
    return !runProgram("xdg-open", {url}, false).empty();
}

void DesktopPlatform::messageBox(const std::string& title, const std::string& message) {
    if (title == "notice_url") {
        // A hook replaces xdg-open entirely: if the hook fails, xdg-open is not tried, and the
        // in-game page is the last resort.
        const bool ok = hooks_.openUrl ? hooks_.openUrl(message) : openUrlWithXdgOpen(message);
        if (!ok) {
            QB_LOGW("no browser opened the web page");
            if (hooks_.showPageInGame) hooks_.showPageInGame(message);
        }
    } else if (title == "show_ad_movie") {
        videoComplete_ = false;
        if (hooks_.playVideoStandIn) hooks_.playVideoStandIn();
        else videoComplete_ = true;
    } else if (title == "PushNotification") {
        // Only the exact text "ON" turns push on; any other message turns it off.
        push_ = message == "ON";
        logEvent("push", message);
    } else if (hooks_.showMessage) {
        hooks_.showMessage(title, message);
    } else {
        QB_LOGI("message: %s / %s", title.c_str(), message.c_str());
    }
}

void DesktopPlatform::logEvent(const std::string& name, const std::string& value) {
    // Analytics stay on this machine: one line per event in the data folder.
    auto& files = engine::FileUtils::getInstance();
    const std::string path = files.getWritablePath() + "analytics.log";
    std::time_t now = engine::GameClock::instance().now();
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::string line = std::string(stamp) + "\t" + name + "\t" + value + "\n";
    // Append mode puts each line at the current end of the file, and close-on-exec keeps the
    // descriptor out of programs started by runProgram. If the file cannot be opened, the event is
    // dropped and play goes on.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t n = ::write(fd, line.data(), line.size());
    (void)n;
    ::close(fd);
}
