#pragma once
// Debug log lines: informative only, never part of any interface.
// Never log request bodies, device identifiers or keys.
#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

void logf(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Replaces where log lines go (default: stderr, Debug lines only when
// QUILLBROOK_DEBUG is set). Tests install a sink to check what was reported.
void setLogSink(std::function<void(LogLevel, const std::string&)> sink);
void resetLogSink();

} // namespace engine

#define QB_LOGD(...) ::engine::logf(::engine::LogLevel::Debug, __VA_ARGS__)
#define QB_LOGI(...) ::engine::logf(::engine::LogLevel::Info, __VA_ARGS__)
#define QB_LOGW(...) ::engine::logf(::engine::LogLevel::Warn, __VA_ARGS__)
#define QB_LOGE(...) ::engine::logf(::engine::LogLevel::Error, __VA_ARGS__)
