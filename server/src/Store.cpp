#include "Store.h"

#include <algorithm>
#include <cstdio>

#include "PostgresOpener.h"
#include "Records.h"
#include "SqliteConnection.h"

namespace qbserver {
namespace {
constexpr std::size_t kSqliteMaxBatch = 1024;
constexpr std::size_t kPostgresMaxBatch = 64;
// At start the database may take its time to answer; a server that cannot
// reach it at all says so instead of starting.
constexpr std::chrono::milliseconds kStartConnectDeadline{5000};
constexpr std::chrono::seconds kRetryEvery{1};
} // namespace

bool isPostgresTarget(const std::string& target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0 ||
           target.find('=') != std::string::npos;
}

Store::Store() = default;
Store::~Store() { close(); }

bool Store::open(const std::string& target, const StoreOptions& options, std::string* error) {
    close();
    const bool postgres = isPostgresTarget(target);
    const int writers = postgres ? std::max(1, options.postgresWriters) : 1;
    const int readers = std::max(1, options.readers);
    auto connect = [&](bool writer) -> std::unique_ptr<SqlConnection> {
        if (postgres) return openPostgres(target, error, std::max(options.connectDeadline, kStartConnectDeadline));
        return SqliteConnection::open(target, writer, error);
    };
    std::vector<std::unique_ptr<SqlConnection>> connections;
    for (int i = 0; i < writers + readers; ++i) {
        auto c = connect(i < writers);
        if (!c) return false;
        // The schema is ready before any reader looks at it.
        if (i == 0 && !prepareDatabase(*c, error)) return false;
        connections.push_back(std::move(c));
    }
    // The schema steps had all the time they needed; requests have a deadline.
    for (auto& c : connections) c->setDeadlines(options.statementDeadline, options.connectDeadline);
    connections_ = std::move(connections);
    maxBatch_ = postgres ? kPostgresMaxBatch : kSqliteMaxBatch;
    warn_ = options.warn;
    metrics_ = options.metrics;
    writesFailing_ = false;
    reachable_ = true;
    if (metrics_) metrics_->databaseUp(true);
    stopping_ = false;
    open_ = true;
    answererStopping_ = false;
    if (!postgres) answerer_ = std::thread([this] { answerLoop(); });
    for (int i = 0; i < writers + readers; ++i) {
        SqlConnection& c = *connections_[static_cast<std::size_t>(i)];
        if (i < writers) threads_.emplace_back([this, &c] { writerLoop(c); });
        else threads_.emplace_back([this, &c] { readerLoop(c); });
    }
    return true;
}

void Store::close() {
    if (!open_) return;
    for (Queue* q : {&writes_, &reads_}) {
        std::lock_guard<std::mutex> lock(q->mutex);
        stopping_ = true;
    }
    writes_.wake.notify_all();
    reads_.wake.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
    // Left by threads whose connection was lost.
    failQueued("stopping");
    // The writer has handed over its last answers; they are sent before
    // close() returns.
    if (answerer_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(answerMutex_);
            answererStopping_ = true;
        }
        answerWake_.notify_one();
        answerer_.join();
    }
    connections_.clear();
    open_ = false;
}

void Store::enqueue(Queue& q, Job job) {
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (open_ && !stopping_ && reachable_) {
            q.jobs.push_back(std::move(job));
            job.done = nullptr;
        }
    }
    if (job.done) {
        job.done(Outcome::failed(reachable_ ? "stopping" : "database-unreachable"));
        return;
    }
    q.wake.notify_one();
}

bool Store::ready(Queue& q, std::unique_lock<std::mutex>& lock, SqlConnection& c) {
    for (;;) {
        if (c.usable()) {
            q.wake.wait(lock, [&] { return stopping_ || !q.jobs.empty(); });
            return !q.jobs.empty();  // when stopping, everything queued is done first
        }
        // Lost: no task runs on this connection until it is open again; the
        // others (if they are usable) take the work meanwhile.
        if (stopping_) return false;
        lock.unlock();
        const bool back = c.reconnect();
        lock.lock();
        if (back) {
            if (metrics_) metrics_->reconnected();
            lock.unlock();
            markReachable();
            lock.lock();
        } else {
            q.wake.wait_for(lock, kRetryEvery, [this] { return stopping_; });
        }
    }
}

void Store::noteConnection(SqlConnection& c) {
    if (!c.usable()) markUnreachable(c.lastError());
}

void Store::markUnreachable(const std::string& why) {
    {
        std::lock_guard<std::mutex> lock(healthMutex_);
        if (!reachable_) return;
        reachable_ = false;
        unreachableSince_ = std::chrono::steady_clock::now();
    }
    if (metrics_) metrics_->databaseUp(false);
    if (warn_) warn_("database unreachable: " + why + "; requests are answered 503 until it is back");
    failQueued("database-unreachable");
}

void Store::markReachable() {
    double seconds;
    {
        std::lock_guard<std::mutex> lock(healthMutex_);
        if (reachable_) return;
        reachable_ = true;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - unreachableSince_).count();
    }
    if (metrics_) metrics_->databaseUp(true);
    char line[96];
    std::snprintf(line, sizeof line, "database reachable again after %.1f s", seconds);
    if (warn_) warn_(line);
}

void Store::failQueued(const char* why) {
    for (Queue* q : {&writes_, &reads_}) {
        std::deque<Job> jobs;
        {
            std::lock_guard<std::mutex> lock(q->mutex);
            jobs.swap(q->jobs);
        }
        for (auto& job : jobs) job.done(Outcome::failed(why));
    }
}

