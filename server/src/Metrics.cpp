/*
 * Adds each finished request and each writer batch to shared atomic counters, and prints them as
 * Prometheus text on demand. Counting puts a sample in one bucket only; render() sums the buckets
 * into the running totals the format wants, so that work falls on the reader. The counters are
 * updated and read one by one, so a render during counting can show a bucket already raised and
 * its sum not yet.
 */
#include "Metrics.h"

#include <cstdarg>
#include <cstdio>

namespace qbserver {

void Metrics::request(std::string_view endpoint, Result result, double seconds) {
    // The last two entries of kEndpoints are labels, not paths to match: index 9, "other", is the
    // default, and index 8, "page", is shared by the four names below. The loop stops before both.
    std::size_t e = kEndpoints.size() - 1;
    for (std::size_t i = 0; i + 2 < kEndpoints.size(); ++i)
        if (endpoint == kEndpoints[i]) e = i;
    if (endpoint == "rule.php" || endpoint == "policy.php" || endpoint == "support.php" || endpoint == "credit.php")
        e = kEndpoints.size() - 2;
    requests_[e][static_cast<std::size_t>(result)].fetch_add(1, std::memory_order_relaxed);
    // An untimed request stays in the outcome counts but enters no latency figure, so the duration
    // count can be lower than the request total.
    if (seconds < 0) return;
    // Bounds are inclusive, as the le label requires: 0.001 s passes 0.0005 and stops at index 1.
    // Anything above 5 s ends at index 13, the extra last counter.
    std::size_t b = 0;
    while (b < kLatencyBounds.size() && seconds > kLatencyBounds[b]) ++b;
    latency_[b].fetch_add(1, std::memory_order_relaxed);
    // The sum is kept as an integer of whole microseconds, the fraction dropped; render() turns it
    // back into seconds.
    latencyMicros_.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), std::memory_order_relaxed);
    timed_.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::writerBatch(std::size_t size) {
    // A batch of 3 passes the bounds 1 and 2 and lands at index 2 (up to 4); one above 1024 takes
    // the last counter.
    std::size_t b = 0;
    while (b < kBatchBounds.size() && size > kBatchBounds[b]) ++b;
    batches_[b].fetch_add(1, std::memory_order_relaxed);
    batchJobs_.fetch_add(size, std::memory_order_relaxed);
    batchCount_.fetch_add(1, std::memory_order_relaxed);
}

namespace {

std::uint64_t read(const std::atomic<std::uint64_t>& c) { return c.load(std::memory_order_relaxed); }

// The attribute lets the compiler check the arguments against the format string.
void line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void line(std::string& out, const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    // Text beyond 255 characters is cut, not written past the buffer; the newline is appended
    // separately, so a cut line still ends.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    out += buf;
    out += '\n';
}

// A histogram's cumulative buckets, the last count being the one above
// every bound.
template <typename Bounds, typename Counts>
void buckets(std::string& out, const char* name, const Bounds& bounds, const Counts& counts) {
    // Counts of 3, 2 and 1 over two bounds print as 3, 5 and, for +Inf, 6. counts must hold one
    // element more than bounds.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < bounds.size(); ++b) {
        cumulative += read(counts[b]);
        line(out, "%s_bucket{le=\"%g\"} %llu", name, static_cast<double>(bounds[b]),
             static_cast<unsigned long long>(cumulative));
    }
    cumulative += read(counts.back());
    line(out, "%s_bucket{le=\"+Inf\"} %llu", name, static_cast<unsigned long long>(cumulative));
}

} // namespace

std::string Metrics::render() const {
    // Same order as the values of Result, which index requests_.
    static const char* const kResults[] = {"taken", "refused", "failed"};
    std::string out;
    out.reserve(6000);
    line(out, "# HELP quillbrook_requests_total Requests answered, by endpoint and outcome.");
    line(out, "# TYPE quillbrook_requests_total counter");
    for (std::size_t e = 0; e < kEndpoints.size(); ++e)
        for (std::size_t r = 0; r < 3; ++r)
            line(out, "quillbrook_requests_total{endpoint=\"%s\",outcome=\"%s\"} %llu", kEndpoints[e], kResults[r],
                 static_cast<unsigned long long>(read(requests_[e][r])));
    line(out, "# HELP quillbrook_request_duration_seconds Time from a request's arrival to its answer.");
    line(out, "# TYPE quillbrook_request_duration_seconds histogram");
    buckets(out, "quillbrook_request_duration_seconds", kLatencyBounds, latency_);
    line(out, "quillbrook_request_duration_seconds_sum %.6f", static_cast<double>(read(latencyMicros_)) / 1e6);
    line(out, "quillbrook_request_duration_seconds_count %llu", static_cast<unsigned long long>(read(timed_)));
    line(out, "# HELP quillbrook_open_connections Client connections open now.");
    line(out, "# TYPE quillbrook_open_connections gauge");
    // Calling an empty std::function throws, so 0 is shown until a callback is set.
    line(out, "quillbrook_open_connections %d", openConnections_ ? openConnections_() : 0);
    line(out, "# HELP quillbrook_database_errors_total Requests that failed for the database.");
    line(out, "# TYPE quillbrook_database_errors_total counter");
    line(out, "quillbrook_database_errors_total %llu", static_cast<unsigned long long>(read(databaseErrors_)));
    line(out, "# HELP quillbrook_database_reconnects_total Database connections opened again after a loss.");
    line(out, "# TYPE quillbrook_database_reconnects_total counter");
    line(out, "quillbrook_database_reconnects_total %llu", static_cast<unsigned long long>(read(reconnects_)));
    line(out, "# HELP quillbrook_database_up Whether the database answers (1) or cannot be reached (0).");
    line(out, "# TYPE quillbrook_database_up gauge");
    line(out, "quillbrook_database_up %d", databaseUp_.load(std::memory_order_relaxed) ? 1 : 0);
    line(out, "# HELP quillbrook_writer_batch_size Writes committed together, per batch.");
    line(out, "# TYPE quillbrook_writer_batch_size histogram");
    buckets(out, "quillbrook_writer_batch_size", kBatchBounds, batches_);
    line(out, "quillbrook_writer_batch_size_sum %llu", static_cast<unsigned long long>(read(batchJobs_)));
    line(out, "quillbrook_writer_batch_size_count %llu", static_cast<unsigned long long>(read(batchCount_)));
    return out;
}

} // namespace qbserver
