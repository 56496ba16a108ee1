#pragma once
// A host platform for tests that does nothing and answers no: a test's own
// bridge derives from it and overrides only what it records or answers.
#include <string>

#include "PlatformBridge.h"

class QuietPlatform : public PlatformBridge {
public:
    std::string getUUID() override { return "test-device"; }
    bool saveScreenShot(const std::string&) override { return false; }
    void callSNSApp(const std::string&, const std::string&, const std::string&) override {}
    bool isLoadVideo() override { return false; }
    bool isVideoRewardComplete() override { return false; }
    bool checkApplist(const std::string&) override { return false; }
    void sendUserId(int) override {}
    void sendAppId(const std::string&) override {}
    void sendEventId(const std::string&) override {}
    void sendLoginCnt(int) override {}
    void messageBox(const std::string&, const std::string&) override {}
};
