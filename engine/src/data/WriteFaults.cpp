/*
 * Makes chosen writes of one file fail on request: failWrites() arms a file name, and the atomic
 * writer asks shouldFail() before each write.
 */
#include "engine/WriteFaults.h"

#include <atomic>
#include <mutex>

namespace engine {
namespace {
std::mutex mutex;
std::string armedName;
int toSkip = 0, toFail = 0, seen = 0;
std::atomic<bool> armed{false};  // lets every unarmed write skip the lock
} // namespace

void WriteFaults::failWrites(const std::string& fileName, int count, int skip) {
    std::lock_guard<std::mutex> lock(mutex);
    armedName = fileName;
    toFail = count;
    toSkip = skip;
    seen = 0;
    armed = !fileName.empty();
}

// An empty name disarms and resets writesSeen().
void WriteFaults::clear() { failWrites({}, 0); }

int WriteFaults::writesSeen() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
}

bool WriteFaults::shouldFail(const std::string& path) {
    if (!armed) return false;
    std::lock_guard<std::mutex> lock(mutex);
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name != armedName) return false;
    ++seen;
    // With skip 1 and count 2, the first write passes, two fail and later ones pass; a negative
    // count never runs out.
    if (toSkip > 0) {
        --toSkip;
        return false;
    }
    if (toFail == 0) return false;
    if (toFail > 0) --toFail;
    return true;
}

} // namespace engine
