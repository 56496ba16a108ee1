// The catnip object at the top of the yard: a button showing which catnip is
// set out, and a gauge of the arrivals it has left.
#include <cstdio>
#include <cstdlib>

#include "GameLayer.h"
#include "Ui.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {


// A row too short for the column reads as 0, as does text that is not a number, so callers cannot
// tell a missing value from a stored 0.
int field(const Util::Row& row, std::size_t i) { return i < row.size() ? std::atoi(row[i].c_str()) : 0; }

} // namespace

// Returns a position in catnipList, not the catnip's own number, which is column 0 of that row.
// Without a row in use the result is -1, so test it before indexing.
int GameLayer::catnipInUse() const {
    int found = -1;
    for (std::size_t i = 0; i < catnipList.size(); ++i)
        if (field(catnipList[i], 8) == 1) found = static_cast<int>(i);  // the last one counts
    return found;
}

// setMatatabiObj adds nodes without clearing old ones, so run this first when redrawing, as
// purchaseCatnip does.
void GameLayer::delMatatabiObj() {
    for (int tag : {kHudCatnipMenu, kCatnipGaugeBack, kCatnipGaugeFill, kCatnipGaugeCover}) removeChildByTag(tag);
}

void GameLayer::setMatatabiObj() {
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    const int used = catnipInUse();
    // Number 0 stands for no catnip set out; limit and charge are then 0 too.
    const int no = used < 0 ? 0 : field(catnipList[used], 0);
    const int limit = used < 0 ? 0 : field(catnipList[used], 6);
    const int charge = used < 0 ? 0 : field(catnipList[used], 7);

    char name[32];
    // With nothing set out the button shows matatabi03, for catnip 4 matatabi02, and for other
    // numbers matatabi01.
    std::snprintf(name, sizeof name, "matatabi%02d.png", no == 0 ? 3 : no == 4 ? 2 : 1);
    // The HUD's handler of button 60 opens the catnip shop.
    auto* button = ui::button(name, [this](engine::Ref* sender) { pushHeadBbj(sender); }, kHudCatnipButton);
    if (!button) return;
    const float b = button->getBoundingBox().size.height;
    auto* menu = engine::Menu::create(button);
    menu->setPosition(w / 2 - 108, h - b / 2);
    addChild(menu, 21, kHudCatnipMenu);
    if (no == 0) return;

    // The button's lower edge lies at h - b, so the gauge starts 6 above it and 40 left of the
    // button's centre.
    const engine::Vec2 at(menu->getPositionX() - 40, h - b + 6);
    if (auto* back = ui::sprite("gauge.png")) {
        back->setAnchorPoint({0.5f, 0});
        back->setPosition(at);
        addChild(back, 22, kCatnipGaugeBack);
    }
    if (auto* fill = ui::sprite("gauge.png")) {
        static constexpr engine::Color3B kTints[] = {{162, 40, 36}, {137, 169, 53}, {70, 140, 158}, {245, 205, 31}};
        // Anchored at its bottom edge, the fill shrinks towards the base when scaled.
        fill->setAnchorPoint({0.5f, 0});
        fill->setPosition(at);
        if (no >= 1 && no <= 4) fill->setColor(kTints[no - 1]);
        // A charge of 3 out of 12 gives a scale of 0.25. The casts avoid integer division, and a
        // limit of 0 gives an empty gauge instead of a division by zero.
        fill->setScaleY(limit > 0 ? static_cast<float>(charge) / static_cast<float>(limit) : 0.0f);
        addChild(fill, 23, kCatnipGaugeFill);
    }
    std::snprintf(name, sizeof name, "gauge%02d.png", no);
    if (auto* cover = ui::sprite(name)) {
        cover->setPosition(at);
        addChild(cover, 24, kCatnipGaugeCover);
    }
}
