#pragma once
// Static calls into the host platform's analytics and its installed-app
// check (see PlatformBridge).
#include <string>

class Analytics {
public:
    static bool isAppInstalled(const std::string& packageName);
    static void sendUserId(int ownerNo);
    static void sendAppId(const std::string& appId);
    static void sendEventId(const std::string& event);
    static void sendLoginCount(int count);
};
