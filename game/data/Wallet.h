#pragma once
// The owner's silver and gold koban. The Wallet is the only code that writes
// the balances ("silverCoin", "goldCoin" in the key-value store); screens ask
// it to spend or credit and listen to it for changes.
//
// Every operation stores its change with one flush of the store, which also
// saves whatever keys the caller wrote just before (a bought thing's flag, a
// gift's date), so a change and its reason are saved together or not at all.
// When the flush fails nothing is saved, the store is back to what its file
// holds, and the operation says so: the caller shows the storage error and
// takes back what it recorded elsewhere.
//
//   if (auto r = Wallet::instance().trySpend(priceA, priceB); r != Wallet::Result::ok) …
//
// Balances are read from the store each time; the Wallet keeps no copy.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>

class Wallet {
public:
    enum class Result { ok, silverShort, goldShort, notStored };
    // The code of the error popup saying that the device refused a save.
    static constexpr int kNotStoredCode = 103;

    // Unsubscribes when it goes away.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription();
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        friend class Wallet;
        explicit Subscription(int id) : id_(id) {}
        int id_ = 0;
    };

    static Wallet& instance();

    std::int32_t silver() const;
    std::int32_t gold() const;

    // Whether the balance covers a price: silver when priceA is not 0,
    // otherwise gold (priceB). Signed: a balance below zero covers nothing
    // but a price of 0 or less.
    Result canSpend(int priceA, int priceB) const;
    // Takes the price when the balance covers it and adds `gain` (an exchange
    // pays one coin for the other), in one flush.
    Result trySpend(int priceA, int priceB, std::int64_t gainSilver = 0, std::int64_t gainGold = 0);
    // Adds the amounts; a negative amount takes, even below zero (a wage owed
    // is paid whatever is left). Results are clamped to the 32-bit range the
    // store holds. False when it could not be stored (nothing changed).
    bool credit(std::int64_t silver, std::int64_t gold);

    // A purchase: `record` stores what is bought in the database, `takeBack`
    // removes it again. The record goes in first, with a note of its price
    // in the same transaction; then the price leaves the balances. When the
    // balances cannot be stored the record is taken back; when the game
    // stops between the two stores, the next start pays the note
    // (settleCharges). Either way what is stored is paid for exactly once.
    Result buy(int priceA, int priceB, const std::function<bool()>& record, const std::function<bool()>& takeBack);
    // The same for an amount that is owed whatever the balance (a job's wage).
    bool charge(std::int64_t silver, std::int64_t gold, const std::function<bool()>& record,
                const std::function<bool()>& takeBack);
    // Pays the notes of purchases stored before a stop; false when the
    // balances could not be stored (the notes stay for the next try).
    bool settleCharges();
    // The balances of a new owner.
    bool open(std::int32_t silver, std::int32_t gold);

    // The error popup's code for a refusal: the screen's own codes for a
    // short balance, the storage error when nothing could be stored; 0 for ok.
    static int errorCode(Result result, int silverShortCode = 2, int goldShortCode = 3);

    // Called after every stored change, on the main thread.
    [[nodiscard]] Subscription onChange(std::function<void()> listener);

private:
    Wallet() = default;
    bool store(std::int64_t silver, std::int64_t gold);
    // The price of the sale rule: silver when priceA is not 0, else gold.
    static void costOf(int priceA, int priceB, std::int64_t& silver, std::int64_t& gold);
    void unsubscribe(int id);

    std::map<int, std::function<void()>> listeners_;
    int nextId_ = 1;
};
