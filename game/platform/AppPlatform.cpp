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

std::string AppPlatform::deviceId() {
    auto* b = PlatformBridge::current();
    return b ? b->deviceId() : std::string();
}

bool AppPlatform::saveToGallery(const std::string& path) {
    auto* b = PlatformBridge::current();
    return b && b->saveToGallery(path);
}

std::string AppPlatform::networkName(int networkType) {
    switch (networkType) {
    case 2: return "facebook";
    case 3: return "line";
    case 4: return "Instagram";
    default: return "twitter";
    }
}

void AppPlatform::shareToNetwork(const std::string& text, int networkType, const std::string& imagePath) {
    if (auto* b = PlatformBridge::current()) b->shareToNetwork(text, networkName(networkType), imagePath);
}

bool AppPlatform::isVideoReady() {
    auto* b = PlatformBridge::current();
    return b && b->isVideoReady();
}

void AppPlatform::showVideo() {
    if (isVideoReady()) engine::messageBox("show_ad_movie", "");
}

bool AppPlatform::isVideoWatched() {
    auto* b = PlatformBridge::current();
    return b && b->isVideoWatched();
}

bool Analytics::isAppInstalled(const std::string& packageName) {
    auto* b = PlatformBridge::current();
    return b && b->isAppInstalled(packageName);
}

void Analytics::sendUserId(int ownerNo) {
    if (auto* b = PlatformBridge::current()) b->sendUserId(ownerNo);
}

void Analytics::sendAppId(const std::string& appId) {
    if (auto* b = PlatformBridge::current()) b->sendAppId(appId);
}

void Analytics::sendEventId(const std::string& event) {
    if (auto* b = PlatformBridge::current()) b->sendEventId(event);
}

void Analytics::sendLoginCount(int count) {
    if (auto* b = PlatformBridge::current()) b->sendLoginCount(count);
}
