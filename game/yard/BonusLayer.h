#pragma once
// The gift popups over the yard: the daily login bonus, the new-year gift and
// the event gifts for serving the event cat (kind 501) 3, 5 and 10 times.
// The layer itself is an invisible full-screen colour layer that claims every
// touch, so nothing in the yard reacts until the popup's single button is
// pressed; that button pays the gift and removes the layer.
#include "engine/Node.h"

namespace engine {
class Sprite;
}

class BonusLayer : public engine::LayerColor {
public:
    enum Tag : int {
        kPopup = 999,     // the modal layer carrying the panel (z 999)
        kPanel = 10,      // on the modal layer: "popup004.png" (z 20)
        kMenu = 30,       // on the panel: the menu of the single button
        kButton = 31,     // its button (the event popup's button is tagged with the milestone)
    };

    static BonusLayer* create();
    const char* className() const override { return "BonusLayer"; }

    // Login bonus: 150 silver plus a share of a satisfied kind's silver price
    // (and one gold when that kind pays gold), sent "from" that kind.
    void showLoginBonus();
    void showNewYearBonus();
    // milestone: 3, 5 or 10 satisfied departures of the event cat.
    void showEventBonus(int milestone);

    void closeLoginBonus(engine::Ref* sender);
    void closeNewYearBonus(engine::Ref* sender);
    // The sender's tag is the milestone.
    void closeEventBonus(engine::Ref* sender);

    int silverGift() const { return silverGift_; }
    int goldGift() const { return goldGift_; }

    // The item type given at a milestone (501, 502, 503).
    static int eventItemFor(int milestone);

protected:
    BonusLayer() = default;
    bool init();
    // The modal layer and its panel; returns the panel (nullptr when the
    // picture is missing: then the popup has only its modal layer).
    engine::Sprite* addPanel();
    // Closes the popup; when the gift could not be stored, the storage error
    // shows on the screen below.
    void closeGift(bool stored);

    int silverGift_ = 0;
    int goldGift_ = 0;
};
