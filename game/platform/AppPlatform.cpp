/*
 * Forwards requests to the current PlatformBridge, looked up anew on each call; without one,
 * questions answer false or an empty string and sharing does nothing.
 */
#include "platform/AppPlatform.h"

#include "engine/MessageBox.h"
#include "platform/PlatformBridge.h"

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
    // The video is started through a message box whose title is the command. DesktopPlatform
    // compares that title exactly, so both texts must change together.
    if (isVideoReady()) engine::messageBox("show_ad_movie", "");
}

bool AppPlatform::isVideoWatched() {
    auto* b = PlatformBridge::current();
    return b && b->isVideoWatched();
}
