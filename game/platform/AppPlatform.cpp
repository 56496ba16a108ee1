#include "AppPlatform.h"

#include <mutex>

#include "PlatformBridge.h"
#include "engine/MessageBox.h"

namespace {
std::shared_ptr<PlatformBridge> g_bridge;
}

PlatformBridge* PlatformBridge::current() { return g_bridge.get(); }

void PlatformBridge::install(std::shared_ptr<PlatformBridge> bridge) {
    g_bridge = std::move(bridge);
    if (g_bridge) {
        engine::setMessageBoxHandler([](const std::string& title, const std::string& message) {
            if (auto* b = PlatformBridge::current()) b->messageBox(title, message);
        });
    } else {
        engine::setMessageBoxHandler(nullptr);
    }
}

std::string AppPlatform::getUUID() {
    auto* b = PlatformBridge::current();
    return b ? b->getUUID() : std::string();
}

bool AppPlatform::saveScreenShot(const std::string& path) {
    auto* b = PlatformBridge::current();
    return b && b->saveScreenShot(path);
}

std::string AppPlatform::snsName(int snsType) {
    switch (snsType) {
    case 2: return "facebook";
    case 3: return "line";
    case 4: return "Instagram";
    default: return "twitter";
    }
}

std::string AppPlatform::snsDisplayName(const std::string& snsName) {
    if (snsName == "twitter") return "X";
    if (snsName == "facebook") return "Facebook";
    if (snsName == "line") return "LINE";
    return snsName;
}

void AppPlatform::callSNSApp(const std::string& text, int snsType, const std::string& imagePath) {
    if (auto* b = PlatformBridge::current()) b->callSNSApp(text, snsName(snsType), imagePath);
}

bool AppPlatform::isThereMovie() {
    auto* b = PlatformBridge::current();
    return b && b->isLoadVideo();
}

void AppPlatform::showMovie() {
    if (isThereMovie()) engine::messageBox("show_ad_movie", "");
}

bool AppPlatform::isMovieEnd() {
    auto* b = PlatformBridge::current();
    return b && b->isVideoRewardComplete();
}

bool GrowthBeatManager::checkApplist(const std::string& packageName) {
    auto* b = PlatformBridge::current();
    return b && b->checkApplist(packageName);
}

void GrowthBeatManager::sendUserId(int ownerNo) {
    if (auto* b = PlatformBridge::current()) b->sendUserId(ownerNo);
}

void GrowthBeatManager::sendAppId(const std::string& appId) {
    if (auto* b = PlatformBridge::current()) b->sendAppId(appId);
}

void GrowthBeatManager::sendEventId(const std::string& event) {
    if (auto* b = PlatformBridge::current()) b->sendEventId(event);
}

void GrowthBeatManager::sendLoginCnt(int count) {
    if (auto* b = PlatformBridge::current()) b->sendLoginCnt(count);
}
