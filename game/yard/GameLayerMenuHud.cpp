// The heads-up display at the top of the yard: total satisfaction (opens
// the rankings choice), the catnip object, the coin panel with the two
// balances (opens the coin exchange); the coin operation every screen uses
// and the counting animation of number labels.
#include <cstdint>
#include <cstdio>

#include "GameLayer.h"
#include "Keys.h"
#include "ModalLayer.h"
#include "MyErrorLayer.h"
#include "Ui.h"
#include "rules/HudRules.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

// Puts the satisfaction button, the coin panel and the two balances at the top of the layer and
// keeps the balances in step with the Wallet. Button taps meet in pushHeadBbj, which branches on
// the sender's tag to the catnip view, the rankings choice or the coin exchange. Balances change
// through Wallet::credit, given as new totals to pointChange or as amounts to payOwner, and
// refreshCoinLabels then shows what the wallet holds. The labels are looked up by tag each time
// rather than kept as pointers, so setHeadObj has to add them before a balance can show.
engine::Label* text(const std::string& s, float size, engine::Vec2 anchor = {0.5f, 0.5f}) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size, engine::Size(0, 0), engine::TextHAlignment::Center);
    l->setColor(engine::Color3B::black());
    l->setAnchorPoint(anchor);
    return l;
}

std::string decimal(int v) { return std::to_string(v); }

} // namespace

void GameLayer::setHeadObj() {
    setMatatabiObj();
    // This registration is what updates the labels after payOwner, which makes no refresh of its
    // own. It may be made before the labels exist because refreshCoinLabels skips missing ones.
    coinWatch_ = Wallet::instance().onChange([this] { refreshCoinLabels(); });

    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto tap = [this](engine::Ref* s) { pushHeadBbj(s); };

    if (auto* satisfaction = ui::button("manzokudo.png", tap, kHudSatisfactionButton)) {
        const float g = satisfaction->getBoundingBox().size.height;
        const engine::Vec2 at(w / 2 - 30, h - g / 2);
        auto* menu = engine::Menu::create(satisfaction);
        menu->setPosition(at);
        addChild(menu, 21, kHudSatisfactionMenu);
        // The number is anchored at its right end and the percent sign at its left end, both on
        // this one point, so the number grows leftwards from 7 to 100 and the sign stays put.
        const engine::Vec2 valueAt(at.x + 6, at.y - satisfaction->getContentSize().height / 5);
        auto* value = text(decimal(keys::get(keys::totalSatisfaction)), 14, {1, 0.5f});
        value->setPosition(valueAt);
        addChild(value, 22, kHudSatisfactionLabel);
        auto* percent = text("%", 12, {0, 0.5f});
        percent->setPosition(valueAt);
        addChild(percent, 22);
    }

    if (auto* panel = ui::sprite("ptpanel.png")) {
        panel->setPosition(w / 2 + 88, h - panel->getContentSize().height / 2);
        addChild(panel, 20, kHudCoinPanel);
    }
    if (auto* exchange = ui::button("ptbutton.png", tap, kHudExchangeButton)) {
        auto* menu = engine::Menu::create(exchange);
        menu->setPosition(w / 2 + 130, h - 38.5f);
        addChild(menu, 21, kHudExchangeMenu);
    }
    // One row per currency, with offsets taken from the line at h - 38: silver sits at h - 28 and
    // gold at h - 48. The label tags must be the ones refreshCoinLabels looks up.
    struct Row { const char* icon; int iconTag, iconZ; keys::IntKey key; int labelTag, unitTag; float dy, unitDy; };
    const Row rows[] = {
        {"koban01.png", kHudSilverIcon, 21, keys::silverCoin, kHudSilverLabel, kHudSilverUnit, 10, 9},
        {"koban02.png", kHudGoldIcon, 20, keys::goldCoin, kHudGoldLabel, kHudGoldUnit, -10, -11},
    };
    for (const Row& r : rows) {
        if (auto* icon = ui::sprite(r.icon)) {
            icon->setPosition(w / 2 + 40, h - 38 + r.dy);
            addChild(icon, r.iconZ, r.iconTag);
        }
        auto* balance = text(decimal(keys::get(r.key)), 12, {1, 0.5f});
        // Anchored at the right end, so longer balances grow towards the icon and not into the
        // unit.
        balance->setPosition(w / 2 + 95, h - 38 + r.dy);
        addChild(balance, 21, r.labelTag);
        auto* unit = text("枚", 8, {1, 0.5f});
        unit->setPosition(w / 2 + 105, h - 38 + r.unitDy);
        addChild(unit, 21, r.unitTag);
    }
}

