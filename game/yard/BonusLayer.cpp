/*
 * Offers gifts in a popup and pays them when its button is pressed. Each show method works out the
 * gift and builds a panel through addPanel, and its button leads to the matching close method,
 * which stores the gift with its marks and passes the outcome to closeGift. The login amounts wait
 * in silverGift_ and goldGift_ between the two, while the event popup carries its milestone in the
 * button's tag.
 */
#include "yard/BonusLayer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "boot/ErrorLayer.h"
#include "boot/ModalLayer.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "data/Wallet.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {

// A missing column reads as 0 here and as an empty string in text, so a short or empty catalogue
// row still gives a usable popup.
int field(const Util::Row& row, std::size_t i) { return i < row.size() ? std::atoi(row[i].c_str()) : 0; }
std::string text(const Util::Row& row, std::size_t i) { return i < row.size() ? row[i] : std::string(); }

// The pattern must hold exactly one integer placeholder, as one int is passed. The result is cut
// at 95 bytes, and Chinese characters take several bytes each.
std::string format(const char* pattern, int n) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

engine::Label* blackLabel(const std::string& s, float size) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size, engine::Size(0, 0),
                                                  engine::TextHAlignment::Center);
    l->setColor(engine::Color3B(0, 0, 0));
    return l;
}

// A null child is ignored, so callers can pass the result of ui::sprite straight in and a missing
// picture leaves a gap.
void put(engine::Node* parent, engine::Node* n, float x, float y, int z, int tag = -1) {
    if (!parent || !n) return;
    n->setPosition(x, y);
    parent->addChild(n, z, tag);
}

// The glow behind a gift: brightens and fades back, for as long as it shows.
void addGlow(engine::Node* panel, float x, float y) {
    auto* glow = ui::sprite("complete03.png");
    if (!glow) return;
    put(panel, glow, x, y, 21);
    glow->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.8f, 250), engine::FadeTo::create(0.8f, 120))));
}

// A coin picture ending at (x, y) and its amount beginning there.
void addCoinLine(engine::Node* panel, const char* coin, const std::string& amount, float size, float x, float y,
                 int z) {
    // The picture is anchored at its right edge and the text at its left, so the pair meets at x
    // however many digits the amount has.
    if (auto* pic = ui::sprite(coin)) {
        pic->setAnchorPoint(engine::Vec2(1, 0.5f));
        put(panel, pic, x, y, z);
    }
    auto* l = blackLabel(amount, size);
    l->setAnchorPoint(engine::Vec2(0, 0.5f));
    put(panel, l, x, y, z);
}

void addButton(engine::Node* panel, const char* frame, engine::MenuItem::Callback cb, int tag, float x, float y) {
    auto* item = ui::button(frame, std::move(cb), tag);
    if (!item || !panel) return;
    auto* menu = engine::Menu::create(item);
    put(panel, menu, x, y, 22, BonusLayer::kMenu);
    // The popup (the panel's modal) closes on the back key as its button does.
    ui::backPresses(panel->getParent() ? panel->getParent() : panel, item);
}

} // namespace

