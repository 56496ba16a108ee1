/*
 * Swaps silver and gold at 100 to 1, holding the choice in three fields: the direction, the gold
 * count and the silver amount. A direction button checks that the paying side covers one step and
 * puts up the question; the arrows change the amounts and rewrite its labels; the yes answer packs
 * the amounts into a Deal for the inherited conclude. Labels and Deal read the same fields, so
 * what is shown is what is charged. Declining, or confirming the result, closes the question and
 * puts the amounts back to one step, which the next question relies on.
 */
#include "screens/ExchangeLayer.h"

#include <string>
#include <vector>

#include "boot/ModalLayer.h"
#include "data/Wallet.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {

std::string pieces(int n) { return std::to_string(n) + "枚"; }

// Gives -1 for a sender that is null or not a Node. That equals none of the button tags here, so
// doExchange ignores it, while pushDirectionBtn takes it as silver to gold.
int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : -1;
}

} // namespace

bool ExchangeLayer::init() {
    initLayer();
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    resetAmount();

    // The panel the screen stands on, with the rate, so the yard does not
    // show through between the title and the buttons.
    place(this, ui::sprite("kakin01.png"), w / 2, h / 2, 1, kBoard);

    // The two directions, one under the other; each label sits on the plate
    // at the right of its button.
    auto* toGold = ui::button("buttonC_02_05.png", [this](engine::Ref* s) { pushDirectionBtn(s); }, kToGold);
    auto* toSilver = ui::button("buttonC_02_06.png", [this](engine::Ref* s) { pushDirectionBtn(s); }, kToSilver);
    std::vector<engine::MenuItem*> items;
    if (toGold) items.push_back(toGold);
    if (toSilver) items.push_back(toSilver);
    // A button that could not be made is left out above; with neither there is no menu to place.
    if (!items.empty()) {
        auto* menu = engine::Menu::createWithArray(items);
        menu->alignItemsVerticallyWithPadding(0);
        // Centred between the two label rows (h/2 − 66 and h/2 − 116).
        place(this, menu, w / 2, h / 2 - 91, 31, kDirectionMenu);
    }
    place(this, ui::label("100 → 1", 10, engine::Color3B::white()), w / 2 + 54, h / 2 - 66, 50);
    place(this, ui::label("1 → 100", 10, engine::Color3B::white()), w / 2 + 54, h / 2 - 116, 50);

    // Nothing beneath the screen reacts while it is open.
    ui::swallowTouches(this);
    return true;
}

// Keeps silverAmount_ at 100 times goldCount_. pushDirectionBtn shows the amounts without setting
// them, so each way of closing the question has to come through here.
void ExchangeLayer::resetAmount() {
    silverAmount_ = 100;
    goldCount_ = 1;
    goldToSilver_ = false;
}

