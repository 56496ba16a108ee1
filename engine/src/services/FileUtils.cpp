/*
 * Finds resources, picks and creates the writable folder, and wraps reading, writing, removing and
 * setting aside files. Lookups of relative names walk the search paths under the resource root,
 * then the root itself, then the working directory, and the readers build on that lookup. Folder
 * settings are kept with a trailing slash so that names can simply be appended.
 */
#include "engine/FileUtils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/AtomicFile.h"
#include "engine/GameClock.h"
#include "engine/Log.h"
#include "engine/RegularFile.h"

#ifndef QB_DEFAULT_RESOURCE_DIR
#define QB_DEFAULT_RESOURCE_DIR "resources"
#endif
// Where an installed game keeps its resources, seen from the folder of its
// executable (bin/ -> share/quillbrook/ under the same prefix).
#ifndef QB_RESOURCES_FROM_EXE
#define QB_RESOURCES_FROM_EXE "../share/quillbrook"
#endif

namespace engine {
namespace {

// An empty string stays empty: adding a slash would turn it into the filesystem root.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::string homeDir() {
    const char* home = std::getenv("HOME");
    // A relative or empty HOME is passed over in favour of the password database entry for the
    // real user id.
    if (home && *home == '/') return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// $XDG_DATA_HOME counts only when set, non-empty and absolute; otherwise the
// XDG default below the home directory applies.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withSlash(xdg) + "quillbrook/";
    std::string home = homeDir();
    if (home.empty()) {
        QB_LOGW("files: no home directory; saving below the working directory");
        return "./quillbrook/";
    }
    return withSlash(home) + ".local/share/quillbrook/";
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// $QUILLBROOK_RESOURCES when set; else the share folder beside the running
// executable, so that an installed game works under any prefix; else the
// build's resource folder (the build tree has no share folder beside it).
std::string defaultResourceRoot() {
    const char* env = std::getenv("QUILLBROOK_RESOURCES");
    if (env && *env) return env;
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
    // readlink adds no terminator and cuts long targets silently, so a completely filled buffer is
    // treated as truncated and the length is passed explicitly below.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof exe) {
        const auto installed =
            (std::filesystem::path(std::string(exe, static_cast<std::size_t>(n))).parent_path() / QB_RESOURCES_FROM_EXE)
                .lexically_normal();
        // With the default suffix, /opt/q/bin/game gives /opt/q/share/quillbrook, used only if
        // that folder exists.
        if (isDirectory(installed.string())) return installed.string();
    }
    return QB_DEFAULT_RESOURCE_DIR;
}

} // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() : root_(withSlash(defaultResourceRoot())), search_{"hd"} {
    if (!isDirectory(root_)) QB_LOGW("files: no resource folder at %s", root_.c_str());
    else QB_LOGD("files: resources from %s", root_.c_str());
}

std::string FileUtils::getWritablePath() {
    // The default is worked out once and kept until setWritablePath replaces it.
    if (writable_.empty()) writable_ = defaultWritablePath();
    // Created on first use of each directory; later calls cost no system call
    // (the store asks for this path on every read).
    static std::string created;
    // Only a successful creation is remembered, so a failed one is tried again on the next call;
    // the path is returned either way. Changing the folder also triggers a new creation.
    if (created != writable_) {
        std::error_code ec;
        std::filesystem::create_directories(writable_, ec);
        if (ec) QB_LOGE("files: cannot create %s (%s)", writable_.c_str(), ec.message().c_str());
        else created = writable_;
    }
    return writable_;
}

// An empty dir brings back the default folder at the next getWritablePath call.
void FileUtils::setWritablePath(const std::string& dir) { writable_ = withSlash(dir); }

void FileUtils::setResourceRoot(const std::string& dir) { root_ = withSlash(dir); }

const std::string& FileUtils::resourceRoot() const { return root_; }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { search_ = paths; }

const std::vector<std::string>& FileUtils::searchPaths() const { return search_; }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return exists(name) ? name : std::string();
    for (const auto& sp : search_) {
        // An absolute search path stands on its own; a relative one, or an empty one, is taken
        // below the root.
        std::string candidate = (!sp.empty() && sp.front() == '/' ? withSlash(sp) : root_ + withSlash(sp)) + name;
        if (exists(candidate)) return candidate;
    }
    std::string candidate = root_ + name;
    if (exists(candidate)) return candidate;
    if (exists(name)) {
        char cwd[4096];
        // The working directory is put in front so the result stays valid if the process changes
        // directory later; the bare name is returned only when getcwd fails.
        if (::getcwd(cwd, sizeof cwd)) return withSlash(cwd) + name;
        return name;
    }
    return {};
}

// An empty result can mean a missing, refused or unreadable file as well as an empty one, so
// callers that need the difference must check separately.
std::string FileUtils::getStringFromFile(const std::string& nameOrPath, std::size_t maxBytes) const {
    std::string path = fullPathForFilename(nameOrPath);
    std::string out;
    if (path.empty() || !readRegularFile(path, out, maxBytes)) return {};
    return out;
}

std::vector<std::uint8_t> FileUtils::getDataFromFile(const std::string& nameOrPath, std::size_t maxBytes) const {
    std::string s = getStringFromFile(nameOrPath, maxBytes);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

bool FileUtils::isFileExist(const std::string& path) const {
    if (path.empty()) return false;
    if (path.front() == '/') return exists(path);
    return !fullPathForFilename(path).empty();
}

// The path is used as given, without the resource search. False also covers a file that was
// already gone, which is not logged.
bool FileUtils::removeFile(const std::string& path) {
    if (path.empty()) return false;
    if (::unlink(path.c_str()) != 0) {
        if (errno != ENOENT) QB_LOGW("files: cannot remove %s (%s)", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data) {
    std::string error;
    if (!detail::writeFileAtomically(path, data, &error)) {
        QB_LOGE("files: cannot write %s (%s)", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Returns the new path, or an empty string when there was nothing to move or the rename failed.
std::string FileUtils::moveAsideDamaged(const std::string& path) {
    if (!exists(path)) return {};
    const std::time_t now = GameClock::instance().now();
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string aside = path + ".damaged-" + stamp;
    // rename would replace an existing target, so a second file set aside in the same second gets
    // the suffix -2, the next -3, and earlier ones are kept.
    for (int n = 2; exists(aside); ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        QB_LOGE("files: cannot move %s aside (%s)", path.c_str(), std::strerror(errno));
        return {};
    }
    return aside;
}

} // namespace engine
