#include "engine/WriteFaults.h"

#include <atomic>
#include <mutex>

namespace engine {
namespace {
std::mutex mutex;
std::string armedName;
int remaining = 0;
std::atomic<bool> armed{false};  // lets every unarmed write skip the lock
} // namespace

void WriteFaults::failWrites(const std::string& fileName, int count) {
    std::lock_guard<std::mutex> lock(mutex);
    armedName = fileName;
    remaining = count;
    armed = count != 0;
}

void WriteFaults::clear() { failWrites({}, 0); }

bool WriteFaults::shouldFail(const std::string& path) {
    if (!armed) return false;
    std::lock_guard<std::mutex> lock(mutex);
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (remaining == 0 || name != armedName) return false;
    if (remaining > 0 && --remaining == 0) armed = false;
    return true;
}

} // namespace engine
