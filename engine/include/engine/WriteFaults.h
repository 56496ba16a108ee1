#pragma once
// Makes chosen file writes fail the way a full device does (ENOSPC), so the
// failure paths of every save can be exercised on real files by tests that
// cannot mount a small file system. Off unless a test arms it; thread-safe.
#include <string>

namespace engine {

class WriteFaults {
public:
    // Atomic writes to a file whose name (the part after the last '/') is
    // `fileName` fail from now on: the next `count` of them, or all of them
    // while count is negative. Arming again replaces the previous fault.
    static void failWrites(const std::string& fileName, int count = -1);
    static void clear();

    // Whether this write must fail; counts it when it must.
    static bool shouldFail(const std::string& path);
};

} // namespace engine