void GameLayer::pointChange(int silver, int gold, bool store) {
    // Takes the new totals, not amounts to add: with 120 silver in the wallet, a call with 150
    // credits 30. The subtraction is done in 64 bits so that it cannot overflow an int. With store
    // false, both arguments are ignored and the labels are just redrawn from the wallet.
    Wallet& wallet = Wallet::instance();
    // A failed save leaves the balances as they were; the labels show them.
    if (store && !wallet.credit(std::int64_t{silver} - wallet.silver(), std::int64_t{gold} - wallet.gold()))
        MyErrorLayer::show(this, MyErrorLayer::kStorageError, 0, MyErrorLayer::kReplyZ, kError);
    refreshCoinLabels();
}

void GameLayer::payOwner(int silver, int gold) {
    // Takes amounts to add, unlike pointChange, so passing totals here would add them on top of
    // the balance.
    if (!Wallet::instance().credit(silver, gold))
        MyErrorLayer::show(this, MyErrorLayer::kStorageError, 0, MyErrorLayer::kReplyZ, kError);
}

void GameLayer::refreshCoinLabels() {
    const Wallet& wallet = Wallet::instance();
    if (auto* l = getChildByTag<engine::Label>(kHudSilverLabel)) l->setString(decimal(wallet.silver()));
    if (auto* l = getChildByTag<engine::Label>(kHudGoldLabel)) l->setString(decimal(wallet.gold()));
}

void GameLayer::pushHeadBbj(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A sender that is not a node has no tag to branch on and is dropped before the click sounds.
    if (!node) return;
    ui::playSe("button.mp3");
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    switch (node->getTag()) {
    case kHudCatnipButton:
        // The arrow is taken down on the first tap only, and the flag is flushed at once so that
        // it outlasts a restart.
        if (!keys::get(keys::isFirstMatatabi)) {
            delArrow(4);
            keys::set(keys::isFirstMatatabi, true);
            keys::flush();
        }
        catCallItemView();
        break;
    case kHudSatisfactionButton:
        rankingBodyView();
        removeChildByTag(kTutorialArrow);
        break;
    case kHudExchangeButton: {
        auto* screen = createKakinLayer();
        if (!screen) break;
        addChild(screen, kCoinExchange, kCoinExchange);
        // Title bar and close button share this height, which matches the one in rankingBodyView,
        // so both screens line up.
        const float titleY = h / 2 + 175;
        if (auto* title = ui::sprite("tittlebar005.png")) {
            title->setPosition(w / 2, titleY);
            screen->addChild(title, 1);
        }
        if (auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { closeControl(s); }, 242)) {
            auto* menu = engine::Menu::create(close);
            menu->setPosition(w / 2 + 95, titleY);
            screen->addChild(menu, 31, 230);
        }
        myLayerControl(screen);
        // The flag is set only when the exchange is opened at step 24; an earlier visit leaves
        // both the flag and the arrow alone.
        if (!keys::get(keys::isFirstKakin) && keys::get(keys::step_no) == 24) {
            delArrow(24);
            keys::set(keys::isFirstKakin, true);
            keys::flush();
        }
        break;
    }
    default: break;
    }
}

void GameLayer::rankingBodyView() {
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    // Drops a choice that is still open, so that repeated taps do not stack popups under the same
    // tag.
    removeChildByTag(kRankingChoice);
    auto* popup = ModalLayer::create();
    addChild(popup, kRankingChoice, kRankingChoice);
    const float titleY = h / 2 + 175;
    if (auto* title = ui::sprite("tittlebar010.png")) {
        title->setPosition(w / 2, titleY);
        popup->addChild(title, 1);
    }
    if (auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { closeControl(s); }, 241)) {
        auto* menu = engine::Menu::create(close);
        menu->setPosition(w / 2 + 95, titleY);
        popup->addChild(menu, 31, 230);
    }
    if (auto* panel = ui::sprite("popup002.png")) {
        panel->setPosition(w / 2, h / 2 + 56);
        panel->setScale(1.44f, 1.74f);
        popup->addChild(panel, 1, 2100);
    }
    std::vector<engine::MenuItem*> items;
    const char* frames[] = {"buttonC_03_01.png", "buttonC_03_02.png", "buttonC_03_03.png"};
    // Tags run from 2063 to 2065 by place in the array, so a button whose image is missing is left
    // out without renumbering the others.
    for (int i = 0; i < 3; ++i)
        if (auto* b = ui::button(frames[i], [this](engine::Ref* s) { pushShopBtn(s); }, 2063 + i)) items.push_back(b);
    // With no button loaded there is nothing to align, and the popup opens with just its title,
    // close button and panel.
    if (!items.empty()) {
        auto* menu = engine::Menu::createWithArray(items);
        menu->alignItemsVerticallyWithPadding(10);
        // The same point as the panel's centre; moving one means moving the other.
        menu->setPosition(w / 2, h / 2 + 56);
        popup->addChild(menu, 31, 2050);
    }
    myLayerControl(popup);
}
