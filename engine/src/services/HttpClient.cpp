// HTTP client on libcurl's multi interface. Nothing runs behind the game's
// back: transfers only advance inside poll(), which the director calls once
// per frame, and replies are handed out there, in the order they completed.
#include "engine/HttpClient.h"

#include <algorithm>
#include <cmath>
#include <curl/curl.h>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine {

struct HttpClient::Impl {
    struct Request {
        RequestId id = 0;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        Callback callback;
        std::weak_ptr<const void> owner;
        bool hasOwner = false;
        bool cancelled = false;
        bool tooLong = false;  // the body passed kMaxReplyBytes
        HttpResponse response;
        char errbuf[CURL_ERROR_SIZE] = {};
    };

    CURLM* multi = nullptr;
    RequestId nextId = 1;
    std::map<RequestId, std::shared_ptr<Request>> active;  // posted, not yet delivered
    std::vector<std::shared_ptr<Request>> failedToStart;  // delivered at the next poll
    std::vector<std::shared_ptr<Request>> held;           // finished in the frame they were posted in
    RequestId settledBelow = 0;  // requests numbered below it were in flight at the last settle
    bool settled = false;        // settle ran since the last poll
    long connectMs = 10000;
    long totalMs = 30000;
    std::string caFile;
    bool polling = false;

    static std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
        auto* r = static_cast<Request*>(user);
        const std::size_t bytes = size * n;
        if (bytes > kMaxReplyBytes - r->response.body.size()) {
            r->tooLong = true;
            return 0;  // anything but `bytes` aborts the transfer
        }
        r->response.body.append(data, bytes);
        return bytes;
    }

    void release(Request& r) {
        if (r.easy) {
            curl_multi_remove_handle(multi, r.easy);
            curl_easy_cleanup(r.easy);
            r.easy = nullptr;
        }
        if (r.headers) {
            curl_slist_free_all(r.headers);
            r.headers = nullptr;
        }
    }

    // Drop the request from the books; true when its callback may run.
    bool finish(Request& r) {
        active.erase(r.id);
        if (r.cancelled) return false;
        if (r.hasOwner && r.owner.expired()) {
            QB_LOGD("http: reply to %s dropped, its owner is gone", r.response.tag.c_str());
            return false;
        }
        return true;
    }
};

HttpClient& HttpClient::getInstance() {
    static HttpClient instance;
    return instance;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
    if (!impl_->multi) QB_LOGE("http: cannot create the transfer set");
}

HttpClient::~HttpClient() {
    for (auto& [id, r] : impl_->active) impl_->release(*r);
    impl_->active.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpClient::RequestId HttpClient::post(const std::string& url, const std::string& body, const std::string& tag,
                                       Callback callback, std::weak_ptr<const void> owner) {
    auto r = std::make_shared<Impl::Request>();
    r->id = impl_->nextId++;
    r->callback = std::move(callback);
    // An owner was given when the handle belongs to some object, even one already gone.
    const std::weak_ptr<const void> none;
    r->hasOwner = owner.owner_before(none) || none.owner_before(owner);
    r->owner = std::move(owner);
    r->response.tag = tag;
    impl_->active[r->id] = r;

    CURL* e = impl_->multi ? curl_easy_init() : nullptr;
    if (!e) {
        r->response.error = "cannot create a transfer";
        impl_->failedToStart.push_back(r);
        return r->id;
    }
    r->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
    // No "Expect: 100-continue" round trip for larger bodies.
    r->headers = curl_slist_append(nullptr, "Expect:");
    r->headers = curl_slist_append(r->headers, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->headers);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, impl_->connectMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, impl_->totalMs);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    if (!impl_->caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, impl_->caFile.c_str());
    // A reply announced as too long is refused before its body arrives.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errbuf);
    curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
    CURLMcode mc = curl_multi_add_handle(impl_->multi, e);
    if (mc != CURLM_OK) {
        r->response.error = curl_multi_strerror(mc);
        impl_->release(*r);
        impl_->failedToStart.push_back(r);
    }
    return r->id;
}

void HttpClient::cancel(RequestId id) {
    auto it = impl_->active.find(id);
    if (it == impl_->active.end()) return;
    auto r = it->second;
    r->cancelled = true;
    impl_->release(*r);
    impl_->active.erase(it);
}

