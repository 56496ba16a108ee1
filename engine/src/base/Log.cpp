/*
 * Formats a message into a fixed buffer, cutting longer text, then hands it to the installed sink
 * or to stderr. One mutex guards both the sink and the output.
 */
#include "engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;
std::function<void(LogLevel, const std::string&)> g_sink;

const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
    }
    return "?";
}
} // namespace

void logf(LogLevel level, const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_sink) {
        // The sink runs with g_mutex held, so it must not log or replace the sink itself. It
        // receives debug messages regardless of the environment variable.
        g_sink(level, buf);
        return;
    }
    static const bool debug = std::getenv("QUILLBROOK_DEBUG") != nullptr;
    if (level == LogLevel::Debug && !debug) return;
    std::fprintf(stderr, "[%s] %s\n", levelName(level), buf);
}

void setLogSink(std::function<void(LogLevel, const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

void resetLogSink() { setLogSink(nullptr); }

} // namespace engine
