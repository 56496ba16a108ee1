#pragma once
// Checkpoints the SQLite write-ahead log on a thread and connection of its
// own. Left to the writer, a checkpoint runs inside the commit that crosses
// the threshold: the whole batch of players waiting on that commit waits
// for a thousand pages to be copied and the database file synced too. Here
// the writer only signals; a passive checkpoint never blocks the writer, and
// the writer starts the log again from its beginning (cut to its size
// limit) once everything in it has been copied.
//
// Should the checkpoints fall behind (a slow disk), the writer checkpoints
// itself again past a higher mark, so the log stays bounded either way.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "SqliteConnection.h"

namespace qbserver {

class WalCheckpointer {
public:
    static constexpr int kFrames = 1000;           // a checkpoint is asked for past this
    static constexpr int kWriterFrames = 16000;    // the writer checkpoints itself past this

    WalCheckpointer() = default;
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Opens its own connection to `path` and takes over the checkpoints of
    // `writer`. False with a reason.
    bool start(const std::string& path, SqliteConnection& writer, std::string* error);
    // Stops the thread; a last checkpoint is left to the closing writer.
    void stop();

private:
    static void framesAfterCommit(void* self, SqliteConnection& writer, int frames);
    void run();

    std::unique_ptr<SqliteConnection> connection_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
};

} // namespace qbserver
