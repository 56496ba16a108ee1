#pragma once
// The four callbacks the host platform makes into the game: a share finished
// or was cancelled, coins were granted, reward information arrived.
//
// They may be called from any thread. Each only queues its work; the work
// runs on the main thread at the next frame, so it never interleaves with the
// game's own read-modify-write of the balances.
#include <functional>
#include <string>

namespace NativeCallbacks {

using Task = std::function<void()>;
using Poster = std::function<void(Task)>;

// Where queued work goes. The app installs the director's main-thread queue;
// without one, work waits in an internal queue until drain() runs it.
void setPoster(Poster poster);
// Runs the work queued while no poster was installed (tests, hosts without
// a frame loop). Returns how many tasks ran.
int drain();

// How the player is told that granted koban could not be saved (the app
// shows the storage error over the running scene); without one it is logged.
void setSaveFailureNotice(std::function<void()> notice);

void shareCompleted();
void shareCancelled();
void grantPoints(const std::string& kind, const std::string& points);
void storeRewardInfo(const std::string& appId, const std::string& reward,
                        const std::string& value, const std::string& limit);

// The main-thread bodies, exposed for tests.
namespace detail {
bool parsePoints(const std::string& text, long long& out);
void applyShareCompleted();
void applyShareCancelled();
void applyGrantPoints(const std::string& kind, const std::string& points);
void applyStoreRewardInfo(const std::string& appId, const std::string& reward,
                             const std::string& value, const std::string& limit);
} // namespace detail

} // namespace NativeCallbacks
