// The catalogue on the real game: a returning owner who has hosted the four
// cats of page 1, the first event cat and holds the first limited item opens
// it from the menu bar. The page bonus comes up and pays, then the views are
// cycled and the cat and item popups opened. Captures at each step (kept in
// $QB_MENU_CAPTURES when set).
#include <gtest/gtest.h>

#include <cstdint>

#include <cstdlib>

#include "MenuFixture.h"
#include "Online.h"
#include "PlayScript.h"
#include "ScriptHarness.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"

namespace {

constexpr const char* kClock = "2027-02-10 12:00:00";

class ListScript : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
        data_ = (dir_ / "data").string();
        const char* keep = std::getenv("QB_MENU_CAPTURES");
        out_ = keep && *keep ? std::string(keep) : dir_.string();
        std::filesystem::create_directories(out_);
    }
    void TearDown() override {
        online::shutdown();
        MenuFixture::TearDown();
    }
    void prepare() {
        std::filesystem::create_directories(data_);
        engine::FileUtils::getInstance().setWritablePath(data_ + "/");
        engine::UserDefault::getInstance().reload();
        engine::GameClock::instance().set(static_cast<double>(*playscript::parseLocalDateTime(kClock)) - 7200);
        online::Settings settings = online::buildSettings();
        settings.gameServer = "embedded";
        ASSERT_TRUE(online::configure(settings));
        std::int64_t ownerNo = 0;
        std::string secret;
        bool done = false;
        online::sendRegistration("店长", "list-script", [&](const online::RegistrationResult& r) {
            ownerNo = r.outcome == online::Outcome::Ok ? r.ownerNo : 0;
            secret = r.secret;
            done = true;
        });
        // Waits for the loopback reply (a few milliseconds), not for a time rule.
        for (int i = 0; i < 10000 && !done; ++i) {
            engine::HttpClient::getInstance().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        online::shutdown();
        ASSERT_GT(ownerNo, 0);
        Util::init_app();
        importCatalogue();
        for (int kind : {1, 2, 3, 4, 501}) {
            Util::regData(Util::nowDateStr(), kind, 0, 1, 0);
            int no = 0;
            for (const auto& r : Util::getAllCatData(true)) no = std::max(no, std::atoi(r[0].c_str()));
            Util::catBye2(no, 120);
        }
        Util::regItemPosiData(501, 0, 0);
        Util::updateItemPosiData(Util::getNewItemPosiData()[0], 0, 0, 0);
        keys::set(keys::isPolicyOk, true);
        keys::set(keys::ownerNo, ownerNo);
        keys::set(keys::ownerSecret, secret);
        keys::set(keys::version, 5);
        keys::set(keys::silverCoin, 1000);
        keys::set(keys::goldCoin, 50);
        keys::set(keys::step_no, 41);
        for (keys::BoolKey k : {keys::isFirstItem, keys::isFirstBye2Waiting, keys::isFirstBye2Success,
                                keys::isFirstBye2Failed, keys::isSecondBye2Failed, keys::isCameraTutorial,
                                keys::isFirstEat, keys::isFirstPlay, keys::isFirstMofu2, keys::isFirstRain,
                                keys::isFirstList})
            keys::set(k, true);
        keys::flush();
        Util::closeDatabase();
    }
    std::string cap(const std::string& name) const { return "capture " + out_ + "/" + name + "\n"; }
    std::string dump(const std::string& name) const { return "dump " + out_ + "/" + name + "\n"; }
    nlohmann::json tree(const std::string& name) const { return loadDump(out_ + "/" + name); }
    // Centre of the node with the tag in the dump.
    static std::string at(const nlohmann::json& t, int tag) {
        const nlohmann::json* n = findByTag(t, tag);
        if (!n || !n->contains("worldBox")) return "0 0";
        const auto& b = (*n)["worldBox"];
        return centre(b);
    }
    // worldBox is [x, y, width, height].
    static std::string centre(const nlohmann::json& b) {
        return std::to_string(b[0].get<double>() + b[2].get<double>() / 2) + " " +
               std::to_string(b[1].get<double>() + b[3].get<double>() / 2);
    }
    std::string data_, out_;
};

TEST_F(ListScript, BonusViewsAndPopups) {
    prepare();
    const std::string args = std::string("--seed 7 --clock \"") + kClock + "\"";
    ScriptRun run = runGameScript(data_, "wait 5\n" + dump("yard.json") + "quit\n", args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string menuButton = at(tree("yard.json"), GameLayer::kMenuCatalogue);
    ASSERT_NE(menuButton, "0 0") << run.output;

    run = runGameScript(data_, "wait 5\ntap " + menuButton + "\nwait 1\n" + cap("list-1-bonus.png") +
                                   dump("bonus.json") + "quit\n",
                        args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto bonus = tree("bonus.json");
    const nlohmann::json* list = findByTag(bonus, 999);
    ASSERT_NE(list, nullptr) << run.output;
    ASSERT_NE(findByPicture(*list, "complete01.png"), nullptr);
    const nlohmann::json* okButton = findByPicture(*list, "buttonA_03.png");
    ASSERT_NE(okButton, nullptr);
    const std::string okAt = centre((*okButton)["worldBox"]);
    run = runGameScript(data_,
                        "wait 5\ntap " + menuButton + "\nwait 1\ntap " + okAt + "\nwait 0.5\n" + cap("list-2-page1.png") +
                            dump("page1.json") + "quit\n",
                        args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto page1 = tree("page1.json");
    const std::string tile1 = at(page1, 1 + 500), tab = at(page1, 2050);
    run = runGameScript(data_,
                        "wait 5\ntap " + menuButton + "\nwait 1\ntap " + tile1 + "\nwait 0.5\n" +
                            cap("list-3-cat-popup.png") + "tap 248 384\nwait 0.3\ntap " + tab +
                            "\nwait 1\n" + cap("list-4-event.png") + "tap " + tab + "\nwait 1\n" +
                            cap("list-5-limited.png") + dump("limited.json") + "quit\n",
                        args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto limited = tree("limited.json");
    const std::string item = at(limited, 501 + 500);
    run = runGameScript(data_,
                        "wait 5\ntap " + menuButton + "\nwait 1\ntap " + tab + "\nwait 1\ntap " + tab + "\nwait 1\ntap " +
                            item + "\nwait 0.5\n" + cap("list-6-item-popup.png") + dump("item.json") + "quit\n",
                        args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto itemPopup = tree("item.json");
    EXPECT_NE(findByTag(itemPopup, 30020), nullptr) << "the share buttons";
}

} // namespace
