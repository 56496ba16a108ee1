/*
 * Saves surfaces as PNG files, either at once or on a worker thread. write() queues a job, run()
 * takes the jobs in order, saves each through savePng() and frees its surface. The result then
 * goes to the poster if one is set, or waits in a list until poll() runs it on the caller's
 * thread. One mutex guards the queues, the flags and the poster, and is released while a picture
 * is written or a callback runs.
 */
#include "engine/sdl/PngWriter.h"

#include "engine/Log.h"
#include "engine/sdl/SdlSystem.h"

#include <SDL_image.h>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace engine::sdl {

bool savePng(SDL_Surface* surface, const std::string& path) {
    if (surface == nullptr || path.empty()) return false;
    static std::atomic<unsigned> serial{0};
    // The process id and the counter keep simultaneous saves from sharing a temporary file. It
    // lies beside the target, so the rename stays on one file system and readers do not meet a
    // half-written picture. The surface remains the caller's.
    const std::string tmp = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(serial++);
    if (IMG_SavePNG(surface, tmp.c_str()) != 0) {
        QB_LOGE("cannot write picture %s: %s", path.c_str(), IMG_GetError());
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        QB_LOGE("cannot move picture into place: %s", path.c_str());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

AsyncPngWriter::AsyncPngWriter() : system_(std::make_unique<SdlSystem>(SdlSystem::Images)) {
    worker_ = std::thread([this] { run(); });
}

AsyncPngWriter::~AsyncPngWriter() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    worker_.join();
    for (Job& j : jobs_) SDL_FreeSurface(j.surface); // none remain: the worker drains the queue
}

void AsyncPngWriter::setPoster(Poster poster) {
    std::lock_guard<std::mutex> lock(mu_);
    poster_ = std::move(poster);
}

// Takes over the surface: the worker frees it whether or not the save succeeds, so the caller must
// not touch it afterwards.
void AsyncPngWriter::write(SDL_Surface* surface, const std::string& path, Done done) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        jobs_.push_back({surface, path, std::move(done)});
    }
    cv_.notify_one();
}

void AsyncPngWriter::run() {
    std::unique_lock<std::mutex> lock(mu_);
    while (true) {
        cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        // stop_ ends the thread only once the queue is empty, so pictures queued before
        // destruction are still written.
        if (jobs_.empty()) {
            if (stop_) return;
            continue;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop, so that pending() and waitIdle() do not miss the job
        // in hand.
        busy_ = true;
        lock.unlock();
        const bool ok = savePng(job.surface, job.path);
        SDL_FreeSurface(job.surface);
        lock.lock();
        busy_ = false;
        if (job.done) {
            auto report = [done = std::move(job.done), ok, path = job.path] { done(ok, path); };
            if (poster_) {
                Poster p = poster_;
                // The poster runs unlocked, since it may call back into this object, and the mutex
                // cannot be locked twice by one thread.
                lock.unlock();
                p(std::move(report));
                lock.lock();
            } else {
                done_.push_back(std::move(report));
            }
        }
        if (jobs_.empty()) idle_.notify_all();
    }
}

int AsyncPngWriter::poll() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(mu_);
        ready.swap(done_);
    }
    // The callbacks were swapped out under the lock and run without it, so they may queue further
    // pictures.
    for (auto& f : ready) f();
    return static_cast<int>(ready.size());
}

void AsyncPngWriter::waitIdle() {
    std::unique_lock<std::mutex> lock(mu_);
    // Waits for the files, not for callbacks: without a poster those still need a poll().
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

std::size_t AsyncPngWriter::pending() const {
    std::lock_guard<std::mutex> lock(mu_);
    return jobs_.size() + (busy_ ? 1 : 0);
}

} // namespace engine::sdl
