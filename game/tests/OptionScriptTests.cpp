// The options screens played on the real game: a returning owner opens the
// options, the help and one of its topics, the settings screen (a new owner
// name, the sound switched off), the ranking choice, both owner rankings and
// the ranking of one kind, served by the game's own server. Captures at each step (kept in $QB_MENU_CAPTURES when set).
#include <gtest/gtest.h>

#include <cstdint>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "MenuFixture.h"
#include "Online.h"
#include "PlayScript.h"
#include "ScriptHarness.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"

namespace {

constexpr const char* kClock = "2027-01-04 12:00:00";

class OptionScript : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
        data_ = (dir_ / "data").string();
        const char* keep = std::getenv("QB_MENU_CAPTURES");
        out_ = keep && *keep ? std::string(keep) : dir_.string();
        std::filesystem::create_directories(out_);
        Util::closeDatabase();
    }
    void TearDown() override {
        online::shutdown();
        MenuFixture::TearDown();
    }
    // A returning owner registered with the embedded server kept in the data directory.
    void prepare() {
        std::filesystem::create_directories(data_);
        engine::FileUtils::getInstance().setWritablePath(data_ + "/");
        engine::UserDefault::getInstance().reload();
        engine::GameClock::instance().set(static_cast<double>(*playscript::parseLocalDateTime(kClock)));
        online::Settings settings = online::buildSettings();
        settings.gameServer = "embedded";
        ASSERT_TRUE(online::configure(settings));
        std::int64_t ownerNo = 0;
        std::string secret;
        bool done = false;
        online::sendRegistration("店长", "option-script", [&](const online::RegistrationResult& r) {
            ownerNo = r.outcome == online::Outcome::Ok ? r.ownerNo : 0;
            secret = r.secret;
            done = true;
        });
        // Waits for the loopback reply (a few milliseconds), not for a time rule.
        for (int i = 0; i < 10000 && !done; ++i) {
            engine::HttpClient::getInstance().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GT(ownerNo, 0);
        // One visit of kind 1 that left satisfied, reported and recorded, so
        // the rankings have a row of this owner.
        Util::init_app();
        importCatalogue();
        Util::regData(Util::nowDateStr(), 1, 0, 1, 24);
        int no = 0;
        for (const auto& row : Util::getAllCatData(true)) no = std::max(no, std::atoi(row[0].c_str()));
        Util::catBye2(no, 120);
        done = false;
        online::sendDeparture({no, Util::nowDateStr(), 1, 100, 0, 120}, {ownerNo, secret},
                              [&](const online::DepartureResult&) { done = true; });
        for (int i = 0; i < 10000 && !done; ++i) {
            engine::HttpClient::getInstance().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        online::shutdown();
        keys::set(keys::isPolicyOk, true);
        keys::set(keys::ownerNo, ownerNo);
        keys::set(keys::ownerSecret, secret);
        keys::set(keys::owner, "店长");
        keys::set(keys::version, 5);
        keys::set(keys::step_no, 41);
        keys::set(keys::isSound, true);
        keys::set(keys::isPush, true);
        for (keys::BoolKey k : {keys::isFirstBye2Waiting, keys::isCameraTutorial, keys::isFirstRain}) keys::set(k, true);
        keys::flush();
        Util::closeDatabase();
    }
    std::string cap(const std::string& name) const { return "capture " + out_ + "/" + name + "\n"; }
    std::string dump(const std::string& name) const { return "dump " + out_ + "/" + name + "\n"; }
    nlohmann::json tree(const std::string& name) const { return loadDump(out_ + "/" + name); }

    std::string data_, out_;
};

TEST_F(OptionScript, OptionsHelpSettingsAndRanking) {
    prepare();
    const std::string script = "wait 5\ntap 288 96\nwait 0.5\n" + cap("o1-options.png") + dump("options.json") +
        "tap 160 406\nwait 0.5\n" + cap("o2-help.png") + dump("help.json") +
        "tap 160 392\nwait 0.5\n" + cap("o3-help-topic.png") + dump("topic.json") + "tap 250 402\nwait 0.3\n" +
        "tap 255 459\nwait 0.3\n" +
        "tap 160 298\nwait 0.5\n" + cap("o4-settings.png") +
        "tap 120 380\ntype 小花\nwait 0.2\ntap 160 342\nwait 1\n" + cap("o4b-name-sent.png") + "wait 3\n" +
        cap("o4c-name-changed.png") +
        "tap 190 257\nwait 0.3\n" + cap("o5-sound-off.png") + dump("settings.json") + "tap 255 459\nwait 0.3\n" +
        "tap 160 370\nwait 0.5\n" + cap("o6-ranking-choice.png") + dump("choice.json") +
        "tap 160 340\nwait 3\n" + cap("o7-ranking.png") + dump("ranking.json") +
        "tap 255 459\nwait 0.3\ntap 160 228\nwait 3\n" + cap("o8-ranking-cats.png") +
        "tap 255 459\nwait 0.3\ntap 160 284\nwait 0.5\n" + cap("o9-kinds.png") + "tap 250 389\nwait 3\n" +
        cap("o10-kind-ranking.png") + dump("kind.json") + "quit\n";
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto options = tree("options.json");
    ASSERT_TRUE(options.is_object()) << run.output;
    EXPECT_NE(findByTag(options, 2050), nullptr);
    const auto help = tree("help.json");
    const nlohmann::json* first = findByPicture(help, "playinfo01.png");
    ASSERT_NE(first, nullptr) << "the first help topic";
    EXPECT_EQ(findByPicture(help, "playinfo06.png"), nullptr) << "five topics a page";
    const auto topic = tree("topic.json");
    EXPECT_NE(findByTag(topic, 2100), nullptr) << "the topic popup";
    const auto settings = tree("settings.json");
    EXPECT_NE(findByPicture(settings, "sound02.png"), nullptr) << "the sound switch shows off";
    const auto ranking = tree("ranking.json");
    const nlohmann::json* label = findByTag(ranking, 200);
    ASSERT_NE(label, nullptr) << "the page label after the reply";
    EXPECT_EQ(findByTag(ranking, 900), nullptr) << "the loading popup closed";
    engine::FileUtils::getInstance().setWritablePath(data_ + "/");
    engine::UserDefault::getInstance().reload();
    EXPECT_EQ(keys::get(keys::owner), "小花") << "the name typed on the settings screen";
    const auto kind = tree("kind.json");
    EXPECT_NE(findByTag(kind, 2101), nullptr) << "the ranking of kind 1";
}

} // namespace
