#pragma once
// The desktop host: the same calls as the phone's activity, done on a PC.
#include <functional>
#include <string>

#include "platform/PlatformBridge.h"

class DesktopPlatform : public PlatformBridge {
public:
    // UI hooks the app shell installs (in-game share dialog, video stand-in,
    // ordinary message boxes, web pages in the game). Unset hooks: a share
    // counts as cancelled, the video stand-in completes at once, message
    // boxes and pages no browser opened are logged.
    struct Hooks {
        std::function<void(const std::string& text, const std::string& sns, const std::string& image)> showShareSheet;
        std::function<void()> playVideoStandIn;
        std::function<void(const std::string& title, const std::string& message)> showMessage;
        // Opens a web page; default runs xdg-open (no shell involved).
        std::function<bool(const std::string& url)> openUrl;
        // Shows a page that no browser opened.
        std::function<void(const std::string& url)> showPageInGame;
    };

    DesktopPlatform();
    explicit DesktopPlatform(Hooks hooks);
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    std::string deviceId() override;
    bool saveToGallery(const std::string& path) override;
    void shareToNetwork(const std::string& text, const std::string& networkName, const std::string& imagePath) override;
    bool isVideoReady() override;
    bool isVideoWatched() override;
    bool isAppInstalled(const std::string& packageName) override;
    void sendUserId(int ownerNo) override;
    void sendAppId(const std::string& appId) override;
    void sendEventId(const std::string& event) override;
    void sendLoginCount(int count) override;
    void messageBox(const std::string& title, const std::string& message) override;

    // The video stand-in reports here when it has been watched to the end.
    void videoFinished() { videoComplete_ = true; }
    bool pushEnabled() const { return push_; }

    // Where saved pictures go: `xdg-user-dir PICTURES` (else ~/Pictures) + "Quillbrook/".
    // QUILLBROOK_PICTURES_DIR overrides (tests).
    static std::string picturesDir();
    // Installed apps as the setting QUILLBROOK_INSTALLED_APPS lists them
    // (comma-separated package names); empty by default.
    static bool isListedInstalled(const std::string& packageName);
    static bool openUrlWithXdgOpen(const std::string& url);

private:
    void logEvent(const std::string& name, const std::string& value);

    Hooks hooks_;
    bool videoComplete_ = false;
    bool push_ = true;
};
