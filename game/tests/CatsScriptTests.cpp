// The first cat arrives, played on the real game: a returning owner opens the
// yard, buys the basic catnip in the catnip shop, waits for the silhouette,
// slides the door open and closes the arrival card. Captures at each step
// (kept in $QB_CATS_CAPTURES when set) and a dump of the yard at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "CatsFixture.h"
#include "ScriptHarness.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"
#include "online/Online.h"

namespace {

class CatsScript : public CatsFixture {
protected:
    void SetUp() override {
        CatsFixture::SetUp();
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
    }

    // A returning owner's data directory: the owner registered with the
    // embedded server kept in that directory, the terms accepted, the real
    // catalogue imported, some silver.
    int prepareReturningOwner(const std::string& data) {
        std::filesystem::create_directories(data);
        engine::FileUtils::getInstance().setWritablePath(data + "/");
        engine::UserDefault::getInstance().reload();
        online::Settings settings = online::buildSettings();
        settings.gameServer = "embedded";
        if (!online::configure(settings)) return 0;
        int ownerNo = 0;
        bool done = false;
        online::sendRegistration("店长", "cats-script-test", [&](const online::RegistrationResult& r) {
            ownerNo = r.outcome == online::Outcome::Ok ? r.ownerNo : 0;
            done = true;
        });
        // Waits for the loopback reply (a few milliseconds), not for a time rule.
        for (int i = 0; i < 10000 && !done; ++i) {
            engine::HttpClient::getInstance().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        online::shutdown();
        if (ownerNo <= 0) return 0;

        Util::resetKindAndItemTables();
        importCatalogue();
        keys::set(keys::isPolicyOk, true);
        keys::set(keys::ownerNo, ownerNo);
        keys::set(keys::version, 5);
        keys::set(keys::silverCoin, 500);
        keys::set(keys::step_no, 30);  // past the lessons: no tutorial pages in the way
        keys::set(keys::isFirstCatnip, true);
        keys::flush();
        Util::closeDatabase();
        return ownerNo;
    }
};

TEST_F(CatsScript, TheFirstCatArrivesThroughTheCatnipShopAndTheDoor) {
    const std::string data = (dir_ / "data").string();
    ASSERT_GT(prepareReturningOwner(data), 0);
    const char* keep = std::getenv("QB_CATS_CAPTURES");
    const std::string out = keep && *keep ? std::string(keep) : dir_.string();
    std::filesystem::create_directories(out);
    auto cap = [&](const char* name) { return "capture " + out + "/" + name + "\n"; };
    const std::string dump = out + "/first-cat.json";

    const std::string script =
        "wait 6\n" + cap("1-yard.png") +
        // The catnip object at the top left opens the catnip shop.
        "tap 52 541\nwait 0.5\n" + cap("2-shop.png") +
        // The basic catnip (bottom left cell), then its buy button.
        "tap 100 219\nwait 0.5\n" + cap("3-confirm.png") + "tap 119 199\nwait 0.5\n" + cap("4-bought.png") +
        // OK closes the notice and the shop; 3 s later a cat is chosen.
        "tap 160 274\nwait 3.5\n" + cap("5-silhouette.png") +
        // The first cat's lesson page: its arrow button lets the player go on.
        "tap 285 250\nwait 0.5\n" + cap("5b-lesson-closed.png") +
        // Slide the door open; the cat jumps in and its card appears.
        "drag 170 470 135 470 0.4\nwait 1.0\n" + cap("6-jump.png") + "wait 2.0\n" + cap("7-card.png") +
        // The card's OK button puts the cat in its slot.
        "tap 171 245\nwait 1\n" + cap("8-first-cat-lesson.png") +
        // The lesson page on the first cat; then the yard with the cat in it.
        "tap 285 250\nwait 1\n" + cap("9-in-the-yard.png") + "dump " + dump + "\nquit\n";
    const ScriptRun run = runGameScript(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const nlohmann::json tree = loadDump(dump);
    ASSERT_TRUE(tree.is_object()) << run.output;
    const nlohmann::json* yard = findByTag(tree, 10000);
    ASSERT_NE(yard, nullptr) << "the yard is shown";
    const nlohmann::json* first = findByTag(*yard, 1);
    ASSERT_NE(first, nullptr) << "the cat in slot 1";
    EXPECT_EQ((*first)["class"], "Cat");
    EXPECT_EQ((*first)["visible"], true);
    EXPECT_EQ(findByTag(tree, 111), nullptr) << "the card is closed";
    EXPECT_EQ(findByTag(*yard, 20), nullptr) << "no newcomer left without a slot";

    // What the game stored: one cat of kind 1, the basic catnip charged once, 100 silver paid.
    engine::FileUtils::getInstance().setWritablePath(data + "/");
    engine::UserDefault::getInstance().reload();
    const Util::Rows cats = Util::catRecords(true);
    ASSERT_EQ(cats.size(), 1u);
    EXPECT_EQ(cats[0][5], "1");
    const Util::Rows catnip = Util::catalogueCatnips();
    ASSERT_GE(catnip.size(), 3u);
    EXPECT_EQ(catnip[2][7], "4");
    EXPECT_EQ(catnip[2][8], "1");
    EXPECT_EQ(keys::get(keys::silverCoin), 400);
    EXPECT_EQ(keys::get(keys::lastArrival), cats[0][2]);
    Util::closeDatabase();
}

} // namespace
