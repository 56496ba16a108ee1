/*
 * Makes chosen writes to one named file fail on request, with the plan held in globals under a
 * mutex. failWrites sets the plan and faultFor consumes it, one call per write.
 */
#include "engine/WriteFaults.h"

#include <atomic>
#include <mutex>

namespace engine {
namespace {
std::mutex mutex;
std::string armedName;
int toSkip = 0, toFail = 0, seen = 0;
WriteFaults::Step failingStep = WriteFaults::Step::Data;
std::atomic<bool> armed{false};  // lets every unarmed write skip the lock
} // namespace

void WriteFaults::failWrites(const std::string& fileName, int count, int skip, Step step) {
    std::lock_guard<std::mutex> lock(mutex);
    armedName = fileName;
    failingStep = step;
    toFail = count;
    toSkip = skip;
    seen = 0;
    // An empty name disarms, which is how clear() works.
    armed = !fileName.empty();
}

void WriteFaults::clear() { failWrites({}, 0); }

int WriteFaults::writesSeen() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
}

WriteFaults::Step WriteFaults::faultFor(const std::string& path) {
    if (!armed) return Step::None;
    std::lock_guard<std::mutex> lock(mutex);
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name != armedName) return Step::None;
    ++seen;
    // With skip 1 and count 2, the first match passes, the next two fail and later ones pass.
    if (toSkip > 0) {
        --toSkip;
        return Step::None;
    }
    if (toFail == 0) return Step::None;
    // A negative count is never used up, so failures continue until rearmed.
    if (toFail > 0) --toFail;
    return failingStep;
}

} // namespace engine
