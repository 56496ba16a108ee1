#pragma once
// Makes chosen file writes fail the way a full device does (ENOSPC), so the
// failure paths of every save can be exercised on real files by tests that
// cannot mount a small file system. Off unless a test arms it; thread-safe.
#include <string>

namespace engine {

class WriteFaults {
public:
    // Atomic writes to a file whose name (the part after the last '/') is
    // `fileName`: after letting `skip` of them through, the next `count` of
    // them fail (all of them while count is negative). Arming again replaces
    // the previous fault and restarts the count of writes seen.
    static void failWrites(const std::string& fileName, int count = -1, int skip = 0);
    // Counts the writes to `fileName` without failing any.
    static void watch(const std::string& fileName) { failWrites(fileName, 0); }
    static void clear();
    // Writes to the armed or watched file since it was armed.
    static int writesSeen();

    // Whether this write must fail; counts it.
    static bool shouldFail(const std::string& path);
};

} // namespace engine
