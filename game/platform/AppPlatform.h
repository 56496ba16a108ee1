#pragma once
#include <string>

// Static calls into the host platform (see PlatformBridge).
class AppPlatform {
public:
    static std::string deviceId();
    // True when the picture was copied to the photo gallery.
    static bool saveToGallery(const std::string& path);
    // networkType 1 twitter, 2 facebook, 3 line, 4 Instagram, anything else twitter.
    static void shareToNetwork(const std::string& text, int networkType, const std::string& imagePath);
    static std::string networkName(int networkType);
    static bool isVideoReady();
    // Starts the rewarded video when one is ready; otherwise sends nothing.
    static void showVideo();
    static bool isVideoWatched();
};
