#pragma once
// A returning owner for play scripts on the real game: a data directory
// whose owner is registered with the embedded server kept in it, with the
// real catalogue imported and the guide behind it, so a launch reaches the
// yard in about 3 s of frames. Captures go to the test's folder, or to the
// folder a variable names.
#include <gtest/gtest.h>

#include <cstdint>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "Keys.h"
#include "MenuFixture.h"
#include "Online.h"
#include "PlayScript.h"
#include "ScriptHarness.h"
#include "Util.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"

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

    // Registers the owner and writes the keys of a returning owner; moreKeys
    // sets the test's own before the flush.
    void prepare(const std::function<void()>& moreKeys = {}) {
        std::filesystem::create_directories(data_);
        engine::FileUtils::getInstance().setWritablePath(data_ + "/");
        engine::UserDefault::getInstance().reload();
        engine::GameClock::instance().set(static_cast<double>(*playscript::parseLocalDateTime(clock_)));
        online::Settings settings = online::buildSettings();
        settings.gameServer = "embedded";
        ASSERT_TRUE(online::configure(settings));
        std::int64_t ownerNo = 0;
        std::string secret;
        bool done = false;
        online::sendRegistration("店长", device_, [&](const online::RegistrationResult& r) {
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
        keys::set(keys::isPolicyOk, true);
        keys::set(keys::ownerNo, ownerNo);
        keys::set(keys::ownerSecret, secret);
        keys::set(keys::version, 5);
        keys::set(keys::step_no, 41);
        if (moreKeys) moreKeys();
        keys::flush();
        Util::closeDatabase();
    }
    // 1000 silver and the one-time lessons of the yard's screens behind it.
    static void shopperKeys() {
        keys::set(keys::silverCoin, 1000);
        for (keys::BoolKey k : {keys::isFirstItem, keys::isFirstByte, keys::isCameraTutorial, keys::isFirstRain})
            keys::set(k, true);
    }

    std::string cap(const std::string& name) const { return "capture " + out_ + "/" + name + "\n"; }
    std::string dump(const std::string& name) const { return "dump " + out_ + "/" + name + "\n"; }
    nlohmann::json tree(const std::string& name) const { return loadDump(out_ + "/" + name); }

    const char* capturesVariable_;
    const char* device_;
    const char* clock_;
    std::string data_, out_;
};
