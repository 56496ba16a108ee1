/*
 * Turns each host callback into a task that goes to the installed poster or, without one, into a
 * queue. The tasks are the detail functions, which set the share and coin flags, credit the wallet
 * and replace the reward file. One mutex guards the poster and the queue, so a host thread can
 * post while the main thread drains or changes the poster. Work queued before a poster arrives
 * stays queued until drain() runs it; setPoster() does not pass it on.
 */
#include "platform/NativeCallbacks.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <mutex>

#include "data/Keys.h"
#include "data/Wallet.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Plist.h"

namespace NativeCallbacks {
namespace {
std::mutex g_mutex;
Poster g_poster;
std::deque<Task> g_pending;
std::function<void()> g_saveFailureNotice;

void post(Task task) {
    // The poster is copied under the lock but called after its release, so one that runs the task
    // at once, or posts again, cannot deadlock on g_mutex.
    Poster poster;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        poster = g_poster;
        if (!poster) {
            g_pending.push_back(std::move(task));
            return;
        }
    }
    poster(std::move(task));
}
} // namespace

void setPoster(Poster poster) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_poster = std::move(poster);
}

void setSaveFailureNotice(std::function<void()> notice) { g_saveFailureNotice = std::move(notice); }

int drain() {
    // Swapping empties the shared queue in one step and the tasks run unlocked. A task that posts
    // another one fills g_pending for the next drain and is not counted here.
    std::deque<Task> tasks;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        tasks.swap(g_pending);
    }
    for (auto& t : tasks) t();
    return static_cast<int>(tasks.size());
}

void shareCompleted() { post(detail::applyShareCompleted); }
void shareCancelled() { post(detail::applyShareCancelled); }

void grantPoints(const std::string& kind, const std::string& points) {
    // Copies are captured because the caller's strings may be gone when the task runs.
    post([kind, points] { detail::applyGrantPoints(kind, points); });
}

void storeRewardInfo(const std::string& appId, const std::string& reward,
                        const std::string& value, const std::string& limit) {
    post([=] { detail::applyStoreRewardInfo(appId, reward, value, limit); });
}

namespace detail {

bool parsePoints(const std::string& text, long long& out) {
    // Strict: optional sign, then 1 to 12 digits, nothing else. Anything else
    // (empty, blanks, trailing letters) grants nothing.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A lone sign is refused, and 12 digits keep v far from overflow. On a false return out keeps
    // its old value.
    if (i == text.size() || text.size() - i > 12) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    out = negative ? -v : v;
    return true;
}

void applyShareCompleted() {
    if (keys::get(keys::salesCatMode)) {
        keys::set(keys::isCatShareUpdate, true);
        keys::set(keys::isShareSuccess, true);
    }
    keys::set(keys::isShareCompleted, true);
    keys::flush();
}

void applyShareCancelled() {
    if (keys::get(keys::salesCatMode)) {
        keys::set(keys::isCatShareUpdate, true);
        keys::set(keys::isShareSuccess, false);
    }
    keys::flush();
}

void applyGrantPoints(const std::string& kind, const std::string& points) {
    long long add = 0;
    if ((kind != "s" && kind != "g") || !parsePoints(points, add)) {
        QB_LOGW("setPoint ignored (kind or points not valid)");
        return;
    }
    Wallet& wallet = Wallet::instance();
    // The host may take koban back, but never below zero.
    const long long balance = kind == "s" ? wallet.silver() : wallet.gold();
    // With 250 silver and -1000 asked, add becomes -250. The max() stops a balance already below
    // zero from turning the debit into a credit.
    if (balance + add < 0) add = -std::max(balance, 0LL);
    // Every coin change reaches the yard's display through this flag.
    keys::set(keys::isCoinUpdate, true);
    if (kind == "s" ? wallet.credit(add, 0) : wallet.credit(0, add)) return;
    QB_LOGE("setPoint: the koban could not be saved");
    if (g_saveFailureNotice) g_saveFailureNotice();
}

void applyStoreRewardInfo(const std::string& appId, const std::string& reward,
                             const std::string& value, const std::string& limit) {
    auto& files = engine::FileUtils::getInstance();
    const std::string path = files.getWritablePath() + "rewardInfo.svd";
    if (files.isFileExist(path)) files.removeFile(path);
    engine::ValueMap dict{{"appId", appId}, {"reward", reward}, {"value", value}, {"limit", limit}};
    if (!engine::writePlistFile(path, engine::Value(dict))) QB_LOGE("could not write rewardInfo.svd");
}

} // namespace detail
} // namespace NativeCallbacks
