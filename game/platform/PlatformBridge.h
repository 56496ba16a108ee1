#pragma once
// What the game needs from the host platform: a device identifier, the photo
// gallery, the share sheet, rewarded videos, the installed-app check,
// analytics and the message-box commands. AppPlatform and Analytics
// forward to the installed bridge; with none installed every call does
// nothing and returns false, 0 or "".
#include <memory>
#include <string>

class PlatformBridge {
public:
    virtual ~PlatformBridge() = default;

    virtual std::string deviceId() = 0;
    virtual bool saveToGallery(const std::string& path) = 0;
    virtual void shareToNetwork(const std::string& text, const std::string& networkName,
                            const std::string& imagePath) = 0;
    virtual bool isVideoReady() = 0;
    virtual bool isVideoWatched() = 0;
    virtual bool isAppInstalled(const std::string& packageName) = 0;
    virtual void sendUserId(int ownerNo) = 0;
    virtual void sendAppId(const std::string& appId) = 0;
    virtual void sendEventId(const std::string& event) = 0;
    virtual void sendLoginCount(int count) = 0;
    // The platform message box; command titles ("notice_url", "show_ad_movie",
    // "PushNotification") perform their action instead of showing a box.
    virtual void messageBox(const std::string& title, const std::string& message) = 0;

    // The installed bridge (may be null). Installing one also routes
    // engine::messageBox to it.
    static PlatformBridge* current();
    static void install(std::shared_ptr<PlatformBridge> bridge);
};
