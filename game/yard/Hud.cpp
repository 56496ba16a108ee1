// The heads-up display at the top of the yard.
#include "yard/Hud.h"

#include <algorithm>
#include <string>

#include "boot/ErrorLayer.h"
#include "data/Keys.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/Ui.h"
#include "yard/CatnipShop.h"
#include "yard/Guide.h"

namespace {

// The defaults centre a label on its position. Numbers pass anchor {1, 0.5f} instead, so their
// right edge stays fixed and extra digits grow to the left.
engine::Label* text(const std::string& s, float size, engine::Vec2 anchor = {0.5f, 0.5f}) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size, engine::Size(0, 0), engine::TextHAlignment::Center);
    l->setColor(engine::Color3B::black());
    l->setAnchorPoint(anchor);
    return l;
}

std::string decimal(int v) { return std::to_string(v); }

} // namespace

void Hud::build() {
    // A tap on the catnip object is also handled by push(), under kHudCatnipButton.
    catnip_.showObject();
    // The callback captures this, so the subscription is kept in a member of the same Hud.
    coinWatch_ = Wallet::instance().onChange([this] { refreshCoins(); });

    engine::Layer& layer = yard_.layer();
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    // Both buttons built here share this handler; push() tells them apart by tag.
    auto tap = [this](engine::Ref* s) { push(s); };

    if (auto* satisfaction = ui::button("manzokudo.png", tap, kHudSatisfactionButton)) {
        const float g = satisfaction->getBoundingBox().size.height;
        // Half the button's height below the top edge puts the button flush with the top of the
        // screen.
        const engine::Vec2 at(w / 2 - 30, h - g / 2);
        auto* menu = engine::Menu::create(satisfaction);
        menu->setPosition(at);
        layer.addChild(menu, 21, kHudSatisfactionMenu);
        const engine::Vec2 valueAt(at.x + 6, at.y - satisfaction->getContentSize().height / 5);
        // The number ends at valueAt and the percent sign begins there, so they stay joined at any
        // number of digits. The display stops at 100: a stored 137 shows as 100, while the stored
        // total is left alone.
        auto* value = text(decimal(std::min(keys::get(keys::totalSatisfaction), 100)), 14, {1, 0.5f});
        value->setPosition(valueAt);
        layer.addChild(value, 22, kHudSatisfactionLabel);
        auto* percent = text("%", 12, {0, 0.5f});
        percent->setPosition(valueAt);
        layer.addChild(percent, 22);
    }

    if (auto* panel = ui::sprite("ptpanel.png")) {
        panel->setPosition(w / 2 + 88, h - panel->getContentSize().height / 2);
        layer.addChild(panel, 20, kHudCoinPanel);
    }
    if (auto* exchange = ui::button("ptbutton.png", tap, kHudExchangeButton)) {
        auto* menu = engine::Menu::create(exchange);
        menu->setPosition(w / 2 + 130, h - 38.5f);
        layer.addChild(menu, 21, kHudExchangeMenu);
    }
    struct Row { const char* icon; int iconTag, iconZ; keys::IntKey key; int labelTag, unitTag; float dy, unitDy; };
    // Silver sits 10 above the line h - 38 and gold 10 below it. Each unit sign is one point lower
    // than its number, to suit its smaller font.
    const Row rows[] = {
        {"koban01.png", kHudSilverIcon, 21, keys::silverCoin, kHudSilverLabel, kHudSilverUnit, 10, 9},
        {"koban02.png", kHudGoldIcon, 20, keys::goldCoin, kHudGoldLabel, kHudGoldUnit, -10, -11},
    };
    for (const Row& r : rows) {
        if (auto* icon = ui::sprite(r.icon)) {
            icon->setPosition(w / 2 + 40, h - 38 + r.dy);
            layer.addChild(icon, r.iconZ, r.iconTag);
        }
        auto* balance = text(decimal(keys::get(r.key)), 12, {1, 0.5f});
        balance->setPosition(w / 2 + 95, h - 38 + r.dy);
        layer.addChild(balance, 21, r.labelTag);
        auto* unit = text("枚", 8, {1, 0.5f});
        unit->setPosition(w / 2 + 105, h - 38 + r.unitDy);
        layer.addChild(unit, 21, r.unitTag);
    }
}

// Labels are looked up by tag, so a call before build() changes nothing.
void Hud::refreshCoins() {
    const Wallet& wallet = Wallet::instance();
    engine::Layer& layer = yard_.layer();
    if (auto* l = layer.getChildByTag<engine::Label>(kHudSilverLabel)) l->setString(decimal(wallet.silver()));
    if (auto* l = layer.getChildByTag<engine::Label>(kHudGoldLabel)) l->setString(decimal(wallet.gold()));
}

// Unlike the coins, the total has no subscription in this class, so whoever changes it has to call
// this.
void Hud::refreshSatisfaction() {
    if (auto* l = yard_.layer().getChildByTag<engine::Label>(kHudSatisfactionLabel))
        l->setString(decimal(std::min(keys::get(keys::totalSatisfaction), 100)));
}

// The labels are not touched here: a change of the balances reaches them through the callback set
// in build().
void Hud::pay(int silver, int gold) {
    if (!Wallet::instance().credit(silver, gold)) yard_.showError(ErrorLayer::kStorageError);
}

void Hud::push(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    ui::playSound("button.mp3");
    switch (node->getTag()) {
    case kHudCatnipButton:
        // Only the first tap moves the guide, from step 4 to 5. Without the flag, each later tap
        // would set step_no back to 5.
        if (!keys::get(keys::isFirstCatnip)) {
            yard_.guide().passArrow(4);
            keys::set(keys::isFirstCatnip, true);
            keys::flush();
        }
        catnip_.open();
        break;
    case kHudSatisfactionButton:
        // setHooks() has to run before a tap can arrive, because calling an empty std::function
        // throws.
        hooks_.openRankings();
        // This takes the arrow away but leaves step_no as it is, unlike passArrow().
        yard_.layer().removeChildByTag(kTutorialArrow);
        break;
    case kHudExchangeButton:
        hooks_.openExchange();
        break;
    default: break;
    }
}
