/*
 * Replaces a file by writing a temporary sibling and renaming it, so the path shows either the old
 * contents or the new. Failures up to the rename are reported through fail(), which reads errno;
 * cleanup therefore saves errno and puts it back first. After the rename, syncDirectoryOf() can
 * only log. WriteFaults can ask for a simulated failure at either stage.
 */
#include "data/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/WriteFaults.h"

namespace engine::detail {
namespace {

// "saves/a.plist" gives "saves", "/a" gives "/", and "a.plist" gives ".".
std::string dirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

constexpr int kDirectorySyncTries = 3;

void syncDirectoryOf(const std::string& path, bool injectedFailure) {
    std::string why;
    for (int attempt = 0; attempt < kDirectorySyncTries; ++attempt) {
        const int dfd = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0) {
            why = std::string("open: ") + std::strerror(errno);
            continue;
        }
        // The injected failure sets errno and yields -1, so it takes the same path as a real
        // failed fsync.
        const int rc = injectedFailure ? (errno = EIO, -1) : ::fsync(dfd);
        // Saved at once, because close() may change errno.
        const int e = errno;
        ::close(dfd);
        if (rc == 0) return;
        why = std::string("fsync: ") + std::strerror(e);
    }
    QB_LOGW("files: %s is in place, but its directory could not be synced after %d tries (%s)", path.c_str(),
            kDirectorySyncTries, why.c_str());
}

} // namespace

bool writeFileAtomically(const std::string& path, const std::string& data, std::string* error) {
    if (path.empty() || path.back() == '/') {
        if (error) *error = "not a file path";
        return false;
    }
    const WriteFaults::Step fault = WriteFaults::faultFor(path);
    // Fails before any file is created, as a full disk would.
    if (fault == WriteFaults::Step::Data) {
        errno = ENOSPC;
        return fail(error, "write " + path);
    }
    static std::atomic<unsigned> counter{0};
    // Process id and counter keep writers in different processes and threads apart. The file sits
    // beside the target because rename() cannot cross file systems.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail(error, "create " + tmp);

    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = e;
            return fail(error, "write " + tmp);
        }
        // write() may take less than asked: if 4096 of 10000 bytes go out, the next turn sends the
        // remaining 5904.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = e;
        return fail(error, "fsync " + tmp);
    }
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return fail(error, "close " + tmp);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return fail(error, "rename to " + path);
    }
    // The rename is only durable once the directory entry is on disk. The
    // new file is in place whatever the sync answers, so a failing sync is
    // tried again and logged, and the write still counts as stored: undoing
    // it in memory would leave the game believing the old contents while the
    // file holds the new ones.
    syncDirectoryOf(path, fault == WriteFaults::Step::DirectorySync);
    return true;
}

} // namespace engine::detail
