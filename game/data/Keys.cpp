// Typed key access over the engine's key-value store, and Util::stampLastLogin.
#include "data/Keys.h"

#include <cstdio>

#include "data/Util.h"
#include "engine/UserDefault.h"

namespace keys {

namespace {
// UserDefault is a process-wide singleton, so each accessor below works on the same store and
// nothing here holds state.
engine::UserDefault& store() { return engine::UserDefault::getInstance(); }
// Key names are string_views, so they are copied into a std::string for the store's calls.
std::string str(std::string_view v) { return std::string(v); }
} // namespace

bool get(BoolKey key) { return store().getBoolForKey(str(key.name)); }
std::int32_t get(IntKey key) { return store().getIntegerForKey(str(key.name)); }
std::string get(StringKey key) { return store().getStringForKey(str(key.name)); }
void set(BoolKey key, bool value) { store().setBoolForKey(str(key.name), value); }
void set(IntKey key, std::int32_t value) { store().setIntegerForKey(str(key.name), value); }
void set(StringKey key, const std::string& value) { store().setStringForKey(str(key.name), value); }

bool get(const KeyFamily<bool>& family, int n) { return store().getBoolForKey(family.name(n)); }
void set(const KeyFamily<bool>& family, int n, bool value) { store().setBoolForKey(family.name(n), value); }

bool flush() { return store().flush(); }

bool pullBackFutureStamps() {
    bool changed = false;
    // The day of the last login bonus is not among them: a clock set back
    // gives no bonus, and that day must stay as it was, or coming back to it
    // would look like a new day.
    for (StringKey key : {lastLogin, lastArrival, lastTvCatArrival, lastSalesCatArrival}) {
        const std::string stamp = get(key);
        if (stamp.size() < 10 || Util::secondsSince(stamp) >= 0) continue;
        set(key, Util::nowText());
        changed = true;
    }
    return !changed || flush();
}

} // namespace keys

void Util::stampLastLogin() {
    keys::set(keys::lastLogin, nowText());
    keys::flush();
}
