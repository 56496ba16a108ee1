#pragma once
// Makes chosen file writes fail the way a full device does (ENOSPC), or their
// directory sync fail the way a failing device does (EIO) once the new file
// is in place, so the failure paths of every save can be exercised on real
// files by tests that cannot mount a small or a broken file system. Off
// unless a test arms it; thread-safe.
#include <string>

namespace engine {

class WriteFaults {
public:
    // Where an armed write fails.
    enum class Step {
        None,           // it does not
        Data,           // before anything is replaced: the old file stays
        DirectorySync,  // every sync of the directory after the rename
    };

    // Atomic writes to a file whose name (the part after the last '/') is
    // `fileName`: after letting `skip` of them through, the next `count` of
    // them fail at `step` (all of them while count is negative). Arming
    // again replaces the previous fault and restarts the count of writes seen.
    static void failWrites(const std::string& fileName, int count = -1, int skip = 0, Step step = Step::Data);
    static void failDirectorySyncs(const std::string& fileName, int count = -1, int skip = 0) {
        failWrites(fileName, count, skip, Step::DirectorySync);
    }
    // Counts the writes to `fileName` without failing any.
    static void watch(const std::string& fileName) { failWrites(fileName, 0); }
    static void clear();
    // Writes to the armed or watched file since it was armed.
    static int writesSeen();

    // Where this write must fail (Step::None: it must not); counts it.
    static Step faultFor(const std::string& path);
};

} // namespace engine
