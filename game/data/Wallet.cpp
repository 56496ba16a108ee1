#include "data/Wallet.h"

#include <algorithm>
#include <vector>

#include "data/Keys.h"

namespace {
std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

Wallet::Subscription::~Subscription() {
    if (id_ != 0) Wallet::instance().unsubscribe(id_);
}

Wallet::Subscription::Subscription(Subscription&& other) noexcept : id_(other.id_) { other.id_ = 0; }

Wallet::Subscription& Wallet::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        if (id_ != 0) Wallet::instance().unsubscribe(id_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

Wallet& Wallet::instance() {
    static Wallet wallet;
    return wallet;
}

std::int32_t Wallet::silver() const { return keys::get(keys::silverCoin); }
std::int32_t Wallet::gold() const { return keys::get(keys::goldCoin); }

Wallet::Result Wallet::canSpend(int priceA, int priceB) const {
    // A negative catalogue price costs nothing rather than paying out.
    if (priceA != 0) return std::max(priceA, 0) > silver() ? Result::silverShort : Result::ok;
    return std::max(priceB, 0) > gold() ? Result::goldShort : Result::ok;
}

Wallet::Result Wallet::trySpend(int priceA, int priceB, std::int64_t gainSilver, std::int64_t gainGold) {
    if (const Result r = canSpend(priceA, priceB); r != Result::ok) return r;
    const std::int64_t silverCost = priceA != 0 ? std::max(priceA, 0) : 0;
    const std::int64_t goldCost = priceA != 0 ? 0 : std::max(priceB, 0);
    return store(std::int64_t{silver()} - silverCost + std::max<std::int64_t>(gainSilver, 0),
                 std::int64_t{gold()} - goldCost + std::max<std::int64_t>(gainGold, 0))
               ? Result::ok
               : Result::notStored;
}

bool Wallet::credit(std::int64_t silverAmount, std::int64_t goldAmount) {
    return store(std::int64_t{silver()} + silverAmount, std::int64_t{gold()} + goldAmount);
}

bool Wallet::open(std::int32_t silverAmount, std::int32_t goldAmount) { return store(silverAmount, goldAmount); }

int Wallet::errorCode(Result result, int silverShortCode, int goldShortCode) {
    switch (result) {
    case Result::ok: return 0;
    case Result::silverShort: return silverShortCode;
    case Result::goldShort: return goldShortCode;
    case Result::notStored: return kNotStoredCode;
    }
    return kNotStoredCode;
}

bool Wallet::store(std::int64_t silverBalance, std::int64_t goldBalance) {
    keys::set(keys::silverCoin, clamp32(silverBalance));
    keys::set(keys::goldCoin, clamp32(goldBalance));
    // A failed flush has already put the store back to what its file holds.
    if (!keys::flush()) return false;
    std::vector<std::function<void()>> listeners;
    for (const auto& [id, fn] : listeners_) listeners.push_back(fn);
    for (const auto& fn : listeners) fn();
    return true;
}

Wallet::Subscription Wallet::onChange(std::function<void()> listener) {
    const int id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return Subscription(id);
}

void Wallet::unsubscribe(int id) { listeners_.erase(id); }
