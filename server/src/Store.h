#pragma once
// The server's database, SQLite or PostgreSQL, behind two queues of work.
//
// Writes: SQLite has one writer, which gathers whatever requests are waiting
// into one transaction (group commit): the batch commits once, and only then
// are the waiting requests answered; when a request fails, the batch runs
// again with each request in a savepoint of its own, so that only the failed
// one is undone. A write task that refuses a request must have changed
// nothing. With WAL and synchronous=FULL every answered write is on disk,
// while the cost of the sync is shared by the whole batch. PostgreSQL has a
// pool of writer connections, each committing what is waiting in one
// transaction the same way, but without savepoints (a write there is one
// statement, and a refused one changes nothing; when one fails, the batch is
// rolled back and each write run on its own) and in the order of the owner
// numbers, so that the transactions of several servers always take the rows
// of their owners in the same order and cannot deadlock.
// Reads: a few connections of their own that never wait for the writers.
//
// A database behind a network can vanish. Every statement is then answered
// within a deadline or its connection ends; the first connection lost this
// way makes the database unreachable: everything queued is answered as a
// failure at once, so are new tasks, and the threads try to connect again
// each second until one succeeds. Each change is said once.
//
// Every task is answered exactly once, on a thread of the store; close()
// answers everything still queued before it returns.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Metrics.h"
#include "Outcome.h"
#include "SqlConnection.h"

namespace qbserver {

struct StoreOptions {
    int postgresWriters = 16;  // connections per server
    int readers = 2;
    // PostgreSQL: the time a statement of a request, and a connection, may
    // take before the database counts as unreachable.
    std::chrono::milliseconds statementDeadline{1200};
    std::chrono::milliseconds connectDeadline{1500};
    // Told when writes start failing and when they work again, and when the
    // database becomes unreachable and when it is back.
    std::function<void(const std::string&)> warn;
    Metrics* metrics = nullptr;
};

class Store {
public:
    using Task = std::function<Outcome(SqlConnection&)>;
    using Done = std::function<void(Outcome)>;

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // target: an SQLite file path, or a PostgreSQL address (postgresql://…
    // or "key=value" conninfo). Brings the schema up to date and checks that
    // the database takes writes; false with a reason otherwise.
    bool open(const std::string& target, const StoreOptions& options, std::string* error);
    void close();

    // owner: the owner whose rows the write changes (0 for a new owner); the
    // order in which a batch takes them. The task may run more than once (its
    // batch rolled back and run again); a task that refuses must have
    // changed nothing.
    void write(Task task, Done done, std::int64_t owner);
    void read(Task task, Done done);
    // False while the database cannot be reached.
    bool reachable() const { return reachable_.load(); }

private:
    struct Job {
        Task task;
        Done done;
        std::int64_t owner = 0;
    };
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Job> jobs;
    };
    void enqueue(Queue& q, Job job);
    void writerLoop(SqlConnection& c);
    void readerLoop(SqlConnection& c);
    // Waits for work on a usable connection, or tries to connect again; false
    // when the thread should end. lock holds q's mutex.
    bool ready(Queue& q, std::unique_lock<std::mutex>& lock, SqlConnection& c);
    // After the work of a connection: a lost one makes the database
    // unreachable; a connection opened again makes it reachable.
    void noteConnection(SqlConnection& c);
    void markUnreachable(const std::string& why);
    void markReachable();
    // Answers every queued task as a failure.
    void failQueued(const char* why);
    void runBatch(SqlConnection& c, std::vector<Job>& batch);
    // One try at the batch in one transaction; false when a write failed
    // and the batch was rolled back, so that it can run again with a
    // savepoint around each write.
    bool runSqliteBatch(SqlConnection& c, std::vector<Job>& batch, std::vector<Outcome>& results, bool savepoints);
    void runPostgresBatch(SqlConnection& c, std::vector<Job>& batch);
    void noteWrite(bool ok, SqlConnection& c);
    // Hands a committed batch's answers to the answering thread, so that
    // the writer goes on to the next batch at once.
    void answer(std::vector<Job> batch, std::vector<Outcome> results);
    void answerLoop();

    std::vector<std::unique_ptr<SqlConnection>> connections_;
    std::vector<std::thread> threads_;
    Queue writes_, reads_;
    struct Answers {
        std::vector<Job> jobs;
        std::vector<Outcome> results;
    };
    std::mutex answerMutex_;
    std::condition_variable answerWake_;
    std::deque<Answers> answers_;
    bool answererStopping_ = false;  // guarded by answerMutex_
    std::thread answerer_;
    std::size_t maxBatch_ = 1;
    bool stopping_ = false;  // guarded by both queue mutexes
    bool open_ = false;
    std::function<void(const std::string&)> warn_;
    Metrics* metrics_ = nullptr;
    std::mutex healthMutex_;
    bool writesFailing_ = false;
    std::atomic<bool> reachable_{true};
    std::chrono::steady_clock::time_point unreachableSince_;  // guarded by healthMutex_
};

} // namespace qbserver
