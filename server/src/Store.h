#pragma once
// The server's SQLite database.
//
// Writes go through one writer thread that gathers whatever requests are
// waiting into one transaction (group commit): each request runs in its own
// savepoint, the batch commits once, and only then are the waiting requests
// answered. With WAL and synchronous=FULL every answered write is on disk,
// while the cost of the sync is shared by the whole batch.
// Reads use a small pool of connections of their own and never wait for the
// writer.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qbserver {

// The answer to one request: a reply text, a refusal ("-9999"), or an
// internal failure (the database failed; the request changed nothing).
struct Outcome {
    enum class Kind { Reply, Refused, Failed } kind = Kind::Failed;
    std::string text;
    static Outcome reply(std::string t) { return {Kind::Reply, std::move(t)}; }
    static Outcome refused() { return {Kind::Refused, {}}; }
    static Outcome failed() { return {Kind::Failed, {}}; }
};

struct Departure {
    std::int64_t ownerNo = 0;
    std::int64_t catNo = 0;
    std::string arrival;
    std::int64_t kind = 0;
    std::int64_t priceA = 0;
    std::int64_t priceB = 0;
    std::int64_t percent = 0;
};

class Connection;

class Store {
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool open(const std::string& path, std::string* error);
    void close();

    // Writes (group-committed). nowUtc is "YYYY-MM-DD hh:mm:ss".
    Outcome registerOwner(const std::string& name, const std::string& nowUtc);
    Outcome renameOwner(std::int64_t ownerNo, const std::string& name);
    // Records the departure once per (owner, cat number) and answers the
    // owner's average result percentage over all recorded departures.
    Outcome recordDeparture(const Departure& d, const std::string& nowUtc);

    // Reads.
    // nullopt when the database failed.
    std::optional<bool> ownerExists(std::int64_t ownerNo);
    // mode 1: average percentage, owners with more than ten guests; mode 3:
    // number of guests. type 1: all time; type 2: the month given ("YYYY-MM").
    // Reply: N, then N entries of owner number, score, name, rank.
    Outcome ownerRanking(int mode, int type, const std::string& month, int limit);
    // Best percentage per owner for one cat kind. Reply: N, then N entries of
    // score, owner number, name.
    Outcome kindRanking(std::int64_t kind, int limit);

private:
    struct Job {
        std::function<Outcome(Connection&)> run;
        std::promise<Outcome> done;
    };
    Outcome submit(std::function<Outcome(Connection&)> fn);
    void writerLoop();
    void runBatch(std::vector<Job>& batch);

    std::unique_ptr<Connection> acquireReader();
    void releaseReader(std::unique_ptr<Connection> c);

    std::string path_;
    std::unique_ptr<Connection> writer_;
    std::thread writerThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::atomic<bool> open_{false};

    std::mutex readMutex_;
    std::vector<std::unique_ptr<Connection>> readers_;
};

} // namespace qbserver
