// Both screens on the real game: the facility shop from the shop choice and
// the coin exchange from the coin panel, captured (kept in
// $QB_FACILITY_CAPTURES when set).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "OwnerScriptFixture.h"
#include "ScriptHarness.h"
#include "app/PlayScript.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"
#include "online/Online.h"

namespace {

// Given both to the fixture and to the launched game's --clock option, so the two sides share one
// time. The tests put it in quotes there because the value contains a space.
constexpr const char* kClock = "2027-01-04 12:00:00";

class FacilityScript : public OwnerScriptFixture {
protected:
    FacilityScript() : OwnerScriptFixture("QB_FACILITY_CAPTURES", "facility-script", kClock) {}
};

TEST_F(FacilityScript, ShopAndExchangeOnTheRealGame) {
    prepare(shopperKeys);
    // One command stands on each line, and quit comes last so that the run ends by itself. The
    // tree is dumped before the tap that opens the popup, so it holds the shop alone.
    const std::string script = "wait 5\n"
        "tap 96 96\nwait 0.3\n" + cap("0-choice.png") + "tap 160 278\nwait 0.5\n" + cap("1-facility.png") +
        dump("facility.json") + "tap 100 349\nwait 0.3\n" + cap("2-popup.png") + "quit\n";
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    // Checked first, because the tree read below is written by this run.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(findByTag(tree("facility.json"), 992), nullptr) << "the facility shop";
}

TEST_F(FacilityScript, ExchangeOnTheRealGame) {
    prepare(shopperKeys);
    const std::string script = "wait 5\n"
        "tap 290 529\nwait 0.5\n" + cap("3-exchange.png") + dump("exchange.json") +
        "tap 160 193\nwait 0.3\n" + cap("4-question.png") + "quit\n";
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // 987 is looked for in a tree dumped before the question is opened.
    EXPECT_NE(findByTag(tree("exchange.json"), 987), nullptr) << "the exchange";
}

} // namespace
