/*
 * Provides two scope-bound helpers for the service tests: one owns a temporary directory with
 * simple file access, the other diverts the engine's log into a list. Each takes hold in its
 * constructor and lets go in its destructor, so tests need no clean-up code.
 */
#pragma once
// A fresh directory under /tmp, removed with everything in it at the end.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/qb_services_XXXXXX";
        // mkdtemp replaces the X characters in place, hence a writable array and not a literal.
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string str() const { return path.string() + "/"; }
    std::string file(const std::string& name) const { return (path / name).string(); }
    void write(const std::string& name, const std::string& data) const {
        std::filesystem::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << data;
    }
    std::string read(const std::string& name) const {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Contents of the files whose names start with prefix, in name order.
    std::vector<std::string> readAll(const std::string& prefix) const {
        std::vector<std::string> names, out;
        for (const auto& e : std::filesystem::directory_iterator(path)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        // Directory iteration has no defined order, so the names are sorted before reading.
        std::sort(names.begin(), names.end());
        for (const auto& n : names) out.push_back(read(n));
        return out;
    }
    // Counts direct entries only; a subdirectory is one, whatever it holds.
    std::size_t count() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path),
                                                      std::filesystem::directory_iterator()));
    }
};

// Collects log lines while alive.
#include "engine/Log.h"
#include <vector>
struct LogCapture {
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    LogCapture() {
        // The sink holds a pointer to this object, so it must stay in place while capturing. The
        // destructor restores the default sink, not a previous one.
        engine::setLogSink([this](engine::LogLevel l, const std::string& s) { lines.emplace_back(l, s); });
    }
    ~LogCapture() { engine::resetLogSink(); }
    bool contains(const std::string& needle) const {
        for (const auto& [l, s] : lines)
            if (s.find(needle) != std::string::npos) return true;
        return false;
    }
};
