#pragma once
// The transit scene after a new owner's registration: fetches the list of
// promoted apps, reports the newly installed ones to the analytics service,
// remembers the found ones in "applist.svd" and decides whether the pending
// install reward of "rewardInfo.svd" was earned ("rewardcheck"). Then the yard.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "online/Online.h"

class SendAppInfoLayer : public engine::Layer {
public:
    static constexpr int kLoading = 900;
    static constexpr const char* kAppListFile = "applist.svd";
    static constexpr const char* kRewardFile = "rewardInfo.svd";

    static engine::Scene* createScene();
    static SendAppInfoLayer* create() { return engine::makeRef<SendAppInfoLayer>(); }
    const char* className() const override { return "SendAppInfoLayer"; }

    void requestAppList();
    void onAppList(const online::AppListResult& result);

    // The list work alone (files, analytics, "rewardcheck"), for a reply that
    // is a list to work through. False when its files could not be stored.
    static bool applyAppList(const std::vector<online::PromotedApp>& apps);
    // "listArray" of "applist.svd"; empty when there is no such file.
    static std::vector<std::string> knownApps();

protected:
    SendAppInfoLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    void leave();
};
