// Both screens on the real game: the facility shop from the shop choice and
// the coin exchange from the coin panel, captured (kept in
// $QB_FACILITY_CAPTURES when set).
#include <gtest/gtest.h>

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

class FacilityScript : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
        data_ = (dir_ / "data").string();
        const char* keep = std::getenv("QB_FACILITY_CAPTURES");
        out_ = keep && *keep ? std::string(keep) : dir_.string();
        std::filesystem::create_directories(out_);
    }
    void TearDown() override {
        online::shutdown();
        MenuFixture::TearDown();
    }

    // A returning owner with 1000 silver, registered with the embedded server.
    void prepare() {
        std::filesystem::create_directories(data_);
        engine::FileUtils::getInstance().setWritablePath(data_ + "/");
        engine::UserDefault::getInstance().reload();
        engine::GameClock::instance().set(static_cast<double>(*playscript::parseLocalDateTime(kClock)));
        online::Settings settings = online::buildSettings();
        settings.gameServer = "embedded";
        ASSERT_TRUE(online::configure(settings));
        int ownerNo = 0;
        bool done = false;
        online::sendRegistration("店长", "facility-script", [&](const online::RegistrationResult& r) {
            ownerNo = r.outcome == online::Outcome::Ok ? r.ownerNo : 0;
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
        keys::set(keys::isPolicyOk, true);
        keys::set(keys::ownerNo, ownerNo);
        keys::set(keys::version, 5);
        keys::set(keys::silverCoin, 1000);
        keys::set(keys::step_no, 41);
        for (keys::BoolKey k : {keys::isFirstItem, keys::isFirstByte, keys::isCameraTutorial, keys::isFirstRain})
            keys::set(k, true);
        keys::flush();
        Util::closeDatabase();
    }
    std::string cap(const std::string& name) const { return "capture " + out_ + "/" + name + "\n"; }
    std::string dump(const std::string& name) const { return "dump " + out_ + "/" + name + "\n"; }
    nlohmann::json tree(const std::string& name) const { return loadDump(out_ + "/" + name); }
    // The text of the yard layer's own child with the tag (the clock, not
    // the notice's texts of the same tag).
    static std::string yardChildText(const nlohmann::json& t, int tag) {
        const nlohmann::json* found = nullptr;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
            if (found || !n.contains("children")) return;
            for (const auto& c : n["children"])
                if (c.value("tag", -1) == 10000) found = &n;
            if (!found)
                for (const auto& c : n["children"]) walk(c);
        };
        walk(t);
        if (!found) return "<no yard>";
        for (const auto& c : (*found)["children"])
            if (c.value("tag", -1) == tag && c.contains("text")) return c["text"];
        return "<none>";
    }

    std::string data_, out_;
};

TEST_F(FacilityScript, ShopAndExchangeOnTheRealGame) {
    prepare();
    const std::string script = "wait 5\n"
        "tap 96 96\nwait 0.3\n" + cap("0-choice.png") + "tap 160 278\nwait 0.5\n" + cap("1-facility.png") +
        dump("facility.json") + "tap 100 349\nwait 0.3\n" + cap("2-popup.png") + "quit\n";
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(findByTag(tree("facility.json"), 992), nullptr) << "the facility shop";
}

TEST_F(FacilityScript, ExchangeOnTheRealGame) {
    prepare();
    const std::string script = "wait 5\n"
        "tap 290 529\nwait 0.5\n" + cap("3-exchange.png") + dump("exchange.json") +
        "tap 160 193\nwait 0.3\n" + cap("4-question.png") + "quit\n";
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(findByTag(tree("exchange.json"), 987), nullptr) << "the exchange";
}

} // namespace
