/*
 * Forwards analytics events and the installed-app question to the bridge that
 * PlatformBridge::current() returns at the time of the call. When that is null, events are dropped
 * silently and an app counts as not installed.
 */
#include "platform/Analytics.h"

#include "platform/PlatformBridge.h"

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
