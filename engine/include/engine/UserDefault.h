#pragma once
// The persistent key-value store: bool, 32-bit int and string values by key.
// An absent key reads false, 0 or "". flush() makes every write durable
// (atomic replace of the file); a damaged file falls back to the last good
// copy, and is kept under a dated name ("UserDefault.kv.damaged-...").
#include <cstdint>
#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault& getInstance();

    bool getBoolForKey(const std::string& key);
    std::int32_t getIntegerForKey(const std::string& key);
    std::string getStringForKey(const std::string& key);

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, std::int32_t value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Durable when it returns true. When it returns false nothing was saved
    // and every change since the last successful flush is undone, so what the
    // store answers is always what its file holds.
    bool flush();

    // The file lives in the writable directory (FileUtils). Re-reads it when
    // that directory changed since the last access. Tests call reload() after
    // changing directories or to simulate a restart.
    void reload();
    std::string filePath() const;

    // True once after a load that found the store but could use neither the
    // file nor its last good copy, and so started empty (the damaged files
    // are kept under dated names). The game tells the player.
    bool takeLossReport();

private:
    UserDefault() = default;
    struct Impl;
    Impl* impl();
    Impl* impl_ = nullptr;
};

} // namespace engine
