/*
 * Moves the copying of the log off the committing thread: the writer's callback raises wanted_
 * under the mutex, and run() wakes and checkpoints on a connection of its own.
 */
#include "WalCheckpointer.h"

namespace qbserver {

WalCheckpointer::~WalCheckpointer() { stop(); }

bool WalCheckpointer::start(const std::string& path, SqliteConnection& writer, std::string* error) {
    stop();
    connection_ = SqliteConnection::open(path, true, error);
    if (!connection_) return false;
    stopping_ = false;
    wanted_ = false;
    thread_ = std::thread([this] { run(); });
    writer.onWalFrames(&WalCheckpointer::framesAfterCommit, this);
    return true;
}

void WalCheckpointer::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    connection_.reset();
}

void WalCheckpointer::framesAfterCommit(void* self, SqliteConnection& writer, int frames) {
    auto* me = static_cast<WalCheckpointer*>(self);
    if (frames >= kWriterFrames) {
        writer.checkpoint();
        return;
    }
    // 999 frames do nothing, 1000 to 15999 signal the thread, and 16000 or more never get here.
    if (frames < kFrames) return;
    {
        std::lock_guard<std::mutex> lock(me->mutex_);
        if (me->wanted_) return;
        me->wanted_ = true;
    }
    me->wake_.notify_one();
}

void WalCheckpointer::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || wanted_; });
        if (stopping_) return;
        lock.unlock();
        connection_->checkpoint();
        lock.lock();
        // Cleared only after the checkpoint, so commits made meanwhile do not queue another; the
        // next one to reach kFrames asks again.
        wanted_ = false;
    }
}

} // namespace qbserver
