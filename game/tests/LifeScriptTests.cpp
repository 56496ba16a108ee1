// Yard life played on the real game: a bowl is placed, the hungry cat is
// carried onto it and eats, is stroked to completion, and is given its
// favourite toy, whose play ends with a bubble. Captures at each step (kept
// in $QB_LIFE_CAPTURES when set); the first that shows the cat eating is
// kept as eating.png too (tests/make-screenshots.sh puts it in the docs).
//
// The real game's cats wander, rest, sleep and run by chance; the run uses a
// fixed seed and start time, so it repeats exactly and the sweeps below find
// the cat every time. QB_LIFE_SEED tries another seed (the sweeps then find
// the cat in most runs, not all).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "LifeFixture.h"
#include "ScriptHarness.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"
#include "online/Online.h"

namespace {

class LifeScript : public LifeFixture {
protected:
    void SetUp() override {
        LifeFixture::SetUp();
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
    }

    // A returning owner with the real catalogue, every lesson behind them,
    // one cat of kind 1 (eats anything, likes strokes, its favourite toy is
    // item 1), a new bowl waiting to be placed and two balls near the back.
    bool prepare(const std::string& data) {
        std::filesystem::create_directories(data);
        engine::FileUtils::getInstance().setWritablePath(data + "/");
        engine::UserDefault::getInstance().reload();
        online::Settings settings = online::buildSettings();
        settings.gameServer = "embedded";
        if (!online::configure(settings)) return false;
        int ownerNo = 0;
        bool done = false;
        online::sendRegistration("店长", "life-script-test", [&](const online::RegistrationResult& r) {
            ownerNo = r.outcome == online::Outcome::Ok ? r.ownerNo : 0;
            done = true;
        });
        // Waits for the loopback reply (milliseconds), not for a time rule.
        for (int i = 0; i < 10000 && !done; ++i) {
            engine::HttpClient::getInstance().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        online::shutdown();
        if (ownerNo <= 0) return false;

        Util::resetKindAndItemTables();
        for (auto which : {catalogue::Catalogue::CatKinds, catalogue::Catalogue::Catnip, catalogue::Catalogue::Food,
                           catalogue::Catalogue::Item, catalogue::Catalogue::Facility}) {
            std::ifstream in(sourceResources() + "/" + catalogue::info(which).fileName, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            Util::importCatalogueText(which, text.str());
        }
        keys::set(keys::isPolicyOk, true);
        keys::set(keys::ownerNo, ownerNo);
        keys::set(keys::version, 5);
        keys::set(keys::silverCoin, 500);
        keys::set(keys::step_no, 30);
        for (auto k : {keys::isFirstEat, keys::isFirstPlay, keys::isFirstStroke, keys::isFirstStrokeSuccess,
                       keys::isFirstTouch, keys::isFirstItem, keys::isFirstDepartureWaiting, keys::isFirstPlayHateCat})
            keys::set(k, true);
        auto& clock = engine::GameClock::instance();
        clock.advance(-600);
        Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
        clock.advance(600);
        Util::addBowl(1, 0, 0);  // bought, not placed yet
        keys::set(keys::isNewFood, true);
        Util::addPlacedItem(1, 150, 350);
        Util::addPlacedItem(1, 200, 350);
        keys::flush();
        Util::closeDatabase();
        return true;
    }
};

// Wherever the cat stands, one of the presses of this sweep lifts it and
// carries it so that it is put down 25 to one side of and 22 below (tx, ty).
// Presses on the two balls are left out (they would carry a ball instead);
// a capture every sixteen presses.
std::string sweep(int tx, int ty, int passes, const std::string& capturePrefix) {
    std::string s;
    int n = 0;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 150; y <= 360; y += 30)
            for (int x = 50; x <= 290; x += 30) {
                if (y == 360 && x >= 130 && x <= 220) continue;
                const std::string at = std::to_string(x) + " " + std::to_string(y);
                const std::string to = std::to_string(tx) + " " + std::to_string(ty);
                s += "press " + at + "\nmove " + std::to_string(x) + " " + std::to_string(y + 10) + "\nmove " + to +
                     "\nrelease " + to + "\n";
                if (++n % 16 == 0)
                    s += "capture " + capturePrefix + std::to_string(n / 16) + ".png\ndump " + capturePrefix +
                         std::to_string(n / 16) + ".json\n";
            }
    return s;
}

std::string strokeSweep(const std::string& capturePrefix) {
    // Nearest first to where the meal left the cat (the rub starts 25 left of it).
    std::vector<std::pair<int, int>> points;
    for (int y = 150; y <= 360; y += 30)
        for (int x = 50; x <= 260; x += 30)
            if (!(y == 360 && x >= 100 && x <= 230)) points.emplace_back(x, y);
    std::stable_sort(points.begin(), points.end(), [](auto a, auto b) {
        auto d = [](std::pair<int, int> p) { return (p.first - 135) * (p.first - 135) + (p.second - 277) * (p.second - 277); };
        return d(a) < d(b);
    });
    std::string s;
    int n = 0;
    auto at = [](int px, int py) { return std::to_string(px) + " " + std::to_string(py) + "\n"; };
    for (auto [x, y] : points) {
        s += "press " + at(x, y) + "move " + at(x + 25, y) + "release " + at(x + 25, y) + "press " + at(x + 50, y) +
             "move " + at(x + 25, y) + "wait 0.4\nrelease " + at(x + 25, y);
        if (++n % 4 == 0) s += "capture " + capturePrefix + std::to_string(n / 4) + ".png\n";
    }
    return s;
}

TEST_F(LifeScript, ABowlAStrokeAndAPlay) {
    const std::string data = (dir_ / "data").string();
    ASSERT_TRUE(prepare(data));
    const char* keep = std::getenv("QB_LIFE_CAPTURES");
    const std::string out = keep && *keep ? std::string(keep) : dir_.string();
    std::filesystem::create_directories(out);
    auto cap = [&](const std::string& name) { return "capture " + out + "/" + name + "\n"; };
    std::string script = "wait 5\n" + cap("1-bowl-placed.png");
    // The bowl waits in the middle: carry the cat onto it (two passes, in
    // case it ran across the sweep), then watch the meal end.
    script += sweep(160, 299, 2, out + "/2-meal-");
    for (int i = 1; i <= 8; ++i)
        script += "wait 1\n" + cap("3-after-meal-" + std::to_string(i) + ".png") + "dump " + out + "/3-after-meal-" +
                  std::to_string(i) + ".json\n";
    // Stroke it wherever it walked to: a sideways rub at each point starts a
    // stroke when the cat is there and makes it jump under the finger (25 to
    // the right); a second rub on it (back to the left), held still, gets its
    // frames counted.
    script += strokeSweep(out + "/4-stroke-") + "wait 3\n";
    // Give it its favourite toy: carry it onto one of the two balls.
    script += sweep(160, 380, 2, out + "/6-to-the-ball-");
    script += "tap 250 450\n";  // closes a status popup a press on the playing cat may have opened
    for (int i = 1; i <= 9; ++i)
        script += "wait 1\n" + cap("7-play-" + std::to_string(i) + ".png") + "dump " + out + "/play-" +
                  std::to_string(i) + ".json\n";
    script += "quit\n";
    // The game runs on the test's clock, so the cat's stay of ten minutes holds.
    const char* seed = std::getenv("QB_LIFE_SEED");
    const ScriptRun run = runGameScript(data, script, "--clock \"" + Util::nowText() + "\" --seed " + (seed && *seed ? seed : "1"));
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The meal seen on screen: the first capture of it whose cat shows an
    // eating frame is kept as "eating.png" (the docs picture of the meal).
    std::string meal;
    for (const char* prefix : {"2-meal-", "3-after-meal-"})
        for (int i = 1; i <= 16 && meal.empty(); ++i) {
            const std::string name = out + "/" + prefix + std::to_string(i);
            if (!std::filesystem::exists(name + ".json")) continue;
            const nlohmann::json tree = loadDump(name + ".json");
            if (findByPicture(tree, "cat001_05.png") || findByPicture(tree, "cat001_06.png")) meal = name;
        }
    ASSERT_FALSE(meal.empty()) << "no capture shows the cat eating";
    std::filesystem::copy_file(meal + ".png", out + "/eating.png", std::filesystem::copy_options::overwrite_existing);

    engine::FileUtils::getInstance().setWritablePath(data + "/");
    engine::UserDefault::getInstance().reload();
    const Util::Rows cats = Util::catRecords(true);
    ASSERT_EQ(cats.size(), 1u);
    EXPECT_EQ(cats[0][7], "1") << "it ate the bowl of food 1";
    EXPECT_FALSE(cats[0][4].empty());
    EXPECT_FALSE(cats[0][10].empty()) << "a completed stroke";
    EXPECT_FALSE(cats[0][11].empty()) << "a play with a gain";
    EXPECT_GE(std::atoi(cats[0][9].c_str()), 5 + 10 + 5);
    EXPECT_TRUE(Util::placedBowls().empty()) << "the bowl is used up";
    Util::closeDatabase();
}

} // namespace