// The layer is autoreleased, so the caller has to add it to a parent to keep it alive.
BonusLayer* BonusLayer::create() {
    auto* layer = new BonusLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool BonusLayer::init() {
    setColor(engine::Color3B(0, 0, 0));
    setOpacity(0);
    setContentSize(ui::visibleSize());
    ui::swallowTouches(this);
    return true;
}

// Milestone 3 falls through to 501, as does any value other than 5 and 10.
int BonusLayer::eventItemFor(int milestone) {
    if (milestone == 5) return 502;
    if (milestone == 10) return 503;
    return 501;
}

engine::Sprite* BonusLayer::addPanel() {
    // A second show call on the same layer replaces the popup instead of stacking another on top.
    removeChildByTag(kPopup);
    auto* modal = ModalLayer::create();
    modal->setOpacity(80);
    addChild(modal, 999, kPopup);
    auto* panel = ui::sprite("popup004.png");
    // Without its picture the panel still carries the button, so the popup
    // can always be closed.
    if (!panel) panel = engine::Sprite::create();
    const engine::Size vs = ui::visibleSize();
    panel->setPosition(vs.width / 2, vs.height / 2);
    modal->addChild(panel, 20, kPanel);
    return panel;
}

// ---- login bonus

void BonusLayer::showLoginBonus() {
    // Both amounts are set afresh, so nothing is left over from an earlier showing. Without a
    // satisfied departure the gift stays at 150 silver and no gold.
    silverGift_ = 150;
    goldGift_ = 0;
    int kind = 0;
    bool mark = false;
    Util::Row about;
    // One entry per satisfied departure: kinds that left satisfied more often
    // send the gift more often.
    const std::vector<int> shipped = Util::departedKinds(false);
    if (!shipped.empty()) {
        kind = shipped[static_cast<std::size_t>(Util::randomBelow(static_cast<double>(shipped.size())))];
        about = Util::catalogueKind(kind);
        // The share is a percentage below 50. With a silver price of 200 and a draw of 30, 200 *
        // 30 / 100 adds 60, making 210; the integer division drops fractions.
        const int share = Util::randomBelow(50);
        silverGift_ += field(about, 4) * share / 100;
        if (field(about, 5) != 0) goldGift_ = 1;
        // From the tenth satisfied departure of this kind, 100 silver is added and the panel uses
        // a different picture.
        if (Util::successfulDepartures(kind) > 9) {
            silverGift_ += 100;
            mark = true;
        }
    }

    // The amounts are final before the panel is built, so the figures shown are the ones that
    // closeLoginBonus pays.
    auto* panel = addPanel();
    const float w = panel->getContentSize().width, h = panel->getContentSize().height;
    put(panel, ui::sprite("loginbonus01.png"), w / 2, h - 20, 21);
    // Kind 0 means that no sender was drawn, so the cat's picture and the line naming it are left
    // out.
    if (kind != 0) {
        put(panel, ui::sprite(mark ? "loginbonus02_2.png" : "loginbonus02_1.png"), w / 2 - 26, h / 2 + 35, 23);
        put(panel, ui::sprite(format("cat%03d_01.png", kind)), w / 2 + 14, h / 2 + 55, 22, kind);
        put(panel, blackLabel("来自" + text(about, 0), 16), w / 2, h / 2, 20);
    } else {
        put(panel, ui::sprite("loginbonus02_1.png"), w / 2, h / 2 + 55, 23);
    }
    addGlow(panel, w / 2, h / 2 + 55);
    put(panel, blackLabel("收到了礼物！", 16), w / 2, h / 2 - 17, 20);
    addCoinLine(panel, "koban01.png", format("%d枚", silverGift_), 16, w / 2 - 46, h / 2 - 50, 21);
    addCoinLine(panel, "koban02.png", format("%d枚", goldGift_), 16, w / 2 + 26, h / 2 - 50, 21);
    addButton(panel, "buttonA_03.png", [this](engine::Ref* s) { closeLoginBonus(s); }, kButton, w / 2, h / 2 - 85);
}

void BonusLayer::closeLoginBonus(engine::Ref*) {
    ui::playSound("button.mp3");
    // The gift and the mark that it was given are saved together: when the
    // save fails it is offered again at the next start.
    keys::set(keys::isCoinUpdate, true);
    keys::set(keys::isLoginBonus, false);
    keys::set(keys::loginBonusDate, Util::nowText());
    // The credit comes after the marks because it is the step that saves them, and its result
    // tells closeGift whether to report an error.
    closeGift(Wallet::instance().credit(silverGift_, goldGift_));
}

// The error goes onto the parent, not onto this layer, so that it outlives the popup. It has to be
// shown before the removal, after which getParent would no longer lead to the host.
void BonusLayer::closeGift(bool stored) {
    if (!stored)
        if (engine::Node* host = getParent())
            ErrorLayer::show(host, ErrorLayer::kStorageError, 0, ErrorLayer::kReplyZ);
    removeFromParent();
}

// ---- new-year gift

void BonusLayer::showNewYearBonus() {
    auto* panel = addPanel();
    const float w = panel->getContentSize().width, h = panel->getContentSize().height;
    put(panel, ui::sprite("osyougatsu1.png"), w / 2, h - 20, 21);
    put(panel, ui::sprite("osyougatsu2.png"), w / 2, h / 2 + 52, 23);
    put(panel, blackLabel("恭贺新禧，", 11), w / 2, h / 2 + 4, 20);
    put(panel, blackLabel("新年快乐喵！", 11), w / 2, h / 2 - 10, 20);
    put(panel, blackLabel("今年也请多多关照Quillbrook，", 11), w / 2, h / 2 - 24, 20);
    put(panel, blackLabel("拜托啦喵！", 11), w / 2, h / 2 - 38, 20);
    // The 5 in this text must match the gold credited in closeNewYearBonus, as the two are
    // separate literals.
    addCoinLine(panel, "koban02.png", format("送你%d枚金小判！", 5), 12, w / 2 - 30, h / 2 - 64, 21);
    addButton(panel, "buttonA_05.png", [this](engine::Ref* s) { closeNewYearBonus(s); }, kButton, w / 2,
              h / 2 - 90);
}

void BonusLayer::closeNewYearBonus(engine::Ref*) {
    ui::playSound("button.mp3");
    keys::set(keys::isNewYearUpdate, true);
    keys::set(keys::isNewYearBonus, true);
    // The first four characters of the time text are the year, stored as a number.
    keys::set(keys::newYearBonusYear, std::atoi(Util::nowText().substr(0, 4).c_str()));
    closeGift(Wallet::instance().credit(0, 5));
}

// ---- event gifts

void BonusLayer::showEventBonus(int milestone) {
    // The item number serves twice: 502 names the picture "itemC_502.png", and less 464 it gives
    // row 38 of the item catalogue.
    const int item = eventItemFor(milestone);
    auto* panel = addPanel();
    const float w = panel->getContentSize().width, h = panel->getContentSize().height;
    put(panel, ui::sprite("seikoubonus.png"), w / 2, h - 20, 21);
    if (auto* pic = ui::sprite(format("itemC_%02d.png", item))) {
        if (milestone == 10) pic->setScale(0.5f);
        put(panel, pic, w / 2, h / 2 + 55, 23);
    }
    addGlow(panel, w / 2, h / 2 + 55);
    // The guest's name comes from kind 501 at every milestone.
    put(panel, blackLabel("成功招待" + text(Util::catalogueKind(501), 0), 12), w / 2, h / 2 + 8, 20);
    put(panel, blackLabel(format("已经%d次啦！", milestone), 12), w / 2, h / 2 - 9, 20);
    put(panel, blackLabel("送你一件道具：", 12), w / 2, h / 2 - 26, 20);
    // Event items follow the 36 ordinary ones in the item catalogue.
    put(panel, blackLabel(text(Util::catalogueItem(item - 464), 2), 12), w / 2, h / 2 - 50, 20);
    // The milestone replaces kButton as the tag, which is how closeEventBonus learns which gift to
    // give.
    addButton(panel, "buttonA_05.png", [this](engine::Ref* s) { closeEventBonus(s); }, milestone, w / 2,
              h / 2 - 85);
}

void BonusLayer::closeEventBonus(engine::Ref* sender) {
    // A sender that is not a node carries no milestone, so nothing is given and the popup stays
    // open.
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const int milestone = node->getTag();
    ui::playSound("button.mp3");
    // The item is stored first and the marks are flushed after it. A result of 0 means that no
    // item was stored, and then the marks stay as they were. If the flush fails, the item is
    // deleted again, so the player does not keep a gift that was not recorded as given.
    const int no = Util::addPlacedItem(eventItemFor(milestone), 0, 0);
    bool stored = no != 0;
    if (stored) {
        keys::set(keys::cat_501_sum, milestone);
        keys::set(keys::isNewItem, true);
        stored = keys::flush();
        if (!stored) Util::deletePlacedItem(no);  // offered again after the next such visit
    }
    closeGift(stored);
}
