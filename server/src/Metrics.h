#pragma once
// What an operator watches, counted as the server runs and shown in the
// Prometheus text format: requests by endpoint and outcome, their latency,
// open connections, database errors and reconnections, whether the
// database answers, and the sizes of the writers' batches. Counting is a
// few relaxed atomic additions; nothing here takes a lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qbserver {

class Metrics {
public:
    enum class Result { Taken, Refused, Failed };

    // endpoint: a served path without its '/', or anything else (counted
    // as "other"); seconds < 0: not timed (answered without any work).
    void request(std::string_view endpoint, Result result, double seconds);
    void databaseError() { databaseErrors_.fetch_add(1, std::memory_order_relaxed); }
    void reconnected() { reconnects_.fetch_add(1, std::memory_order_relaxed); }
    void databaseUp(bool up) { databaseUp_.store(up, std::memory_order_relaxed); }
    void writerBatch(std::size_t size);
    void openConnections(std::function<int()> count) { openConnections_ = std::move(count); }

    std::string render() const;

private:
    static constexpr std::array<const char*, 10> kEndpoints = {
        "owners.php", "ntimer_2016.php", "bye.php", "owner_name.php", "ranking.php",
        "ranking_3.php", "ranking_2.php", "getlist.php", "page", "other"};
    static constexpr std::array<double, 13> kLatencyBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                              0.1,    0.25,  0.5,    1,     2.5,  5};
    static constexpr std::array<std::size_t, 11> kBatchBounds = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
    using Counter = std::atomic<std::uint64_t>;

    std::array<std::array<Counter, 3>, kEndpoints.size()> requests_{};
    std::array<Counter, kLatencyBounds.size() + 1> latency_{};
    Counter latencyMicros_{0}, timed_{0};
    std::array<Counter, kBatchBounds.size() + 1> batches_{};
    Counter batchJobs_{0}, batchCount_{0};
    Counter databaseErrors_{0}, reconnects_{0};
    std::atomic<bool> databaseUp_{true};
    std::function<int()> openConnections_;
};

} // namespace qbserver
