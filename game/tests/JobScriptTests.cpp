// A part-time job played on the real game: the owner opens the job list from
// the shop choice, books the first job for three hours with the slider, and
// the yard shows the absence notice and its clock; the game restarts while
// the job runs and again after its end, which settles the pay.
// A job that ends while the yard is open, and a clock that goes back a day
// under a running job and a future arrival stamp.
// Captures at each step (kept in $QB_BYTE_CAPTURES when set).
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

constexpr const char* kClock = "2027-01-04 12:00:00";

class JobScript : public OwnerScriptFixture {
protected:
    JobScript() : OwnerScriptFixture("QB_BYTE_CAPTURES", "byte-script", kClock) {}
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
    // A job of one hour booked at the run's start.
    static void bookOneHour() {
        shopperKeys();
        Util::updateJob(1, 1);
    }
};

TEST_F(JobScript, BookWithTheSliderBeAwayThenSettleAfterARestart) {
    prepare(shopperKeys);
    const std::string script =
        "wait 5\n"
        // The shop choice, the jobs (third button), the first job.
        "tap 96 96\nwait 0.3\ntap 160 218\nwait 0.5\n" + cap("1-job-list.png") + dump("list.json") +
        "tap 100 349\nwait 0.3\n" + cap("2-request.png") +
        // The knob from 4 hours down to 3, then yes.
        "drag 160 247 130 247 0.3\nwait 0.2\n" + cap("3-slider.png") + dump("slider.json") +
        "tap 111 182\nwait 0.5\n" + cap("4-away.png") + dump("away.json") +
        // An hour and five minutes later the clock has caught up.
        "clock +3900\nwait 11\n" + cap("5-clock.png") + dump("clock.json") +
        // Away long enough to start over: the notice is rebuilt from the record.
        "background 400\nwait 6\n" + cap("6-restarted.png") + dump("restarted.json") +
        // Past the booked end: the next start settles the job.
        "clock +7200\nbackground 400\nwait 6\n" + cap("7-end.png") + dump("end.json") +
        "tap 160 182\nwait 0.5\n" + cap("8-closed.png") + dump("closed.json") + "quit\n";
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto list = tree("list.json");
    ASSERT_TRUE(list.is_object()) << run.output;
    const nlohmann::json* screen = findByTag(list, 991);
    ASSERT_NE(screen, nullptr) << "the job list";
    for (int i = 1; i <= 4; ++i) EXPECT_NE(findByTag(*screen, 600 + i), nullptr) << i;

    const auto slider = tree("slider.json");
    const nlohmann::json* request = findByTag(slider, 991);
    ASSERT_NE(request, nullptr);
    const nlohmann::json* knob = findByTag(*request, 100);
    ASSERT_NE(knob, nullptr);
    EXPECT_NEAR((*knob)["position"][0].get<double>(), 130, 0.5);
    const nlohmann::json* total = findByTag(*request, 120);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ((*total)["text"], "60枚") << "3 hours at 20";

    const auto away = tree("away.json");
    EXPECT_EQ(findByTag(away, 991), nullptr) << "booking closed the screen";
    EXPECT_NE(findByTag(away, 990), nullptr) << "the absence notice";
    EXPECT_EQ(yardChildText(away, 2099), "00:00");
    EXPECT_EQ(yardChildText(tree("clock.json"), 2099), "01:05");
    const auto restarted = tree("restarted.json");
    EXPECT_NE(findByTag(restarted, 990), nullptr);
    EXPECT_EQ(yardChildText(restarted, 2099), "01:11");

    const auto end = tree("end.json");
    EXPECT_EQ(findByTag(end, 990), nullptr) << "no notice after the end";
    const nlohmann::json* settled = findByTag(end, 991);
    ASSERT_NE(settled, nullptr) << "the job-end popup";
    const nlohmann::json* pay = findByTag(*settled, 120);
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ((*pay)["text"], "60枚");
    EXPECT_EQ(findByTag(tree("closed.json"), 991), nullptr);

    engine::FileUtils::getInstance().setWritablePath(data_ + "/");
    engine::UserDefault::getInstance().reload();
    EXPECT_EQ(keys::get(keys::silverCoin), 940);
    EXPECT_EQ(Util::catalogueJobs()[0][7], "0");
    Util::closeDatabase();
}

