// A new owner's first hours, played on the real game (headless, embedded
// server, real database and key-value file): terms, registration and the
// guide; the basic catnip and the first cat; food from the food shop and the
// first meal; the gift from the item shop; a stroke; a play; the stay run out
// on the game clock, the cat let out and paid; a second and a third cat; and
// a restart that finds everything as it was.
//
// Each stage is one start of the game on the same data directory, ending
// with a dump of the scene tree; after it the test reads the database and
// the keys. The first stage plays from the terms to the yard without a
// restart, as a new owner's first minutes go. Stages whose effect depends on
// where the cats wander (tapping, carrying and stroking them) sweep the floor
// and are tried again, from the saved game, when the cat was missed.
//
// QB_PLAYTHROUGH_CAPTURES=DIR keeps the captures of each stage there (the
// pictures of the README are made this way).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "E2eGame.h"
#include "E2eScripts.h"
#include "ScriptHarness.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const json* findIf(const json& node, const std::function<bool(const json&)>& pred) {
    if (!node.is_object()) return nullptr;
    if (pred(node)) return &node;
    if (auto it = node.find("children"); it != node.end())
        for (const auto& child : *it)
            if (auto* hit = findIf(child, pred)) return hit;
    return nullptr;
}
const json* findClass(const json& tree, const std::string& cls) {
    return findIf(tree, [&](const json& n) { return n.value("class", std::string()) == cls; });
}
int countClass(const json& node, const std::string& cls) {
    if (!node.is_object()) return 0;
    int n = node.value("class", std::string()) == cls ? 1 : 0;
    if (auto it = node.find("children"); it != node.end())
        for (const auto& c : *it) n += countClass(c, cls);
    return n;
}
std::string labelText(const json& tree, int tag) {
    const json* n = findByTag(tree, tag);
    return n ? n->value("text", std::string()) : std::string("(none)");
}
int staying(const e2e::Saved& s) {
    int n = 0;
    for (const auto& v : s.visits) n += v.isAlive != 0;
    return n;
}

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
        dir_ = fs::temp_directory_path() / ("qb-playthrough-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        data_ = (dir_ / "data").string();
        const char* keep = std::getenv("QB_PLAYTHROUGH_CAPTURES");
        captures_ = keep && *keep ? fs::path(keep) : dir_ / "captures";
        fs::create_directories(captures_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::string capture(const std::string& name) const { return "capture " + (captures_ / name).string() + "\n"; }
    std::string dumpPath(const std::string& name) const { return (dir_ / (name + ".json")).string(); }

    // One start of the game: the script (after `boot` seconds of start-up),
    // then a dump and quit. Returns the dump.
    json play(const std::string& name, const std::string& script, const std::string& clock, double boot = 7) {
        const std::string path = (dir_ / (name + ".txt")).string();
        std::string text = boot > 0 ? "wait " + std::to_string(boot) + "\n" : "";
        text += script + "wait 0.5\ndump " + dumpPath(name) + "\nquit\n";
        e2e::writeText(path, text);
        const e2e::Run r = e2e::runGame(data_, path, {"--clock", clock});
        wall_ += r.seconds;
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.output;
        return loadDump(dumpPath(name));
    }
    // A stage tried up to three times until done() holds for the saved game.
    bool stage(const std::string& name, const std::string& script, const std::string& clock,
               const std::function<bool(const e2e::Saved&, const json&)>& done) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const json tree = play(name + "-" + std::to_string(attempt), script, clock);
            if (done(e2e::readSaved(data_), tree)) return true;
            std::printf("playthrough: %s not done after attempt %d, once more from the saved game\n", name.c_str(),
                        attempt);
        }
        return false;
    }
    // The clock text of the morning plus minutes.
    static std::string at(int minutes) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "2027-03-10 %02d:%02d:00", 9 + minutes / 60, minutes % 60);
        return buf;
    }

    fs::path dir_, captures_;
    std::string data_;
    double wall_ = 0;
};