void Store::write(Task task, Done done, std::int64_t owner) {
    enqueue(writes_, {std::move(task), std::move(done), owner});
}
void Store::read(Task task, Done done) { enqueue(reads_, {std::move(task), std::move(done), 0}); }

void Store::writerLoop(SqlConnection& c) {
    std::vector<Job> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(writes_.mutex);
            if (!ready(writes_, lock, c)) return;  // stopping and nothing left to write
            while (!writes_.jobs.empty() && batch.size() < maxBatch_) {
                batch.push_back(std::move(writes_.jobs.front()));
                writes_.jobs.pop_front();
            }
        }
        if (metrics_) metrics_->writerBatch(batch.size());
        runBatch(c, batch);
        batch.clear();  // on SQLite, moved to the answers
        noteConnection(c);
    }
}

void Store::runBatch(SqlConnection& c, std::vector<Job>& batch) {
    if (c.dialect() == SqlDialect::Postgres) {
        runPostgresBatch(c, batch);
        return;
    }
    std::vector<Outcome> results(batch.size(), Outcome::failed());
    // Writes nearly always succeed, and a refused one has changed nothing, so
    // the batch first runs without a savepoint around each write (each one
    // costs statements and copies of every page the write touches). Only when
    // a write fails is the whole batch rolled back and run again with them,
    // so that the failed write alone is undone.
    if (!runSqliteBatch(c, batch, results, false) && batch.size() > 1) runSqliteBatch(c, batch, results, true);
    bool ok = true;
    for (const auto& r : results) ok = ok && r.kind != Outcome::Kind::Failed;
    noteWrite(ok, c);
    answer(std::move(batch), std::move(results));
}

void Store::answer(std::vector<Job> batch, std::vector<Outcome> results) {
    {
        std::lock_guard<std::mutex> lock(answerMutex_);
        answers_.push_back({std::move(batch), std::move(results)});
    }
    answerWake_.notify_one();
}

void Store::answerLoop() {
    for (;;) {
        Answers next;
        {
            std::unique_lock<std::mutex> lock(answerMutex_);
            answerWake_.wait(lock, [this] { return answererStopping_ || !answers_.empty(); });
            if (answers_.empty()) return;
            next = std::move(answers_.front());
            answers_.pop_front();
        }
        for (std::size_t i = 0; i < next.jobs.size(); ++i) next.jobs[i].done(std::move(next.results[i]));
    }
}

bool Store::runSqliteBatch(SqlConnection& c, std::vector<Job>& batch, std::vector<Outcome>& results,
                           bool savepoints) {
    // Failed is the starting value, so jobs not reached after a break below report failure; a
    // second try also clears what the first one left.
    std::fill(results.begin(), results.end(), Outcome::failed());
    if (!c.beginWrite()) return true;  // nothing ran: running it again would not help
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // A failure that ended the whole transaction (SQLite does that on a
        // full disk) fails the rest: nothing may run outside it.
        if (!c.inTransaction() || (savepoints && !c.query("SAVEPOINT job", {}).ok)) break;
        results[i] = batch[i].task(c);
        if (savepoints) {
            // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE is needed in
            // both cases.
            if (results[i].kind != Outcome::Kind::Reply) c.query("ROLLBACK TO job", {});
            c.query("RELEASE job", {});
        } else if (results[i].kind == Outcome::Kind::Failed) {
            c.exec("ROLLBACK");
            std::fill(results.begin(), results.end(), Outcome::failed());
            return false;
        }
    }
    // Nothing counts until the commit succeeds: if it fails, even jobs that returned a reply are
    // turned to failed. The result is still true, as this is not one write's failure that
    // savepoints could isolate.
    if (!c.inTransaction() || !c.exec("COMMIT")) {
        c.exec("ROLLBACK");
        std::fill(results.begin(), results.end(), Outcome::failed());
    }
    return true;
}

void Store::runPostgresBatch(SqlConnection& c, std::vector<Job>& batch) {
    std::vector<Outcome> results(batch.size(), Outcome::failed());
    bool together = false;
    if (batch.size() > 1 && c.beginWrite()) {
        // Stable, so writes of one owner keep their order in the batch: owners 7, 3, 7 become 3,
        // 7, 7 with the first 7 still ahead.
        std::stable_sort(batch.begin(), batch.end(), [](const Job& a, const Job& b) { return a.owner < b.owner; });
        together = true;
        for (std::size_t i = 0; i < batch.size() && together; ++i) {
            results[i] = batch[i].task(c);
            together = results[i].kind != Outcome::Kind::Failed;
        }
        together = together ? c.exec("COMMIT") : (c.exec("ROLLBACK"), false);
    }
    // Alone, a write is one statement that commits by itself.
    if (!together)
        for (std::size_t i = 0; i < batch.size(); ++i) results[i] = batch[i].task(c);
    bool ok = true;
    for (const auto& r : results) ok = ok && r.kind != Outcome::Kind::Failed;
    noteWrite(ok, c);
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(std::move(results[i]));
}

void Store::noteWrite(bool ok, SqlConnection& c) {
    // A lost connection is said as the database being unreachable.
    if (!warn_ || !c.usable()) return;
    std::string message;
    {
        std::lock_guard<std::mutex> lock(healthMutex_);
        if (ok == !writesFailing_) return;
        writesFailing_ = !ok;
        message = ok ? "database writes work again" : "database writes are failing: " + c.lastError();
    }
    warn_(message);
}

void Store::readerLoop(SqlConnection& c) {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(reads_.mutex);
            if (!ready(reads_, lock, c)) return;
            job = std::move(reads_.jobs.front());
            reads_.jobs.pop_front();
        }
        job.done(job.task(c));
        noteConnection(c);
    }
}

} // namespace qbserver
