/*
 * Keeps the silver and gold balances in the key store and passes every change through store(),
 * which saves them and then calls the listeners. A purchase that also writes to the database
 * commits its record together with a note of the price, then saves the new balances along with the
 * note's key, and finally deletes the note. If the run stops in between, settleCharges() pays the
 * notes still owed and uses the key to recognise one already paid.
 */
#include "data/Wallet.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/Database.h"
#include "data/Transaction.h"
#include "data/Keys.h"
#include "data/Util.h"

namespace {
// Balances are summed in 64 bits and narrowed only here, so a sum too large stops at the limit
// instead of wrapping round.
std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

Wallet::Subscription::~Subscription() {
    if (id_ != 0) Wallet::instance().unsubscribe(id_);
}

// An id of 0 means no listener is held. Clearing the source keeps its destructor from removing the
// listener that now belongs to this object.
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

// Must choose the currency as canSpend does: prices 100 and 5 cost 100 silver, prices 0 and 5 cost
// 5 gold.
void Wallet::costOf(int priceA, int priceB, std::int64_t& silverCost, std::int64_t& goldCost) {
    silverCost = priceA != 0 ? std::max(priceA, 0) : 0;
    goldCost = priceA != 0 ? 0 : std::max(priceB, 0);
}

Wallet::Result Wallet::trySpend(int priceA, int priceB, std::int64_t gainSilver, std::int64_t gainGold) {
    if (const Result r = canSpend(priceA, priceB); r != Result::ok) return r;
    std::int64_t silverCost = 0, goldCost = 0;
    costOf(priceA, priceB, silverCost, goldCost);
    // Price and gain go into one store: 1000 silver, a price of 300 and a gain of 50 leave 750.
    // The gain is not counted when checking whether the price can be paid.
    return store(std::int64_t{silver()} - silverCost + std::max<std::int64_t>(gainSilver, 0),
                 std::int64_t{gold()} - goldCost + std::max<std::int64_t>(gainGold, 0))
               ? Result::ok
               : Result::notStored;
}

// Nothing is checked here, so a negative amount lowers the balance.
bool Wallet::credit(std::int64_t silverAmount, std::int64_t goldAmount) {
    return store(std::int64_t{silver()} + silverAmount, std::int64_t{gold()} + goldAmount);
}

Wallet::Result Wallet::buy(int priceA, int priceB, const std::function<bool()>& record,
                           const std::function<bool()>& takeBack) {
    if (const Result r = canSpend(priceA, priceB); r != Result::ok) return r;
    std::int64_t silverCost = 0, goldCost = 0;
    costOf(priceA, priceB, silverCost, goldCost);
    return charge(silverCost, goldCost, record, takeBack) ? Result::ok : Result::notStored;
}

bool Wallet::charge(std::int64_t silverCost, std::int64_t goldCost, const std::function<bool()>& record,
                    const std::function<bool()>& takeBack) {
    // An older note not known paid is settled first, so notes never pile up.
    if (!settleCharges()) return false;
    std::string note;
    {
        dbdetail::Transaction tx;
        // record must do its writes on the shared connection, so that they and the note are
        // committed together or not at all.
        if (!tx.ok() || !record()) return false;
        note = Util::recordCharge(clamp32(silverCost), clamp32(goldCost));
        if (note.empty() || !tx.commit()) return false;
    }
    const int noteNo = std::atoi(note.c_str());
    // Set before store() so that one flush saves the key with the balances. Saved apart, a stop
    // between them could charge twice or not at all.
    keys::set(keys::appliedCharge, note);
    if (!store(std::int64_t{silver()} - silverCost, std::int64_t{gold()} - goldCost)) {
        // Nothing of the payment was saved: the record goes again. Should
        // that fail too, the note pays for it at the next start.
        dbdetail::Transaction tx;
        // The record and its note must go together: without the note the purchase would be free,
        // and without the record it would be paid for nothing.
        if (tx.ok() && takeBack() && Util::deleteCharge(noteNo)) tx.commit();
        return false;
    }
    Util::deleteCharge(noteNo);  // a note left over is known paid by its key
    return true;
}

bool Wallet::settleCharges() {
    const Util::Rows notes = Util::charges();
    if (notes.empty()) return true;
    const std::string applied = keys::get(keys::appliedCharge);
    std::int64_t silverOwed = 0, goldOwed = 0;
    std::string last = applied;
    for (const auto& n : notes) {
        const std::string key = n[0] + " " + n[1];
        // With note 7 applied and notes 7 and 8 present, only 8 is added to the debt.
        if (key == applied) continue;  // paid; only its note was left
        silverOwed += std::atoi(n[2].c_str());
        goldOwed += std::atoi(n[3].c_str());
        last = key;
    }
    if (last != applied) {
        keys::set(keys::appliedCharge, last);
        if (!store(std::int64_t{silver()} - silverOwed, std::int64_t{gold()} - goldOwed)) return false;
    }
    // Reached only once the debt is saved or nothing was owed; after a failed flush the notes stay
    // for the next attempt.
    for (const auto& n : notes) Util::deleteCharge(std::atoi(n[0].c_str()));
    return true;
}

// Sets the balances outright instead of adding to them.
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
    // The listeners are copied first because one of them may subscribe or unsubscribe while
    // running, which would disturb a loop over listeners_ itself. One removed during the round is
    // still called.
    std::vector<std::function<void()>> listeners;
    for (const auto& [id, fn] : listeners_) listeners.push_back(fn);
    for (const auto& fn : listeners) fn();
    return true;
}

// The caller has to keep the returned Subscription, since its destructor removes the listener.
Wallet::Subscription Wallet::onChange(std::function<void()> listener) {
    const int id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return Subscription(id);
}

void Wallet::unsubscribe(int id) { listeners_.erase(id); }
