// Saves that fail: every write of a purchase, an exchange, a job booking or
// settlement, a login bonus and a departure is made to fail in turn on the
// real stores — the database held by another program, one flush of the
// key-value store refused, the sync of the directory after one flush's new
// file is in place, the data directory on a full file system — then the game
// starts again with healthy stores. Whatever failed, what was bought is paid
// for exactly once, what was not bought is not paid for, a closed visit is
// paid once and an open one not at all, and the player was told; a write
// whose file is in place counts as stored and is not reported as lost.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/mount.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "MenuFixture.h"
#include "MenuLoopbackPeer.h"
#include "boot/ErrorLayer.h"
#include "data/Database.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"
#include "engine/WriteFaults.h"
#include "online/Online.h"
#include "screens/JobLayer.h"
#include "yard/BonusLayer.h"
#include "yard/Cat.h"

namespace {

// What the saves hold that a coin change must agree with.
struct Ledger {
    // Coins and the noted payment come from the key-value store, the rest from the database. A
    // change that reached just one of the two therefore shows up as a mix.
    int silver = 0, gold = 0;
    std::size_t bowls = 0, items = 0;
    std::string catnip, facilities, jobs, visits, pending;

    static Ledger read() {
        Ledger l;
        l.silver = keys::get(keys::silverCoin);
        l.gold = keys::get(keys::goldCoin);
        l.pending = keys::get(keys::pendingPayment);
        l.bowls = Util::placedBowls().size();
        l.items = Util::placedItems().size();
        for (const auto& r : Util::catalogueCatnips()) l.catnip += r[0] + ":" + r[7] + "/" + r[8] + " ";
        for (const auto& r : Util::catalogueFacilities()) l.facilities += r[0] + ":" + r[6] + "/" + r[7] + " ";
        for (const auto& r : Util::catalogueJobs()) l.jobs += r[0] + ":" + r[7] + " ";
        for (bool alive : {true, false})
            for (const auto& r : Util::catRecords(alive))
                l.visits += r[0] + ":" + r[8] + "/" + r[9] + "/" + r[12] + " ";
        return l;
    }
    bool operator==(const Ledger&) const = default;
};

// Used by the failure messages. A new field has to be added here by hand, or two unequal ledgers
// could print alike.
std::ostream& operator<<(std::ostream& os, const Ledger& l) {
    return os << l.silver << " silver, " << l.gold << " gold, " << l.bowls << " bowls, " << l.items
              << " items, catnip [" << l.catnip << "], facilities [" << l.facilities << "], jobs [" << l.jobs
              << "], visits [" << l.visits << "], pending '" << l.pending << "'";
}

// Kind 90: target 100, pays 40 silver and 3 gold, stays 2 hours.
const char* kTestKind =
    "cNo,code,name,rare,lifeSpan,satisfaction,silver_money,gold_money,eatable_time,charm_probability,stroke_like,"
    "eatable,only_items,play_like,matatabi,weather,zukan_comment\r"
    "90,cat090,测试猫,1,2,100,40,3,0,10,1,,1,1,3,,\r";

// One thing the player does that writes: how to get there, the step that
// writes, and the saves it leads to when it succeeds (from the saves before).
struct Operation {
    const char* name;
    // Runs with healthy stores and leads right up to the step; what it writes belongs to the state
    // before.
    std::function<void()> prepare;
    // The only part that runs under a fault, so it should hold the saving step and nothing that
    // could be done earlier.
    std::function<void()> act;
    // Gets a copy of the ledger from before and returns what it must be after success. It changes
    // only what the operation touches, so an unexpected change elsewhere is noticed.
    std::function<Ledger(Ledger)> done;
    // False for an operation that writes only the key-value store: with the database held it must
    // succeed and not merely fail cleanly.
    bool writesDatabase = true;
};

class SaveFaults : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::map<std::string, std::pair<int, int>> f{
            {"shop_1.png", {56, 20}},   {"shop_2.png", {56, 20}},   {"baito03.png", {160, 28}},
            {"baito04.png", {22, 26}},  {"buttonA_03.png", {72, 34}}, {"buttonC_02_05.png", {240, 50}},
            {"buttonC_02_06.png", {240, 50}}, {"tittlebar002.png", {230, 42}},
        };
        for (int k = 1; k <= 10; ++k) f[name("itemD_%02d.png", k)] = {60, 50};
        for (int k = 1; k <= 4; ++k) {
            f[name("itemA_%02d.png", k)] = {44, 44};
            f[name("baito01_%d.png", k)] = {64, 56};
            f[name("baito02_%d.png", k)] = {84, 36};
        }
        addFrames(f);
        addCatFrames({90});
        // The test kind is imported on top of the fixture's catalogue, with round numbers that
        // make the expected payments easy to work out.
        ASSERT_GT(Util::importCatalogueText(catalogue::Catalogue::CatKinds, kTestKind), 0);
        // The game clock stands still and moves only by advance(), so hours of stay and work come
        // out exact however long the test takes.
        engine::GameClock::instance().setTimeScale(0);
        engine::Director::getInstance()->setNetworkPoll([] { engine::HttpClient::getInstance().poll(); });
        setUpOwner();
    }
    void TearDown() override {
        // Faults and the lock go first, since the steps that follow may need to write or close the
        // stores.
        engine::WriteFaults::clear();
        releaseDatabase();
        online::shutdown();
        if (!mounted_.empty()) {
            // The game has to leave the small file system before it is unmounted: an open database
            // file would keep it busy.
            engine::FileUtils::getInstance().setWritablePath(dir_.string() + "/");
            Util::closeDatabase();
            ::umount(mounted_.c_str());
        }
        MenuFixture::TearDown();
    }

    // A returning owner past every lesson, with coins, in whatever data
    // directory is current.
    void setUpOwner() {
        keys::set(keys::ownerNo, 7);
        keys::set(keys::step_no, 41);  // the tutorial is over
        keys::set(keys::silverCoin, 5000);
        keys::set(keys::goldCoin, 50);
        for (auto k : {keys::isFirstJob, keys::isFirstDepartureWaiting, keys::isFirstDepartureSuccess, keys::isCameraTutorial,
                       keys::isCameraTutorial_, keys::isFirstItem, keys::isFirstExchange, keys::isFirstExchange_,
                       keys::isFirstCatnip, keys::isFirstList, keys::isFacilityPriceUpdate, keys::isReview,
                       keys::isLoginBonus, keys::isNewYearBonus})
            keys::set(k, true);
        keys::set(keys::loginBonusDate, Util::nowText());
        keys::set(keys::lastLogin, Util::nowText());
        keys::flush();
    }

    // ---- the faults
    void holdDatabase() {
        ASSERT_EQ(sqlite3_open(dbdetail::databasePath().c_str(), &blocker_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(blocker_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void releaseDatabase() {
        if (!blocker_) return;
        sqlite3_exec(blocker_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(blocker_);
        blocker_ = nullptr;
    }
    // Moves the game onto a small file system of its own; false where
    // mounting is not allowed.
    bool onSmallFileSystem() {
        const std::string at = (dir_ / "small").string();
        std::filesystem::create_directories(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=4m") != 0) return false;
        mounted_ = at;
        Util::closeDatabase();
        engine::FileUtils::getInstance().setWritablePath(at + "/");
        engine::UserDefault::getInstance().reload();
        Util::resetKindAndItemTables();
        importCatalogue();
        if (::testing::Test::HasFatalFailure()) return false;
        EXPECT_GT(Util::importCatalogueText(catalogue::Catalogue::CatKinds, kTestKind), 0);
        setUpOwner();
        return true;
    }
    // Fills the small file system to the last byte.
    void fillFileSystem() {
        std::ofstream filler(mounted_ + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
        filler.clear();
        filler.write("x", 1);
        filler.flush();
    }
    void emptyFileSystem() { std::filesystem::remove(mounted_ + "/filler"); }

    // ---- what the player saw and what a new start finds
    static bool toldCannotSave(engine::Node* n) {
        if (!n) return false;
        if (dynamic_cast<ErrorLayer*>(n))
            for (const auto& c : n->getChildren())
                if (auto* l = dynamic_cast<engine::Label*>(c.get()); l && l->getString() == "无法保存") return true;
        for (const auto& c : n->getChildren())
            if (toldCannotSave(c.get())) return true;
        return false;
    }
    bool playerWasTold() { return toldCannotSave(engine::Director::getInstance()->getRunningScene()); }
    // The game starts again with healthy stores: files read afresh, a new
    // yard (which settles what a departure noted).
    Ledger restart() {
        engine::WriteFaults::clear();
        releaseDatabase();
        Util::closeDatabase();
        engine::UserDefault::getInstance().reload();
        openYard();
        stepFrames(2);
        return Ledger::read();
    }

    // ---- the operations
    std::vector<Operation> operations() {
        auto shop = [this](int screen) { return dynamic_cast<engine::Node*>(yard_->getChildByTag(screen)); };
        auto choice = [this](int item) {
            openYard();
            pressMenu(GameLayer::kMenuShops);
            press(shopChoice(item));
        };
        return {
            {"food purchase",
             [=, this] {
                 openYard();
                 pressMenu(GameLayer::kMenuFood);
                 press(button(shop(GameLayer::kFoodShop), 601, 501));
             },
             [=, this] { press(button(shop(GameLayer::kFoodShop), 450, 461)); },
             [](Ledger l) {
                 l.silver -= 10;
                 ++l.bowls;
                 return l;
             }},
            {"item purchase",
             [=, this] {
                 choice(2060);
                 press(button(shop(GameLayer::kItemShop), 602, 502));
             },
             [=, this] { press(button(shop(GameLayer::kItemShop), 450, 462)); },
             [](Ledger l) {
                 l.silver -= std::atoi(Util::catalogueItem(2)[5].c_str());
                 ++l.items;
                 return l;
             }},
            {"catnip purchase",
             [=, this] {
                 openYard();
                 yard_->catnip().open();
                 yard_->catnip().pushItem(button(yard_->getChildByTag(10994), 252, 262));
             },
             [=, this] {
                 auto* card = yard_->getChildByTag(20994);
                 ASSERT_NE(card, nullptr);
                 yard_->catnip().buy(card->getChildByTag(450)->getChildByTag(462));
                 stepFrames(1);
             },
             [](Ledger l) {
                 l.silver -= 100;
                 l.catnip = "";
                 for (const auto& r : Util::catalogueCatnips())
                     l.catnip += r[0] + ":" + (r[0] == "3" ? r[6] : r[7]) + "/" + (r[0] == "3" ? "1" : "0") + " ";
                 return l;
             }},
            {"facility purchase",
             [=, this] {
                 choice(2061);
                 press(button(shop(GameLayer::kFacilityShop), 602, 502));
             },
             [=, this] { press(button(shop(GameLayer::kFacilityShop), 450, 462)); },
             [](Ledger l) {
                 const auto rows = Util::catalogueFacilities();
                 l.silver -= std::atoi(rows[1][4].c_str());  // facility 2 is sold for silver
                 l.facilities = "";
                 for (const auto& r : rows)
                     l.facilities += r[0] + ":" + (r[0] == "2" ? "1" : r[6]) + "/" + (r[0] == "2" ? "1" : "0") + " ";
                 return l;
             }},
            {"coin exchange",
             [=, this] {
                 openYard();
                 press(button(yard_, 54, 62));
                 press(button(shop(GameLayer::kCoinExchange), 50, 64));
             },
             [=, this] { press(button(shop(GameLayer::kCoinExchange)->getChildByTag(1000), 310, 300)); },
             [](Ledger l) {
                 l.silver -= 100;
                 l.gold += 1;
                 return l;
             },
             false},
            {"job booking",
             [=, this] {
                 choice(2062);
                 press(button(shop(GameLayer::kJobs), 601, 501));
             },
             [=, this] {
                 auto* menu = shop(GameLayer::kJobs)->getChildByTag(JobLayer::kPanel)->getChildByTag(JobLayer::kPopupMenu);
                 press(dynamic_cast<engine::MenuItem*>(menu->getChildByTag(461)));
             },
             [](Ledger l) {
                 l.jobs = "1:1 2:0 3:0 4:0 ";
                 return l;
             }},
            {"job settlement",
             [=, this] {
                 Util::insertCatRecord(Util::nowText(), 90, 0, 1, 0);
                 catNo_ = Util::catRecords(true).at(0)[0];
                 Util::updateJob(1, 3);
                 engine::GameClock::instance().advance(3600);  // one hour of three: 10 satisfaction, 20 silver
                 openYard();
                 press(button(yard_->getChildByTag(990), 53, 63));
             },
             [=, this] {
                 auto* popup = shop(GameLayer::kJobs)->getChildByTag(JobLayer::kJobPopup);
                 ASSERT_NE(popup, nullptr);
                 for (const auto& c : popup->getChildren())
                     if (auto* menu = c->getChildByTag(JobLayer::kPopupMenu)) {
                         press(dynamic_cast<engine::MenuItem*>(menu->getChildByTag(461)));
                         return;
                     }
                 FAIL() << "no settle button";
             },
             [this](Ledger l) {
                 l.silver -= 20;
                 l.jobs = "1:0 2:0 3:0 4:0 ";
                 l.visits = catNo_ + ":1/10/0 ";
                 return l;
             }},
            {"login bonus",
             [=, this] {
                 openYard();  // the bonus is due: its popup opens with the yard
                 ASSERT_NE(yard_->getChildByTag(GameLayer::kBonus), nullptr);
             },
             [=, this] {
                 auto* modal = yard_->getChildByTag(GameLayer::kBonus)->getChildByTag(BonusLayer::kPopup);
                 press(button(modal->getChildByTag(BonusLayer::kPanel), BonusLayer::kMenu, BonusLayer::kButton));
             },
             [](Ledger l) {
                 l.silver += 150;  // no cat has left satisfied yet
                 return l;
             },
             false},
            {"departure",
             [=, this] {
                 auto& clock = engine::GameClock::instance();
                 clock.advance(-3 * 3600);
                 Util::insertCatRecord(Util::nowText(), 90, 0, 1, 120);
                 catNo_ = Util::catRecords(true).at(0)[0];
                 clock.advance(3 * 3600);
                 keys::set(keys::lastArrival, Util::nowText());
                 keys::flush();
                 openYard();
                 if (!yard_->catByTag(1)) {
                     auto* c = Cat::create(90);
                     c->setPosition(100, 150);
                     yard_->yardNode()->addChild(c, 1, 1);
                 }
                 yard_->catByTag(1)->leaving = true;
                 yard_->departures().waitAtDoor(1);
             },
             [=, this] {
                 yard_->departures().leave();
                 ASSERT_TRUE(framesUntil([&] {
                     return yard_->getChildByTag(GameLayer::kCard) || yard_->getChildByTag(GameLayer::kError);
                 }));
                 seconds(3);
             },
             [this](Ledger l) {
                 l.silver += 42;  // 105 %
                 l.gold += 3;
                 l.visits = catNo_ + ":0/120/105 ";
                 return l;
             }},
        };
    }

    // What a fault may leave: the saves before or after (told when before),
    // or only those after, untold (the new files were in place).
    enum class Expect { BeforeOrAfter, Stored };

    // Runs op with the fault armed by `fail` (after the way there), heals the
    // stores and starts again: the saves are those before or those after,
    // never a mix, and whenever a write failed the player was told.
    void check(const Operation& op, const std::string& fault, const std::function<void()>& fail,
               const std::function<void()>& heal = [] {}, bool faultHits = true,
               Expect expect = Expect::BeforeOrAfter) {
        SCOPED_TRACE(std::string(op.name) + " with " + fault);
        op.prepare();
        ASSERT_FALSE(HasFatalFailure());
        const Ledger before = Ledger::read();
        fail();
        const auto start = std::chrono::steady_clock::now();
        op.act();
        const double actMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const bool told = playerWasTold();
        heal();
        const Ledger after = restart();
        const Ledger succeeded = op.done(before);
        if (after != succeeded) {
            EXPECT_EQ(after, before) << "neither before nor after; after would be " << succeeded;
        }
        // A write after the operation's own (the yard taking its flag) may
        // fail with nothing lost; a failure that undid the operation is told.
        if (after == before && faultHits) {
            EXPECT_TRUE(told) << "nothing was saved and the player was not told";
        }
        if (!faultHits) {
            EXPECT_EQ(after, succeeded) << "a fault that touches nothing of it changes nothing";
        }
        if (expect == Expect::Stored) {
            EXPECT_EQ(after, succeeded) << "what is in place on disk is kept";
            EXPECT_FALSE(told) << "a stored write was reported as lost";
        }
        if (std::getenv("QB_SAVE_FAULTS_TRACE"))
            std::printf("%-18s %-40s %s told=%d %.1f ms\n", op.name, fault.c_str(),
                        after == before ? "unchanged" : after == succeeded ? "done" : "MIXED", told, actMs);
        EXPECT_EQ(after.pending, "") << "a noted payment is settled at the next start";
    }

    // Null while the database is not held.
    sqlite3* blocker_ = nullptr;
    // Empty while nothing is mounted; TearDown() relies on this to know whether it has to unmount.
    std::string mounted_;
    // Set by the way to a settlement or departure and read by the ledger expected for it; it is
    // valid only for the latest visit.
    std::string catNo_;
    // A member and not a local variable, so that the peer still stands when TearDown() shuts the
    // network down.
    std::unique_ptr<LoopbackPeer> peer_;
};

TEST_F(SaveFaults, EachFailingWriteLeavesTheSavesBeforeOrAfterAndTellsThePlayer) {
    peer_ = std::make_unique<LoopbackPeer>(LoopbackPeer::always(" 55"));
    online::Settings s = online::buildSettings();
    s.gameServer = peer_->url();
    s.appListServer = s.gameServer;
    ASSERT_TRUE(online::configure(s));

    const std::string dataDir = dir_.string() + "/";
    auto fresh = [&](int run) {
        // Each run in a directory of its own, the owner and catalogue set up anew.
        const std::string d = dataDir + "run" + std::to_string(run) + "/";
        std::filesystem::create_directories(d);
        Util::closeDatabase();
        engine::FileUtils::getInstance().setWritablePath(d);
        engine::UserDefault::getInstance().reload();
        Util::resetKindAndItemTables();
        importCatalogue();
        ASSERT_GT(Util::importCatalogueText(catalogue::Catalogue::CatKinds, kTestKind), 0);
        setUpOwner();
    };
    int run = 0;
    for (const Operation& op : operations()) {
        // Healthy: the operation succeeds, and shows how many flushes it makes.
        fresh(++run);
        op.prepare();
        const Ledger before = Ledger::read();
        engine::WriteFaults::watch("UserDefault.kv.bak");
        op.act();
        const int flushes = engine::WriteFaults::writesSeen();
        EXPECT_EQ(restart(), op.done(before)) << op.name << " when nothing fails";
        EXPECT_GE(flushes, 1) << op.name;

        fresh(++run);
        check(op, "the database held by another program", [this] { holdDatabase(); }, [] {},
              op.writesDatabase);
        fresh(++run);
        check(op, "every flush refused", [] { engine::WriteFaults::failWrites("UserDefault.kv.bak"); });
        for (int k = 1; k <= flushes; ++k) {
            fresh(++run);
            check(op, "flush " + std::to_string(k) + " of " + std::to_string(flushes) + " refused",
                  [k] { engine::WriteFaults::failWrites("UserDefault.kv.bak", 1, k - 1); });
            // The new main file is in place when the sync of its directory
            // fails: the write counts as stored.
            fresh(++run);
            check(
                op, "directory sync of flush " + std::to_string(k) + " of " + std::to_string(flushes) + " failed",
                [k] { engine::WriteFaults::failDirectorySyncs("UserDefault.kv", 1, k - 1); }, [] {}, true,
                Expect::Stored);
        }
    }
}

TEST_F(SaveFaults, AFullFileSystemLosesNothingOnceItHasRoomAgain) {
    peer_ = std::make_unique<LoopbackPeer>(LoopbackPeer::always(" 55"));
    online::Settings s = online::buildSettings();
    s.gameServer = peer_->url();
    s.appListServer = s.gameServer;
    ASSERT_TRUE(online::configure(s));
    for (const Operation& op : operations()) {
        // Each operation gets an empty file system. The one before is left, closed and unmounted
        // first, as the mount point is the same directory.
        if (!mounted_.empty()) {
            Util::closeDatabase();
            engine::FileUtils::getInstance().setWritablePath(dir_.string() + "/");
            ::umount(mounted_.c_str());
            // Cleared at once, so that TearDown() does not unmount a second time if the next mount
            // is refused.
            mounted_.clear();
        }
        if (!onSmallFileSystem()) GTEST_SKIP() << "mounting a small file system is not allowed here";
        // The filler is written only after the way there is done and is removed before the
        // restart, so the room is missing during the operation alone.
        check(op, "a full file system", [this] { fillFileSystem(); }, [this] { emptyFileSystem(); });
    }
}

} // namespace