void HttpClient::cancelAll() {
    auto all = impl_->active;
    for (auto& [id, r] : all) cancel(id);
}

void HttpClient::closeConnections() {
    cancelAll();
    if (!impl_->multi) return;
    // The connection cache belongs to the transfer set: a new set starts with none.
    curl_multi_cleanup(impl_->multi);
    impl_->multi = curl_multi_init();
    if (!impl_->multi) QB_LOGE("http: cannot create the transfer set");
}

void HttpClient::poll() {
    if (impl_->polling || !impl_->multi) return;  // a reply callback polling again
    impl_->polling = true;

    std::vector<std::shared_ptr<Impl::Request>> done;
    done.swap(impl_->held);
    done.insert(done.end(), impl_->failedToStart.begin(), impl_->failedToStart.end());
    impl_->failedToStart.clear();

    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Impl::Request* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        if (!raw) continue;
        auto it = impl_->active.find(raw->id);
        if (it == impl_->active.end()) continue;
        auto r = it->second;
        HttpResponse& resp = r->response;
        curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &resp.status);
        if (msg->data.result == CURLE_OK) {
            resp.succeeded = true;
        } else {
            resp.succeeded = false;
            if (r->tooLong || msg->data.result == CURLE_FILESIZE_EXCEEDED)
                resp.error = "reply longer than " + std::to_string(kMaxReplyBytes) + " bytes";
            else
                resp.error = r->errbuf[0] ? r->errbuf : curl_easy_strerror(msg->data.result);
            std::string().swap(resp.body);  // a failed transfer has no reply to read
        }
        impl_->release(*r);
        done.push_back(std::move(r));
    }

    // After a settle, a request posted during this frame waits for the next
    // one even when it has finished already (a refusal, a quick peer): the
    // frame a reply arrives in never depends on how fast it came.
    if (impl_->settled) {
        const RequestId below = impl_->settledBelow;
        auto later = std::stable_partition(done.begin(), done.end(), [below](const auto& r) { return r->id < below; });
        impl_->held.assign(later, done.end());
        done.erase(later, done.end());
        impl_->settled = false;
    }

    // Callbacks may post, cancel (even a request of this same batch) or drop
    // their owner; each reply is checked again right before its turn.
    for (auto& r : done) {
        if (r->cancelled) continue;
        if (!impl_->finish(*r)) continue;
        if (!r->response.succeeded)
            QB_LOGW("http: %s failed: %s", r->response.tag.c_str(), r->response.error.c_str());
        else
            QB_LOGD("http: %s answered %ld (%zu bytes)", r->response.tag.c_str(), r->response.status,
                    r->response.body.size());
        if (r->callback) r->callback(r->response);
    }
    impl_->polling = false;
}

std::size_t HttpClient::pending() const { return impl_->active.size(); }

void HttpClient::settle(double maxSeconds) {
    if (impl_->polling) return;
    impl_->settled = true;
    impl_->settledBelow = impl_->nextId;
    if (!impl_->multi || impl_->active.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    int running = 0;
    // Finished transfers stay in the multi handle's message queue until the
    // next poll() reads them.
    while (curl_multi_perform(impl_->multi, &running) == CURLM_OK && running > 0 &&
           std::chrono::steady_clock::now() < deadline)
        curl_multi_poll(impl_->multi, nullptr, 0, 10, nullptr);
}

void HttpClient::setTimeouts(double connectSeconds, double totalSeconds) {
    // Every request keeps a finite limit: nonsense values leave the old ones.
    auto ok = [](double s) { return std::isfinite(s) && s > 0 && s < 24 * 3600; };
    if (!ok(connectSeconds) || !ok(totalSeconds)) {
        QB_LOGW("http: ignoring timeouts %g s / %g s", connectSeconds, totalSeconds);
        return;
    }
    impl_->connectMs = std::max(1L, std::lround(connectSeconds * 1000));
    impl_->totalMs = std::max(1L, std::lround(totalSeconds * 1000));
}

void HttpClient::setCaFile(const std::string& pemPath) { impl_->caFile = pemPath; }

} // namespace engine
