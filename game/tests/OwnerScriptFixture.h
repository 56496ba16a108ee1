#pragma once
// A returning owner for play scripts on the real game: a data directory
// whose owner is registered with the embedded server kept in it, with the
// real catalogue imported and the guide behind it, so a launch reaches the
// yard in about 3 s of frames. Captures go to the test's folder, or to the
// folder a variable names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "MenuFixture.h"
#include "ScriptHarness.h"
#include "app/PlayScript.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"
#include "online/Online.h"

class OwnerScriptFixture : public MenuFixture {
protected:
    // capturesVariable: where captures are kept when set; device: the
    // identifier sent at registration; clock: the game clock of the run.
    OwnerScriptFixture(const char* capturesVariable, const char* device, const char* clock)
        : capturesVariable_(capturesVariable), device_(device), clock_(clock) {}

    void SetUp() override {
        MenuFixture::SetUp();
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
        data_ = (dir_ / "data").string();
        const char* keep = std::getenv(capturesVariable_);
        out_ = keep && *keep ? std::string(keep) : dir_.string();
        std::filesystem::create_directories(out_);
    }
    void TearDown() override {
        online::shutdown();
        MenuFixture::TearDown();
    }

    // Registers the owner (unless ownerNo names one already registered) and
    // writes the keys of a returning owner, the game clock clockOffset
    // seconds from the run's; more writes the test's own records and keys
    // before the flush.
    void prepare(const std::function<void()>& more = {}, double clockOffset = 0, int ownerNo = 0) {
        std::filesystem::create_directories(data_);
        engine::FileUtils::getInstance().setWritablePath(data_ + "/");
        engine::UserDefault::getInstance().reload();
        at(clockOffset);
        if (ownerNo == 0) ownerNo = registerOwner();
        ASSERT_GT(ownerNo, 0);
        ownerNo_ = ownerNo;
        Util::resetKindAndItemTables();
        importCatalogue();
        keys::set(keys::isPolicyOk, true);
        keys::set(keys::ownerNo, ownerNo);
        keys::set(keys::version, 5);
        keys::set(keys::step_no, 41);
        if (more) more();
        keys::flush();
        Util::closeDatabase();
    }
    // 1000 silver and the one-time lessons of the yard's screens behind it.
    static void shopperKeys() {
        keys::set(keys::silverCoin, 1000);
        for (keys::BoolKey k : {keys::isFirstItem, keys::isFirstJob, keys::isCameraTutorial, keys::isFirstRain})
            keys::set(k, true);
    }

    // The owner registered with the embedded server; 0 when it refused.
    int registerOwner() {
        online::Settings settings = online::buildSettings();
        settings.gameServer = "embedded";
        if (!online::configure(settings)) return 0;
        int ownerNo = 0;
        bool done = false;
        online::sendRegistration("店长", device_, [&](const online::RegistrationResult& r) {
            ownerNo = r.outcome == online::Outcome::Ok ? r.ownerNo : 0;
            done = true;
        });
        // Waits for the loopback reply (a few milliseconds), not for a time rule.
        for (int i = 0; i < 10000 && !done; ++i) {
            engine::HttpClient::getInstance().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        online::shutdown();
        return ownerNo;
    }
    // The game clock of the test at the run's start plus some seconds.
    void at(double seconds) {
        engine::GameClock::instance().set(static_cast<double>(*playscript::parseLocalDateTime(clock_)) + seconds);
    }
    // 1000 silver, 50 gold and the lessons of the yard behind it (cats eat,
    // play, are stroked and leave with no tutorial page in the way).
    static void lessonsSeenKeys() {
        keys::set(keys::silverCoin, 1000);
        keys::set(keys::goldCoin, 50);
        for (keys::BoolKey k : {keys::isFirstItem, keys::isFirstDepartureWaiting, keys::isFirstDepartureSuccess,
                                keys::isFirstDepartureFailed, keys::isSecondDepartureFailed, keys::isCameraTutorial,
                                keys::isFirstEat, keys::isFirstPlay, keys::isFirstStroke, keys::isFirstRain})
            keys::set(k, true);
    }

    std::string cap(const std::string& name) const { return "capture " + out_ + "/" + name + "\n"; }
    std::string dump(const std::string& name) const { return "dump " + out_ + "/" + name + "\n"; }
    nlohmann::json tree(const std::string& name) const { return loadDump(out_ + "/" + name); }

    const char* capturesVariable_;
    const char* device_;
    const char* clock_;
    std::string data_, out_;
    int ownerNo_ = 0;
};