TEST_F(Playthrough, ANewOwnersFirstHoursAndARestart) {
    const auto started = std::chrono::steady_clock::now();

    // ---- Terms, registration, the guide: the yard with page 4, in one start.
    {
        const std::string script = "wait 1\n" + capture("01-boot-terms.png") + "dump " + dumpPath("terms") +
                                   "\ntap 205 195\nwait 0.5\n" + capture("02-guide-page.png") +
                                   "tap 284 249\nwait 0.3\ntap 284 249\nwait 0.3\ntap 284 249\nwait 0.3\n"
                                   "tap 160 312\ntype 小明\n" + capture("03-registration.png") + "dump " +
                                   dumpPath("form") + "\ntap 160 268\nwait 0.5\n" + capture("04-registering.png") +
                                   "wait 7.5\n" + capture("05-yard-guide.png");
        const json yard = play("registration", script, e2e::kMorning, 0);
        const json terms = loadDump(dumpPath("terms"));
        EXPECT_NE(findClass(terms, "IntroLayer"), nullptr);
        EXPECT_NE(findByTag(terms, 61), nullptr) << "the terms' agree button";
        EXPECT_NE(findByTag(loadDump(dumpPath("form")), 200), nullptr) << "the name box";
        ASSERT_NE(findClass(yard, "GameLayer"), nullptr) << "the yard after registration";
        EXPECT_NE(findByTag(yard, 15000), nullptr) << "the guide goes on in the yard";
        EXPECT_EQ(labelText(yard, 150), "2000");

        const e2e::Saved s = e2e::readSaved(data_);
        EXPECT_GT(s.ownerNo, 0);
        EXPECT_EQ(s.silver, 2000);
        EXPECT_EQ(s.gold, 0);
        for (const auto& t : e2e::kCatalogueTables) EXPECT_GT(s.rows.at(t), 0) << t;
        EXPECT_TRUE(s.visits.empty());
        ASSERT_GT(s.ownerNo, 0) << "registration failed; nothing further to play";
    }

    // ---- The basic catnip and the first cat.
    {
        const std::string script = e2e::buyBasicCatnip() + "wait 0.5\n" + capture("06-catnip-set.png") +
                                   "wait 3\n" + capture("07-silhouette.png") + e2e::kNextPage + e2e::kOpenDoor +
                                   "wait 3\n" + capture("08-arrival-card.png") + "tap 171 245\nwait 1\n" +
                                   e2e::kNextPage + "wait 1\n" + capture("09-first-cat.png");
        const json yard = play("first-cat", script, at(2));
        const e2e::Saved s = e2e::readSaved(data_);
        ASSERT_EQ(s.visits.size(), 1u) << "the first cat is recorded";
        EXPECT_EQ(s.visits[0].isAlive, 1);
        EXPECT_EQ(s.lastArrival, s.visits[0].arrival);
        ASSERT_GE(s.catnip.size(), 3u);
        EXPECT_EQ(s.catnip[2].at("isUse"), "1") << "the basic catnip is set out";
        EXPECT_EQ(s.catnip[2].at("charge"), "4") << "five charges bought, one used";
        EXPECT_EQ(s.silver, 1900);
        const json* yardNode = findByTag(yard, 10000);
        ASSERT_NE(yardNode, nullptr);
        EXPECT_NE(findByTag(*yardNode, 1), nullptr) << "the cat in slot 1";
        EXPECT_EQ(findByTag(yard, 111), nullptr) << "the card is closed";
        EXPECT_EQ(labelText(yard, 150), "1900");
    }

    // ---- The guide asks for a look at the cat, then food from the food shop.
    {
        const std::string script = e2e::statusSweep() + "wait 0.5\n" + e2e::kNextPage + "tap 32 96\nwait 1\n" +
                                   capture("10-food-shop.png") + "tap 100 349\nwait 0.5\n" +
                                   capture("11-food-confirm.png") + "tap 119 199\nwait 0.5\ntap 160 274\nwait 2\n" +
                                   capture("12-bowl.png");
        const bool bought = stage("food", script, at(4), [](const e2e::Saved& s, const json&) {
            return s.silver == 1890;
        });
        ASSERT_TRUE(bought) << "the dry food (10 silver) was not bought";
        const e2e::Saved s = e2e::readSaved(data_);
        ASSERT_EQ(s.bowls.size(), 1u);
        EXPECT_EQ(s.bowls[0].type, 1);
        EXPECT_FALSE(s.bowls[0].x == 0 && s.bowls[0].y == 0) << "the yard placed the new bowl";
    }

    // ---- The cat carried onto the bowl eats from it; the guide then sends
    // the owner through the shop choice to the item shop, whose first visit
    // gives a ball. One start: the guide's page on the first meal comes only
    // once, and the shops stay closed to a guide left on it.
    {
        const e2e::Saved before = e2e::readSaved(data_);
        const int bx = before.bowls.empty() ? 160 : before.bowls[0].x, by = before.bowls.empty() ? 284 : before.bowls[0].y;
        std::string script = e2e::carrySweep(bx, by + 15, 2);
        for (int i = 0; i < 8; ++i) script += "wait 1\n";
        script += capture("13-after-meal.png") + e2e::kNextPage + e2e::kNextPage + "tap 96 96\nwait 1\n" +
                  capture("14-shop-choice.png") + "tap 160 350\nwait 1\n" + capture("15-item-shop-gift.png") +
                  e2e::kNextPage + "wait 1\n" + e2e::kNextPage + capture("16-ball.png");
        const bool ate = stage("meal", script, at(6), [](const e2e::Saved& s, const json&) {
            return !s.visits.empty() && !s.visits[0].lastEat.empty();
        });
        ASSERT_TRUE(ate) << "the cat never ate";
        const e2e::Saved s = e2e::readSaved(data_);
        EXPECT_EQ(s.visits[0].food, "1") << "it ate the dry food";
        EXPECT_GE(s.visits[0].satisfaction, 5);
        EXPECT_TRUE(s.bowls.empty()) << "the bowl is used up";
        EXPECT_TRUE(s.isFirstEat);
        ASSERT_EQ(s.placedItems.size(), 1u) << "the item shop's gift";
        EXPECT_EQ(s.silver, 1890) << "the first item is a gift";
    }

    // ---- A stroke.
    {
        const std::string script = std::string(e2e::kNextPage) + e2e::kNextPage + e2e::strokeSweep() + "wait 1\n" +
                                   capture("17-stroked.png") + e2e::kNextPage + e2e::kNextPage;
        const bool stroked = stage("stroke", script, at(10), [](const e2e::Saved& s, const json&) {
            return !s.visits.empty() && !s.visits[0].strokeDate.empty();
        });
        EXPECT_TRUE(stroked) << "no completed stroke";
    }

    // ---- A play: the cat carried onto its ball.
    {
        const e2e::Saved before = e2e::readSaved(data_);
        const int ix = before.placedItems.empty() ? 160 : before.placedItems[0].x;
        const int iy = before.placedItems.empty() ? 284 : before.placedItems[0].y;
        std::string script = std::string(e2e::kNextPage) + e2e::carrySweep(ix, iy + 20, 1) + "tap 250 450\n";
        for (int i = 0; i < 9; ++i) script += "wait 1\n";
        script += capture("18-play.png") + e2e::kNextPage;
        const bool played = stage("play", script, at(12), [](const e2e::Saved& s, const json&) {
            return !s.visits.empty() && !s.visits[0].playDate.empty();
        });
        EXPECT_TRUE(played) << "no play with a gain";
    }

    // ---- The stay runs out on the game clock; the cat is let out and paid.
    {
        const e2e::Saved before = e2e::readSaved(data_);
        ASSERT_EQ(before.visits.size(), 1u);
        const e2e::Visit cat = before.visits[0];
        const e2e::Kind kind = before.kinds.at(cat.type);
        const int minutes = 12 + kind.lifeSpan * 60 + 5;
        const std::string script = std::string(e2e::kNextPage) + capture("19-waiting-at-door.png") + e2e::kNextPage +
                                   e2e::kOpenDoor + "wait 4.5\n" + capture("20-result-card.png") + "dump " +
                                   dumpPath("card") + "\ntap 160 240\nwait 3\n" + e2e::kNextPage + e2e::kNextPage;
        const json yard = play("departure", script, at(minutes));
        const e2e::Saved s = e2e::readSaved(data_);
        ASSERT_EQ(s.visits.size(), 1u);
        const e2e::Visit& gone = s.visits[0];
        EXPECT_EQ(gone.isAlive, 0) << "the visit is closed";
        EXPECT_FALSE(gone.shipment.empty());
        EXPECT_EQ(gone.percent, e2e::expectedPercent(gone, kind));
        const auto [silver, gold] = e2e::paymentOf(gone, kind);
        EXPECT_EQ(s.silver, before.silver + silver) << "paid " << silver << " at " << gone.percent << " %";
        EXPECT_EQ(s.gold, before.gold + gold);
        EXPECT_EQ(s.totalSatisfaction, gone.percent) << "the server's total after one departure";
        const json card = loadDump(dumpPath("card"));
        EXPECT_NE(findByTag(card, 111), nullptr) << "the result card";
        EXPECT_EQ(findByTag(yard, 111), nullptr) << "closed by its OK";
        EXPECT_EQ(labelText(yard, 150), std::to_string(s.silver));
        EXPECT_EQ(countClass(*findByTag(yard, 10000), "Cat"), 0);
        std::printf("playthrough: the first cat (kind %d) left at %d %%, paid %d silver, %d gold\n", cat.type,
                    gone.percent, silver, gold);
    }

    // ---- A second and a third cat: half an hour on the clock each time, the
    // arrival timer, the door, the card.
    const int later = 12 + 60 * 3;
    {
        std::string script;
        for (int i = 0; i < 2; ++i)
            script += std::string("clock +1800\nwait 36\n") + e2e::kNextPage + e2e::kOpenDoor + "wait 3\n" +
                      (i == 1 ? capture("21-third-card.png") : "") + "tap 171 245\nwait 1\n" + e2e::kNextPage +
                      e2e::kNextPage;
        script += capture("22-yard-with-cats.png");
        const bool arrived = stage("more-cats", script, at(later), [](const e2e::Saved& s, const json&) {
            return s.visits.size() >= 3;
        });
        EXPECT_TRUE(arrived) << "fewer than three cats came";
        const e2e::Saved s = e2e::readSaved(data_);
        EXPECT_GE(staying(s), 1);
        for (std::size_t i = 1; i < s.visits.size(); ++i) EXPECT_GT(s.visits[i].arrival, s.visits[i - 1].arrival);
        EXPECT_EQ(s.lastArrival, s.visits.back().arrival);
        ASSERT_GE(s.catnip.size(), 3u);
        EXPECT_EQ(std::atoi(s.catnip[2].at("charge").c_str()), 5 - static_cast<int>(s.visits.size()))
            << "one charge per arrival";
    }

    // ---- Quit and start again: everything as it was.
    {
        const e2e::Saved before = e2e::readSaved(data_);
        const json yard = play("restart", capture("23-restarted.png"), at(later + 70));
        const e2e::Saved s = e2e::readSaved(data_);
        EXPECT_EQ(s.ownerNo, before.ownerNo);
        EXPECT_EQ(s.silver, before.silver);
        EXPECT_EQ(s.gold, before.gold);
        EXPECT_EQ(s.stepNo, before.stepNo);
        ASSERT_EQ(s.visits.size(), before.visits.size());
        for (std::size_t i = 0; i < s.visits.size(); ++i) {
            EXPECT_EQ(s.visits[i].isAlive, before.visits[i].isAlive) << i;
            EXPECT_EQ(s.visits[i].satisfaction, before.visits[i].satisfaction) << i;
            EXPECT_EQ(s.visits[i].percent, before.visits[i].percent) << i;
        }
        EXPECT_EQ(s.placedItems.size(), before.placedItems.size());
        ASSERT_NE(findClass(yard, "GameLayer"), nullptr);
        const json* yardNode = findByTag(yard, 10000);
        ASSERT_NE(yardNode, nullptr);
        EXPECT_EQ(countClass(*yardNode, "Cat"), staying(s)) << "every staying cat is back in the yard";
        EXPECT_EQ(labelText(yard, 150), std::to_string(s.silver));
        EXPECT_EQ(labelText(yard, 151), std::to_string(s.gold));
    }

    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("playthrough: %.1f s wall in all, %.1f s of it in the game\n", total, wall_);
}

} // namespace
