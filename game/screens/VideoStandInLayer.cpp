/*
 * Covers the running scene with a countdown and calls onWatched_ when it has run out.
 * showOverRunningScene puts the layer up, init draws it and starts the timer, and tick counts
 * left_ down once a second until it removes the layer.
 */
#include "screens/VideoStandInLayer.h"

#include <algorithm>

#include "boot/BackKeyClaim.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

void VideoStandInLayer::showOverRunningScene(std::function<void()> onWatched) {
    auto* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // Only one countdown is up at a time: an earlier one is dropped and its callback does not run.
    // With no running scene the new callback does not run either.
    scene->removeChildByTag(kTag);
    if (auto* layer = create(std::move(onWatched))) scene->addChild(layer, kTag, kTag);
}

bool VideoStandInLayer::init() {
    const engine::Size vs = ui::visibleSize();
    setColor(engine::Color3B(20, 20, 30));
    setOpacity(255);
    setContentSize(vs);
    ui::swallowTouches(this);
    auto* title = ui::label("广告视频", 20, engine::Color3B(255, 255, 255));
    title->setPosition(vs.width / 2, vs.height / 2 + 40);
    addChild(title, 1);
    auto* note = ui::label("看到最后即可获得奖励", 12, engine::Color3B(200, 200, 210));
    note->setPosition(vs.width / 2, vs.height / 2 + 10);
    addChild(note, 1);
    auto* count = ui::label(std::to_string(left_), 36, engine::Color3B(255, 220, 120));
    count->setPosition(vs.width / 2, vs.height / 2 - 40);
    addChild(count, 1, 1);
    schedule([this](float) { tick(); }, 1.0f, "countdown");
    // Watched to the end, as a phone's video: the key neither skips it nor
    // reaches the screen under it.
    ui::backIgnored(this);
    ui::claimBackKey(this);
    return true;
}

void VideoStandInLayer::tick() {
    --left_;
    if (auto* count = getChildByTag<engine::Label>(1)) count->setString(std::to_string(std::max(left_, 0)));
    if (left_ > 0) return;
    unschedule("countdown");
    // The callback is moved out first, since removeFromParent may destroy the layer and its
    // members with it.
    auto watched = std::move(onWatched_);
    removeFromParent();
    if (watched) watched();
}
