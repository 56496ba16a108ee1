// The Wallet on the real key-value store: the sale rule, refusals, credits,
// and what a failed save leaves behind.
#include <climits>

#include "DataTestSupport.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "data/Wallet.h"
#include "engine/UserDefault.h"
#include "engine/WriteFaults.h"

namespace {

class WalletTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        engine::UserDefault::getInstance().reload();
        ASSERT_TRUE(wallet().open(100, 5));
    }
    void TearDown() override {
        engine::WriteFaults::clear();
        TempDirTest::TearDown();
    }
    static Wallet& wallet() { return Wallet::instance(); }
    // The balances as a restarted game reads them.
    static std::pair<int, int> saved() {
        engine::UserDefault::getInstance().reload();
        return {keys::get(keys::silverCoin), keys::get(keys::goldCoin)};
    }
};

} // namespace

TEST_F(WalletTest, SpendsSilverWhenPricedInSilverElseGoldAndRefusesWhatItCannotCover) {
    using R = Wallet::Result;
    struct Case { int priceA, priceB; R result; std::pair<int, int> after; };
    const Case cases[] = {
        {10, 3, R::ok, {90, 5}},           // priced in silver: gold untouched
        {0, 5, R::ok, {100, 0}},           // priced in gold
        {0, 0, R::ok, {100, 5}},           // free
        {101, 0, R::silverShort, {100, 5}},
        {0, 6, R::goldShort, {100, 5}},
        {-50, 0, R::ok, {100, 5}},         // a negative price pays nothing out
        {100, 0, R::ok, {0, 5}},           // the whole balance
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(wallet().open(100, 5));
        EXPECT_EQ(wallet().trySpend(c.priceA, c.priceB), c.result) << c.priceA << "/" << c.priceB;
        EXPECT_EQ(saved(), c.after) << c.priceA << "/" << c.priceB;
    }
    // Signed: a balance below zero covers no price.
    ASSERT_TRUE(wallet().open(-20, 0));
    EXPECT_EQ(wallet().trySpend(1, 0), R::silverShort);
    EXPECT_EQ(wallet().trySpend(0, 0), R::ok);
    EXPECT_EQ(Wallet::errorCode(R::silverShort), 2);
    EXPECT_EQ(Wallet::errorCode(R::goldShort, 7, 8), 8);
    EXPECT_EQ(Wallet::errorCode(R::notStored), Wallet::kNotStoredCode);
}

TEST_F(WalletTest, AnExchangePaysOneCoinForTheOtherInOneSave) {
    EXPECT_EQ(wallet().trySpend(100, 0, 0, 1), Wallet::Result::ok);
    EXPECT_EQ(saved(), std::make_pair(0, 6));
    EXPECT_EQ(wallet().trySpend(0, 7, 700, 0), Wallet::Result::goldShort);
    EXPECT_EQ(saved(), std::make_pair(0, 6));
}

TEST_F(WalletTest, CreditsAddAndTakeWithinTheStoresRange) {
    EXPECT_TRUE(wallet().credit(25, 2));
    EXPECT_EQ(saved(), std::make_pair(125, 7));
    EXPECT_TRUE(wallet().credit(-200, 0));  // a wage owed is taken whatever is left
    EXPECT_EQ(saved(), std::make_pair(-75, 7));
    EXPECT_TRUE(wallet().credit(INT64_C(1) << 40, INT64_C(-1) << 40));
    EXPECT_EQ(saved(), std::make_pair(INT32_MAX, INT32_MIN));
}

TEST_F(WalletTest, AFailedSaveChangesNothingAndTellsTheListenersNothing) {
    int changes = 0;
    auto subscription = wallet().onChange([&] { ++changes; });
    keys::set(keys::isNewFood, true);  // the purchase's own flag, saved with the charge
    engine::WriteFaults::failWrites("UserDefault.kv");
    EXPECT_EQ(wallet().trySpend(10, 0), Wallet::Result::notStored);
    EXPECT_FALSE(wallet().credit(5, 5));
    EXPECT_EQ(wallet().silver(), 100) << "the balance in memory is the saved one";
    EXPECT_FALSE(keys::get(keys::isNewFood)) << "the caller's keys are not saved without the charge";
    EXPECT_EQ(changes, 0);
    engine::WriteFaults::clear();
    EXPECT_EQ(saved(), std::make_pair(100, 5));
    keys::set(keys::isNewFood, true);
    EXPECT_EQ(wallet().trySpend(10, 0), Wallet::Result::ok);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(keys::get(keys::isNewFood));
    {
        auto gone = std::move(subscription);
    }
    EXPECT_TRUE(wallet().credit(1, 0));
    EXPECT_EQ(changes, 1) << "an ended subscription hears nothing";
}

// A purchase spans the database (what is bought, with a note of its price)
// and the key-value store (the balances). Whatever is left between the two,
// the next start settles it so that what is stored is paid exactly once.
TEST_F(WalletTest, APurchaseLeftBetweenTheTwoStoresIsPaidOnceAtTheNextStart) {
    Util::resetKindAndItemTables();
    int bowls = 0;
    auto record = [&] { return ++bowls, Util::addBowl(1, 0, 0) != 0; };
    auto takeBack = [&] { return --bowls, true; };

    // Stored and paid: no note is left.
    ASSERT_EQ(wallet().buy(10, 0, record, takeBack), Wallet::Result::ok);
    EXPECT_EQ(saved(), std::make_pair(90, 5));
    EXPECT_TRUE(Util::charges().empty());

    // The balances refused, and taking the record back failed too (as a stop
    // right after the record would leave it): the note pays at the next start.
    engine::WriteFaults::failWrites("UserDefault.kv.bak", 1);
    EXPECT_EQ(wallet().buy(0, 2, record, [] { return false; }), Wallet::Result::notStored);
    EXPECT_EQ(saved(), std::make_pair(90, 5));
    ASSERT_EQ(Util::charges().size(), 1u);
    EXPECT_TRUE(wallet().settleCharges());
    EXPECT_EQ(saved(), std::make_pair(90, 3));
    EXPECT_TRUE(Util::charges().empty());
    EXPECT_TRUE(wallet().settleCharges()) << "nothing more";
    EXPECT_EQ(saved(), std::make_pair(90, 3));

    // A note left after its price was taken (a stop before it was deleted)
    // is known paid by its key and pays nothing more.
    const std::string note = Util::recordCharge(10, 0);
    keys::set(keys::appliedCharge, note);
    ASSERT_TRUE(keys::flush());
    EXPECT_TRUE(wallet().settleCharges());
    EXPECT_EQ(saved(), std::make_pair(90, 3));
    EXPECT_TRUE(Util::charges().empty());

    // A wage owed is taken even below zero, with the same notes.
    EXPECT_TRUE(wallet().charge(200, 0, record, takeBack));
    EXPECT_EQ(saved(), std::make_pair(-110, 3));
}
