/*
 * Opens and reads files by path while refusing directories, FIFOs, sockets, devices and files
 * above a byte bound. Both readers get their descriptor from openRegularFile, which does the
 * checks, then pull bytes through one shared loop and close the descriptor. Refusals are logged
 * and reported by return value.
 */
#include "engine/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"

namespace engine {
namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// Reads up to limit bytes from fd into out; false on a read error.
bool readUpTo(int fd, std::string& out, std::size_t limit) {
    char buf[65536];
    // A single read may return less than asked, so the loop goes on until the limit or end of
    // file. With limit 100000, full reads ask for 65536 and then 34464 bytes.
    while (out.size() < limit) {
        const std::size_t want = std::min(sizeof buf, limit - out.size());
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

// On success the caller owns the returned descriptor and must close it; -1 means nothing is left
// open.
int openRegularFile(const std::string& path, std::size_t maxBytes, std::size_t* size) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer (it is
    // refused below); on a regular file the flag changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A missing file is reported only through the return value, without a log line.
        if (errno != ENOENT) QB_LOGW("files: cannot open %s (%s); skipped", path.c_str(), std::strerror(errno));
        return -1;
    }
    struct stat st {};
    // Checking the open descriptor rather than the path ties the result to the very file that will
    // be read.
    if (::fstat(fd, &st) != 0) {
        QB_LOGW("files: cannot look at %s (%s); skipped", path.c_str(), std::strerror(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        QB_LOGW("files: %s is %s, not a file to read; skipped", path.c_str(), kindOf(st.st_mode));
        ::close(fd);
        return -1;
    }
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        QB_LOGW("files: %s holds %lld bytes, more than the %zu it may; skipped", path.c_str(),
                static_cast<long long>(st.st_size), maxBytes);
        ::close(fd);
        return -1;
    }
    if (size) *size = static_cast<std::size_t>(st.st_size);
    return fd;
}

bool readRegularFile(const std::string& path, std::string& out, std::size_t maxBytes) {
    out.clear();
    std::size_t size = 0;
    const int fd = openRegularFile(path, maxBytes, &size);
    if (fd < 0) return false;
    out.reserve(size);
    // One byte past the bound shows a file that grew since fstat.
    const bool ok = readUpTo(fd, out, maxBytes + 1) && out.size() <= maxBytes;
    ::close(fd);
    if (!ok) {
        QB_LOGW("files: cannot read %s whole; skipped", path.c_str());
        out.clear();
    }
    return ok;
}

// Here maxBytes bounds the whole file, while n bounds what is read; a file shorter than n succeeds
// with fewer bytes.
bool readRegularFileHead(const std::string& path, std::string& out, std::size_t n, std::size_t maxBytes) {
    out.clear();
    const int fd = openRegularFile(path, maxBytes);
    if (fd < 0) return false;
    const bool ok = readUpTo(fd, out, n);
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

} // namespace engine
