// The key-value store. Every flush writes the whole store twice, each time
// atomically: first the last-good copy, then the main file. Whatever moment
// the process dies at, one of the two is complete, and the main file is only
// replaced once the copy already holds the same state. Loading prefers the
// main file and falls back to the copy when the main file is missing,
// empty, cut short or damaged. A damaged file is never overwritten: it is
// moved aside under a dated name first.
#include "engine/UserDefault.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <unistd.h>

#include "data/AtomicFile.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/RegularFile.h"
#include "services/KeyValueFile.h"

namespace engine {

namespace {
constexpr const char* kFileName = "UserDefault.kv";
constexpr const char* kCopySuffix = ".bak";

// Temporary files of an atomic write that a killed process left behind.
void removeStaleTemporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = std::string(kFileName);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.rfind(prefix, 0) != 0) continue;
        auto at = name.find(".tmp.");
        if (at == std::string::npos) continue;
        long pid = std::strtol(name.c_str() + at + 5, nullptr, 10);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // writer may be alive
        ::unlink((dir + name).c_str());
    }
    ::closedir(d);
}
} // namespace

struct UserDefault::Impl {
    std::string dir;
    detail::KvMap entries;
    // What the files hold: a flush that fails puts the entries back to it, so
    // the game never shows or builds on a value that was not saved.
    detail::KvMap durable;
    // The last load found files but nothing usable in them.
    bool lost = false;

    std::string mainPath() const { return dir + kFileName; }
    std::string copyPath() const { return mainPath() + kCopySuffix; }

    enum class Found { Loaded, Missing, Damaged };

    Found loadFile(const std::string& path, detail::KvMap& out, std::string& error) {
        std::string text;
        if (::access(path.c_str(), F_OK) != 0) return Found::Missing;
        if (!readRegularFile(path, text)) {
            error = "cannot read";
            return Found::Damaged;
        }
        return detail::parseKeyValues(text, out, error) ? Found::Loaded : Found::Damaged;
    }

    // Keeps a damaged file for inspection; the next flush writes a new one.
    static void keepDamaged(const std::string& path, const std::string& error) {
        const std::string aside = FileUtils::getInstance().moveAsideDamaged(path);
        QB_LOGW("store: %s is damaged (%s); kept as %s", path.c_str(), error.c_str(),
                aside.empty() ? "(could not be moved)" : aside.c_str());
    }

    void load(const std::string& newDir) {
        loadEntries(newDir);
        durable = entries;
    }

    void loadEntries(const std::string& newDir) {
        dir = newDir;
        entries.clear();
        lost = false;
        removeStaleTemporaries(dir);
        std::string mainError, copyError;
        detail::KvMap copy;
        const Found main = loadFile(mainPath(), entries, mainError);
        if (main == Found::Loaded) return;
        entries.clear();
        const Found backup = loadFile(copyPath(), copy, copyError);
        if (main == Found::Damaged) keepDamaged(mainPath(), mainError);
        if (backup == Found::Loaded) {
            entries = std::move(copy);
            QB_LOGW("store: loaded the last good copy %s (%zu keys)", copyPath().c_str(), entries.size());
            return;
        }
        if (backup == Found::Missing && main == Found::Missing) return;  // a fresh install
        if (backup == Found::Damaged) keepDamaged(copyPath(), copyError);
        QB_LOGE("store: neither %s nor its last good copy can be used; starting empty", mainPath().c_str());
        lost = true;
    }
};

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

UserDefault::Impl* UserDefault::impl() {
    if (!impl_) impl_ = new Impl();
    std::string dir = FileUtils::getInstance().getWritablePath();
    if (dir != impl_->dir) impl_->load(dir);
    return impl_;
}

void UserDefault::reload() {
    if (!impl_) impl_ = new Impl();
    impl_->load(FileUtils::getInstance().getWritablePath());
}

bool UserDefault::takeLossReport() {
    Impl* p = impl();
    const bool lost = p->lost;
    p->lost = false;
    return lost;
}

std::string UserDefault::filePath() const {
    return FileUtils::getInstance().getWritablePath() + kFileName;
}

bool UserDefault::getBoolForKey(const std::string& key) {
    const auto& e = impl()->entries;
    auto it = e.find(key);
    if (it == e.end()) return false;
    if (auto b = std::get_if<bool>(&it->second)) return *b;
    if (auto i = std::get_if<std::int32_t>(&it->second)) return *i != 0;
    return false;
}

std::int32_t UserDefault::getIntegerForKey(const std::string& key) {
    const auto& e = impl()->entries;
    auto it = e.find(key);
    if (it == e.end()) return 0;
    if (auto i = std::get_if<std::int32_t>(&it->second)) return *i;
    if (auto b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    return 0;
}

std::string UserDefault::getStringForKey(const std::string& key) {
    const auto& e = impl()->entries;
    auto it = e.find(key);
    if (it == e.end()) return {};
    if (auto s = std::get_if<std::string>(&it->second)) return *s;
    return {};
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { impl()->entries[key] = value; }

void UserDefault::setIntegerForKey(const std::string& key, std::int32_t value) {
    impl()->entries[key] = value;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    impl()->entries[key] = value;
}

bool UserDefault::flush() {
    Impl* p = impl();
    const std::string text = detail::serializeKeyValues(p->entries);
    std::error_code ec;
    std::filesystem::create_directories(p->dir, ec);  // in case it was removed since
    std::string error;
    if (!detail::writeFileAtomically(p->copyPath(), text, &error) ||
        !detail::writeFileAtomically(p->mainPath(), text, &error)) {
        QB_LOGE("store: flush failed (%s); unsaved changes undone", error.c_str());
        p->entries = p->durable;
        return false;
    }
    p->durable = p->entries;
    return true;
}

} // namespace engine
