/*
 * Asks the server for its app list behind a loading popup, reports the listed apps newly found on
 * the device and moves on to the yard. The reply reaches onAppList(), which has applyAppList()
 * compare it with the list file in the writable path before leave() changes the scene. That file
 * carries the state between runs: a package recorded there is not reported again.
 */
#include "boot/SendAppInfoLayer.h"

#include <algorithm>

#include "boot/ErrorLayer.h"
#include "boot/LoadingLayer.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Action.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "platform/Analytics.h"
#include "ui/SceneFlow.h"

namespace {
std::string writable(const char* file) { return engine::FileUtils::getInstance().getWritablePath() + file; }
}  // namespace

engine::Scene* SendAppInfoLayer::createScene() {
    auto* scene = engine::Scene::create();
    if (auto* layer = SendAppInfoLayer::create()) scene->addChild(layer);
    return scene;
}

bool SendAppInfoLayer::init() {
    if (auto* loading = LoadingLayer::create()) {
        addChild(loading, kLoading, kLoading);
        loading->showPopup();
    }
    requestAppList();
    return true;
}

void SendAppInfoLayer::requestAppList() {
    online::sendAppList([this](const online::AppListResult& r) { onAppList(r); }, lifeToken());
}

// Only a transport failure stops here, with a popup whose OK starts over; other outcomes go on,
// and a reply marked skip leaves the list file and rewardcheck as they were.
void SendAppInfoLayer::onAppList(const online::AppListResult& result) {
    if (result.outcome == online::Outcome::TransportFailure) {
        ErrorLayer::showRequestFailure(this, ErrorLayer::kNetworkError, 1);
        return;
    }
    if (!result.skip && !applyAppList(result.apps)) {
        ErrorLayer::show(this, ErrorLayer::kStorageError, 1);
        return;
    }
    leave();
}

// A missing or unreadable file gives an empty list, so every app in the reply then counts as new.
std::vector<std::string> SendAppInfoLayer::knownApps() {
    std::vector<std::string> known;
    const std::string path = writable(kAppListFile);
    if (!engine::FileUtils::getInstance().isFileExist(path)) return known;
    auto plist = engine::readPlistFile(path);
    if (!plist.ok) return known;
    for (const auto& v : plist.value["listArray"].asArray())
        if (v.isString()) known.push_back(v.asString());
    return known;
}

bool SendAppInfoLayer::applyAppList(const std::vector<online::PromotedApp>& apps) {
    std::string rewardAppId, rewardLimit;
    const std::string rewardPath = writable(kRewardFile);
    if (engine::FileUtils::getInstance().isFileExist(rewardPath)) {
        auto reward = engine::readPlistFile(rewardPath);
        if (reward.ok) {
            if (const auto& v = reward.value["appId"]; v.isString()) rewardAppId = v.asString();
            if (const auto& v = reward.value["limit"]; v.isString()) rewardLimit = v.asString();
        }
    }
    const std::vector<std::string> known = knownApps();
    QB_LOGD("%s", engine::FileUtils::getInstance().isFileExist(writable(kAppListFile)) ? "applist.svd OK"
                                                                                         : "applist.svd NG");
    // The file is rebuilt from this reply alone. With "a" known and a reply of a, b and c, where
    // only b is newly installed, b is sent and the file becomes a, b; a known package the reply
    // omits drops out.
    engine::ValueVector found;
    bool rewardFound = false;
    for (const auto& app : apps) {
        const std::string& p = app.packagename;
        if (p.empty()) continue;
        const bool wasKnown = std::find(known.begin(), known.end(), p) != known.end();
        QB_LOGD("urlschemename = %s send=%d", p.c_str(), wasKnown ? 1 : 0);
        // Known packages are kept without another look at whether they are installed.
        if (wasKnown) {
            found.emplace_back(p);
            continue;
        }
        if (!Analytics::isAppInstalled(p) || app.appId.empty()) continue;
        Analytics::sendAppId(app.appId);
        found.emplace_back(p);
        // The reward counts only while its limit lies ahead.
        if (!rewardAppId.empty() && app.appId == rewardAppId && Util::secondsSince(rewardLimit) < 0)
            rewardFound = true;
    }
    const bool listed =
        engine::writePlistFile(writable(kAppListFile), engine::Value(engine::ValueMap{{"listArray", engine::Value(found)}}));
    keys::set(keys::rewardcheck, rewardFound);
    // The flush stands first so that it runs even when the list file could not be written; either
    // failure makes the caller show the storage error.
    return keys::flush() && listed;
}

void SendAppInfoLayer::leave() {
    runAction(engine::Sequence::create(engine::DelayTime::create(3.0f), engine::CallFunc::create([this] {
                                           LoadingLayer::closeIn(this);
                                           SceneFlow::goToYard();
                                       })));
}
