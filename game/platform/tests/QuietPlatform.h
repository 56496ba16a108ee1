#pragma once
// A host platform for tests that does nothing and answers no: a test's own
// bridge derives from it and overrides only what it records or answers.
#include <string>

#include "platform/PlatformBridge.h"

class QuietPlatform : public PlatformBridge {
public:
    std::string deviceId() override { return "test-device"; }
    bool saveToGallery(const std::string&) override { return false; }
    void shareToNetwork(const std::string&, const std::string&, const std::string&) override {}
    bool isVideoReady() override { return false; }
    bool isVideoWatched() override { return false; }
    bool isAppInstalled(const std::string&) override { return false; }
    void sendUserId(int) override {}
    void sendAppId(const std::string&) override {}
    void sendEventId(const std::string&) override {}
    void sendLoginCount(int) override {}
    void messageBox(const std::string&, const std::string&) override {}
};