void ExchangeLayer::pushDirectionBtn(engine::Ref* sender) {
    // One question at a time (a second tap in the same frame opens nothing).
    if (getChildByTag(kQuestion)) return;
    ui::playSound("button.mp3");
    // Set before the balance checks because they, the labels and exchange() all depend on the
    // direction. A refused tap leaves it changed, which does no harm as the next tap sets it
    // again.
    goldToSilver_ = tagOf(sender) == kToSilver;
    const int silver = Wallet::instance().silver();
    const int gold = Wallet::instance().gold();
    if (goldToSilver_ && gold <= 0) {
        refuse(8);
        return;
    }
    // 99 silver is refused and 100 passes. Having one full step also means that the upper limit in
    // pushUpDownBtn starts at 1 or more.
    if (!goldToSilver_ && silver <= 99) {
        refuse(7);
        return;
    }

    const engine::Size vs = ui::visibleSize();
    const float px = vs.width / 2, py = vs.height / 2 + 20;
    auto* modal = ModalLayer::create();
    // One constant is both z-order and tag; by the tag the guard above, the arrows and the closing
    // methods find the question.
    addChild(modal, kQuestion, kQuestion);
    place(modal, ui::sprite("popup004.png"), px, py, 1, kPanel);
    place(modal, ui::label(goldToSilver_ ? "兑换银小判" : "兑换金小判", 14), px, py + 86, 20);
    auto amount = [this](engine::Ref* s) { pushUpDownBtn(s); };
    place(modal, ui::arrow(kDown, true, amount, 0.6f), px - 60, py + 50, 24, kDownMenu);
    place(modal, ui::arrow(kUp, false, amount, 0.6f), px + 60, py + 50, 24, kUpMenu);

    // The paying currency above, the received one below.
    const float ys = goldToSilver_ ? 0 : 50, yg = goldToSilver_ ? 50 : 0;
    const engine::Vec2 leftAnchored(0, 0.5f);
    place(modal, ui::sprite("koban01.png"), px - 24, py + ys, 21);
    // Anchored at its left edge, so a longer number grows to the right, away from the coin
    // picture.
    place(modal, ui::label(pieces(silverAmount_), 14, engine::Color3B::black(), leftAnchored), px - 14, py + ys, 20,
          kSilverLabel);
    place(modal, ui::label("↓", 16), px, py + 24, 20);
    place(modal, ui::sprite("koban02.png"), px - 24, py + yg, 21);
    place(modal, ui::label(pieces(goldCount_), 14, engine::Color3B::black(), leftAnchored), px - 14, py + yg, 20,
          kGoldLabel);
    place(modal, ui::label("要兑换吗？", 16), px, py - 46, 20);
    auto answer = [this](engine::Ref* s) { doExchange(s); };
    if (auto* menu = answers(kYes, answer, kNo, answer)) {
        place(modal, menu, px, py - 76, 51, kAnswerMenu);
        // The back key answers no, so leaving that way also resets the amounts in doExchange.
        ui::backPresses(modal, menu->getChildByTag<engine::MenuItem>(kNo));
    }
}

void ExchangeLayer::pushUpDownBtn(engine::Ref* sender) {
    // The number of whole steps the paying balance covers: 250 silver gives 2, as the integer
    // division drops the rest.
    const int most = goldToSilver_ ? Wallet::instance().gold() : Wallet::instance().silver() / 100;
    const int tag = tagOf(sender);
    const int before = goldCount_;
    if (tag == kDown && goldCount_ > 1) --goldCount_;
    else if (tag == kUp && goldCount_ < most) ++goldCount_;
    if (goldCount_ != before) ui::playSound("button.mp3");
    // Worked out from the count instead of being stepped beside it, so the two cannot drift apart.
    silverAmount_ = 100 * goldCount_;
    if (auto* modal = getChildByTag(kQuestion)) {
        if (auto* l = dynamic_cast<engine::Label*>(modal->getChildByTag(kSilverLabel))) l->setString(pieces(silverAmount_));
        if (auto* l = dynamic_cast<engine::Label*>(modal->getChildByTag(kGoldLabel))) l->setString(pieces(goldCount_));
    }
}

// One currency is the price and the other the gain, with zeros elsewhere. For a count of 3, gold
// to silver gives priceB 3 and gainSilver 300; silver to gold gives priceA 300 and gainGold 3.
ShopLayer::Deal ExchangeLayer::exchange() const {
    Deal deal;
    deal.priceA = goldToSilver_ ? 0 : silverAmount_;
    deal.priceB = goldToSilver_ ? goldCount_ : 0;
    deal.gainSilver = goldToSilver_ ? silverAmount_ : 0;
    deal.gainGold = goldToSilver_ ? 0 : goldCount_;
    deal.silverShortCode = 7;
    deal.goldShortCode = 8;
    deal.flag = keys::isCoinUpdate;
    deal.message = "兑换完成！";
    deal.sound = "register.mp3";
    return deal;
}

void ExchangeLayer::doExchange(engine::Ref* sender) {
    if (tagOf(sender) == kNo) {
        removeChildByTag(kQuestion);
        resetAmount();
        return;
    }
    if (tagOf(sender) != kYes) return;
    // Exchanged already: the result is up (two taps in one frame pay once).
    if (getChildByTag(kResult)) return;
    // The question stays up beneath the result until endExchange removes both.
    conclude(exchange(), kResult, [this](engine::Ref* s) { endExchange(s); });
}

void ExchangeLayer::endExchange(engine::Ref*) {
    removeChildByTag(kQuestion);
    removeChildByTag(kResult);
    resetAmount();
}
