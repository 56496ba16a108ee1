#pragma once
// The heads-up display at the top of the yard: the total satisfaction (it
// opens the rankings choice), the catnip object, the coin panel with the two
// balances (it opens the coin exchange). The coin labels follow every change
// of the balances while the HUD is up.
#include <functional>

#include "data/Wallet.h"
#include "yard/YardContext.h"

class CatnipShop;

class Hud : private YardTags {
public:
    struct Hooks {
        std::function<void()> openRankings;  // the rankings choice
        std::function<void()> openExchange;  // the coin exchange
    };

    Hud(YardContext& yard, CatnipShop& catnip) : yard_(yard), catnip_(catnip) {}
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    void build();
    // The labels show the balances and the total satisfaction as stored.
    void refreshCoins();
    void refreshSatisfaction();
    // Adds a reward to the balances; tells the player when it could not be saved.
    void pay(int silver, int gold);
    // A button of the HUD (the catnip object's too).
    void push(engine::Ref* sender);

private:
    YardContext& yard_;
    CatnipShop& catnip_;
    Hooks hooks_;
    Wallet::Subscription coinWatch_;
};