TEST_F(JobScript, AJobEndingWhileTheYardIsOpenIsSettledThere) {
    prepare(bookOneHour);
    const std::string script = "wait 5\n" + cap("j1-away.png") +
                               "clock +3540\nwait 11\n" + cap("j2-clock.png") + dump("j-clock.json") +
                               "clock +120\nwait 11\n" + cap("j3-end.png") + dump("j-end.json") +
                               "tap 160 182\nwait 0.5\n" + cap("j4-free.png") + dump("j-free.json") + "quit\n";
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    EXPECT_EQ(yardChildText(tree("j-clock.json"), 2099), "00:59");
    const auto end = tree("j-end.json");
    const nlohmann::json* settled = findByTag(end, 991);
    ASSERT_NE(settled, nullptr) << "the job-end popup, with the yard open";
    const nlohmann::json* pay = findByTag(*settled, 120);
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ((*pay)["text"], "20枚");
    const auto free = tree("j-free.json");
    EXPECT_EQ(findByTag(free, 990), nullptr) << "the notice is gone";
    EXPECT_EQ(findByTag(free, 991), nullptr);

    engine::FileUtils::getInstance().setWritablePath(data_ + "/");
    engine::UserDefault::getInstance().reload();
    EXPECT_EQ(keys::get(keys::silverCoin), 980);
    EXPECT_EQ(Util::catalogueJobs()[0][7], "0");
    Util::closeDatabase();
}

TEST_F(JobScript, AfterTheClockWentBackADayTheJobAndTheDoorCountFromNow) {
    prepare([] {
        bookOneHour();
        // The last cat came "tomorrow"; the basic catnip is set out.
        keys::set(keys::lastArrival, Util::futureText(86400 - 3600));
        for (const auto& row : Util::catalogueCatnips()) {
            const int n = std::atoi(row[0].c_str());
            Util::updateCatnip(n, n == 1 ? 9 : std::atoi(row[7].c_str()), n == 1);
        }
    });
    const std::string dayBefore = "2027-01-03 12:00:00";
    const std::string script = "wait 5\n" + cap("c1-day-before.png") + dump("c-day-before.json") +
                               "clock +3660\nwait 11\n" + cap("c2-job-end.png") + dump("c-job-end.json") +
                               "tap 160 182\nwait 36\n" + cap("c3-at-door.png") +
                               "drag 170 470 135 470 0.4\nwait 3\n" + cap("c4-came-in.png") + dump("c-came-in.json") +
                               "quit\n";
    const ScriptRun run = runGameScript(data_, script, "--seed 7 --clock \"" + dayBefore + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto before = tree("c-day-before.json");
    ASSERT_NE(findByTag(before, 990), nullptr) << "the job still runs";
    EXPECT_EQ(yardChildText(before, 2099), "00:00");
    const auto ended = tree("c-job-end.json");
    const nlohmann::json* settled = findByTag(ended, 991);
    ASSERT_NE(settled, nullptr) << "it ends an hour after the clock went back, not a day later";
    const nlohmann::json* pay = findByTag(*settled, 120);
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ((*pay)["text"], "20枚");
    const auto cameIn = tree("c-came-in.json");
    EXPECT_NE(findByTag(cameIn, 111), nullptr) << "the arrival card";

    engine::FileUtils::getInstance().setWritablePath(data_ + "/");
    engine::UserDefault::getInstance().reload();
    EXPECT_EQ(Util::catRecords(true).size(), 1u) << "the cat at the door came in";
    Util::closeDatabase();
}

} // namespace
