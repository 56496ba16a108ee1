#pragma once
#include <string>

// Static calls into the host platform (see PlatformBridge).
class AppPlatform {
public:
    static std::string getUUID();
    // True when the picture was copied to the photo gallery.
    static bool saveScreenShot(const std::string& path);
    // snsType 1 twitter, 2 facebook, 3 line, 4 Instagram, anything else twitter.
    static void callSNSApp(const std::string& text, int snsType, const std::string& imagePath);
    static std::string snsName(int snsType);
    // The network of a host's snsName as the network writes its own name,
    // for the player to read ("twitter" is X); an unknown one as it came.
    static std::string snsDisplayName(const std::string& snsName);
    static bool isThereMovie();
    // Starts the rewarded video when one is ready; otherwise sends nothing.
    static void showMovie();
    static bool isMovieEnd();
};

class GrowthBeatManager {
public:
    static bool checkApplist(const std::string& packageName);
    static void sendUserId(int ownerNo);
    static void sendAppId(const std::string& appId);
    static void sendEventId(const std::string& event);
    static void sendLoginCnt(int count);
};
