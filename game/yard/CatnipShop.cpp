/*
 * Draws the catnip object with its gauge on the yard, and runs the shop from its cells through a
 * confirmation card to the purchase. The rows in catnips_ are the shared state: load() has to fill
 * them before the object or the shop is drawn, and a purchase reads them again. A tap travels by
 * node tag, from 260 + index on a cell to 460 + index on the buy button and back to a catnip
 * number in buy(). Taps on the object and the close buttons go out through hooks_, so the hooks
 * have to be set before that.
 */
#include "yard/CatnipShop.h"

#include <cstdio>
#include <cstdlib>

#include "boot/ErrorLayer.h"
#include "boot/ModalLayer.h"
#include "data/Keys.h"
#include "data/Row.h"
#include "data/Wallet.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {


using row::integer;
using row::text;

// Price of a catnip and whether it is paid in gold.
int priceOf(const Util::Row& row, bool* gold) {
    *gold = integer(row, 4) == 0;
    // Column 4 wins unless it is 0: a row with 0 and 30 costs 30 in gold, a row with 500 in column
    // 4 costs 500 and *gold is false.
    return *gold ? integer(row, 5) : integer(row, 4);
}

// Goes by position in the list, not by catnip number; positions 2 and 3 have no lock.
bool locked(int index) {
    return (index == 0 && !keys::get(keys::isGradeA)) || (index == 1 && !keys::get(keys::isGradeB));
}

engine::Label* label(const std::string& s, engine::Color3B colour) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", 12);
    l->setColor(colour);
    return l;
}

std::string priceText(int price) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d 枚", price);
    return buf;
}

std::string frame(const char* pattern, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

void addTo(engine::Node* parent, engine::Node* child, engine::Vec2 at, int z, int tag) {
    // A picture that could not be made is left out and the rest of the popup still builds.
    if (!child) return;
    child->setPosition(at);
    parent->addChild(child, z, tag);
}

} // namespace

void CatnipShop::load() { catnips_ = Util::catalogueCatnips(); }

int CatnipShop::grade() const {
    const int used = inUse();
    return used < 0 ? 0 : integer(catnips_[static_cast<std::size_t>(used)], 0);
}

// Works out the state without storing it; CatRoster::arrive() stores it together with the visit. A
// charge of 5 gives 4 and stays in use, a charge of 1 gives 0 and is put away.
std::optional<Util::CatnipState> CatnipShop::nextCharge() const {
    const int used = inUse();
    if (used < 0) return std::nullopt;
    const Util::Row& r = catnips_[static_cast<std::size_t>(used)];
    const int charge = integer(r, 7);
    return Util::CatnipState{integer(r, 0), charge - 1, charge != 1};
}

void CatnipShop::refresh() {
    load();
    // The old nodes go first because showObject() adds new ones under the same tags without
    // looking for existing ones.
    removeObject();
    showObject();
}

int CatnipShop::inUse() const {
    int found = -1;
    for (std::size_t i = 0; i < catnips_.size(); ++i)
        if (integer(catnips_[i], 8) == 1) found = static_cast<int>(i);  // the last one counts
    return found;
}

void CatnipShop::removeObject() {
    for (int tag : {YardTags::kHudCatnipMenu, YardTags::kCatnipGaugeBack, YardTags::kCatnipGaugeFill, YardTags::kCatnipGaugeCover}) yard_.layer().removeChildByTag(tag);
}

// With no catnip set out the button still appears, with its own picture, and the gauge is skipped.
void CatnipShop::showObject() {
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    const int used = inUse();
    const int no = used < 0 ? 0 : integer(catnips_[used], 0);
    const int limit = used < 0 ? 0 : integer(catnips_[used], 6);
    const int charge = used < 0 ? 0 : integer(catnips_[used], 7);

    char name[32];
    std::snprintf(name, sizeof name, "matatabi%02d.png", no == 0 ? 3 : no == 4 ? 2 : 1);
    // The HUD's handler of button 60 opens the catnip shop.
    auto* button = ui::button(name, [this](engine::Ref* sender) { hooks_.onObjectTapped(sender); }, YardTags::kHudCatnipButton);
    if (!button) return;
    const float b = button->getBoundingBox().size.height;
    auto* menu = engine::Menu::create(button);
    menu->setPosition(w / 2 - 108, h - b / 2);
    yard_.layer().addChild(menu, 21, YardTags::kHudCatnipMenu);
    if (no == 0) return;

    const engine::Vec2 at(menu->getPositionX() - 40, h - b + 6);
    if (auto* back = ui::sprite("gauge.png")) {
        back->setAnchorPoint({0.5f, 0});
        back->setPosition(at);
        yard_.layer().addChild(back, 22, YardTags::kCatnipGaugeBack);
    }
    if (auto* fill = ui::sprite("gauge.png")) {
        static constexpr engine::Color3B kTints[] = {{162, 40, 36}, {137, 169, 53}, {70, 140, 158}, {245, 205, 31}};
        // Anchored at the bottom edge, so scaling the height empties the gauge from the top down.
        fill->setAnchorPoint({0.5f, 0});
        fill->setPosition(at);
        // Numbers 1 to 4 index the four tints; another number keeps the picture's own colour
        // instead of reading past the table.
        if (no >= 1 && no <= 4) fill->setColor(kTints[no - 1]);
        // The cast to float matters, since 3 / 10 in whole numbers would be 0; here it gives 0.3.
        // A limit of 0 gives an empty gauge.
        fill->setScaleY(limit > 0 ? static_cast<float>(charge) / static_cast<float>(limit) : 0.0f);
        yard_.layer().addChild(fill, 23, YardTags::kCatnipGaugeFill);
    }
    std::snprintf(name, sizeof name, "gauge%02d.png", no);
    if (auto* cover = ui::sprite(name)) {
        cover->setPosition(at);
        yard_.layer().addChild(cover, 24, YardTags::kCatnipGaugeCover);
    }
}

void CatnipShop::open() {
    // One popup at a time. closeShop() just removes the layer, so whoever closes the shop also has
    // to clear the busy flag set at the end of this method.
    if (yard_.popupBusy()) return;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* shop = ModalLayer::create();
    yard_.layer().addChild(shop, YardTags::kCatnipShop, YardTags::kCatnipShop);

    const float titleY = h / 2 + 150;
    addTo(shop, ui::sprite("tittlebar002.png"), {w / 2, titleY}, 30, 300);
    if (auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { hooks_.close(s); }, 240)) {
        auto* menu = engine::Menu::create(close);
        addTo(shop, menu, {w / 2 + 95, titleY}, 31, 230);
        ui::backPresses(shop, close);
    }

    for (int j = 0; j < 4 && j < static_cast<int>(catnips_.size()); ++j) {
        const Util::Row& row = catnips_[j];
        const engine::Vec2 c(w / 2 + (j % 2 == 0 ? -60.0f : 60.0f), h / 2 + (j < 2 ? 65.0f : -65.0f));
        auto* cell = ui::button("popup001.png", [this](engine::Ref* s) { pushItem(s); }, 260 + j);
        if (cell) addTo(shop, engine::Menu::create(cell), c, 30, 250 + j);
        auto* picture = ui::sprite(frame("itemA_%02d.png", j + 1));
        addTo(shop, picture, c + engine::Vec2(0, 18), 31, 301 + j);
        // A locked cell is greyed but still takes taps, so that pushItem() can answer with an
        // error popup.
        if (locked(j)) {
            addTo(shop, ui::sprite("rock.png"), c + engine::Vec2(0, 10), 35, 320 + j);
            if (picture) picture->setColor(engine::Color3B::gray());
            if (cell) {
                cell->setColor(engine::Color3B::gray());
                if (auto* n = cell->getNormalImage()) n->setColor(engine::Color3B::gray());
                if (auto* s = cell->getSelectedImage()) s->setColor(engine::Color3B::gray());
            }
        }
        addTo(shop, label(text(row, 2), engine::Color3B::black()), c - engine::Vec2(0, 24), 31, 350 + j);
        auto* coin = ui::sprite(frame("koban%02d.png", j == 3 ? 2 : 1));
        addTo(shop, coin, c + engine::Vec2(-18, -40), 31, 310 + j);
        bool gold = false;
        auto* price = label(priceText(priceOf(row, &gold)), {255, 0, 0});
        addTo(shop, price, c + engine::Vec2(10, -42), 31, 360 + j);
        ui::keepRightOf(price, coin);  // "1200 枚" clears its coin
    }
    hooks_.addMenuBar(shop);
    yard_.setPopupBusy(true);
}

void CatnipShop::pushItem(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    ui::playSound("button.mp3");
    // Undoes the 260 + index tag given in open(); the range check rejects a sender with a foreign
    // tag.
    const int j = node->getTag() - 260;
    if (j < 0 || j >= static_cast<int>(catnips_.size())) return;
    if (j == 0 && !keys::get(keys::isGradeA)) {
        ErrorLayer::show(&yard_.layer(), 4, 0, 40000, 40000);
        return;
    }
    if (j == 1 && !keys::get(keys::isGradeB)) {
        ErrorLayer::show(&yard_.layer(), 5, 0, 40000, 40000);
        return;
    }
    // A second tap replaces the card instead of stacking another one under the same tag.
    yard_.layer().removeChildByTag(YardTags::kCatnipConfirm);
    const Util::Row& row = catnips_[j];
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* card = ModalLayer::create();
    yard_.layer().addChild(card, YardTags::kCatnipConfirm, YardTags::kCatnipConfirm);
    addTo(card, ui::sprite("popup004.png"), {w / 2, h / 2}, 40, 500);
    addTo(card, ui::sprite(frame("itemA_%02d.png", j + 1)), {w / 2, h / 2 + 75}, 41, 501);
    addTo(card, label(text(row, 2), engine::Color3B::black()), {w / 2, h / 2 + 33}, 41, 550);
    auto* coin = ui::sprite(frame("koban%02d.png", j == 3 ? 2 : 1));
    addTo(card, coin, {w / 2 - 18, h / 2 + 17}, 41, 502);
    bool gold = false;
    auto* price = label(priceText(priceOf(row, &gold)), {255, 0, 0});
    addTo(card, price, {w / 2 + 10, h / 2 + 15}, 41, 551);
    ui::keepRightOf(price, coin);
    std::string about = text(row, 3);
    // A slash in the stored description marks a line break. The label has a fixed width of 180 and
    // a free height, so longer lines wrap as well.
    Util::replaceAll(about, "/", "\n");
    auto* desc = engine::Label::createWithSystemFont(about, "Helvetica", 12, engine::Size(180, 0),
                                                     engine::TextHAlignment::Left);
    desc->setColor(engine::Color3B::black());
    desc->setAnchorPoint({0.5f, 1});
    addTo(card, desc, {w / 2, h / 2}, 41, 552);
    addTo(card, label("要购买吗？", engine::Color3B::black()), {w / 2, h / 2 - 60}, 41, 553);
    // The tag becomes 460 + j, as the cell's own is 260 + j. buy() subtracts 459, so the third
    // cell goes 262, 462, 3; this relies on the row at index j having catnip number j + 1.
    auto* yes = ui::button("buttonA_01.png", [this](engine::Ref* s) { buy(s); }, 200 + node->getTag());
    auto* cancel = ui::button("buttonA_02.png", [this](engine::Ref*) { closeConfirm(); }, 470);
    ui::backPresses(card, cancel);
    if (yes && cancel) {
        auto* menu = engine::Menu::create(yes, cancel);
        menu->alignItemsHorizontallyWithPadding(10);
        addTo(card, menu, {w / 2, h / 2 - 85}, 41, 450);
    }
}

// Takes a catnip number, not an index, and gives -1 when no row has it. The grade locks are
// checked in pushItem(), before the card opens, so another caller has to check them itself.
int CatnipShop::purchase(int no) {
    int index = -1;
    for (std::size_t i = 0; i < catnips_.size(); ++i)
        if (integer(catnips_[i], 0) == no) index = static_cast<int>(i);
    if (index < 0) return -1;
    const Util::Row bought = catnips_[index];
    const int priceA = integer(bought, 4), priceB = integer(bought, 5);
    Wallet& wallet = Wallet::instance();
    // A refused purchase changes nothing.
    if (const auto refusal = wallet.canSpend(priceA, priceB); refusal != Wallet::Result::ok)
        return Wallet::errorCode(refusal);

    // The chosen catnip is set out (full charge) and every other one put
    // away, all at once, and paid for (Wallet::buy).
    std::vector<Util::CatnipState> before, after;
    // Say number 1 is in use with 4 charges left and number 2, with a limit of 10, is bought:
    // after holds 1 with 4 and not in use, 2 with 10 and in use. Buying the one in use fills it up
    // to its limit and does not add to what is left.
    for (const auto& row : catnips_) {
        const int n = integer(row, 0);
        before.push_back({n, integer(row, 7), integer(row, 8) != 0});
        after.push_back(n == no ? Util::CatnipState{n, integer(bought, 6), true}
                                : Util::CatnipState{n, integer(row, 7), false});
    }
    // The first function stores the new states and the second writes the old ones back, which
    // gives the wallet a way to undo the change.
    const auto result = wallet.buy(
        priceA, priceB, [&] { return Util::updateCatnip(after); },
        [&] { return Util::updateCatnip(before); });
    if (result != Wallet::Result::ok) return Wallet::errorCode(result);
    // Read again before drawing, so the gauge and nextCharge() work from the new charge.
    catnips_ = Util::catalogueCatnips();

    removeObject();
    showObject();
    ui::playSound("register.mp3");
    hooks_.onPurchased();
    return 0;
}

void CatnipShop::buy(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const int result = purchase(node->getTag() - 459);
    if (result > 0) {
        ErrorLayer::show(&yard_.layer(), result, 0, 40000, 40000);
        return;
    }
    if (result < 0) return;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    yard_.layer().removeChildByTag(YardTags::kCatnipNotice);
    auto* notice = ModalLayer::create();
    yard_.layer().addChild(notice, YardTags::kCatnipNotice, YardTags::kCatnipNotice);
    addTo(notice, ui::sprite("popup002.png"), {w / 2, h / 2 + 20}, 50, 700);
    addTo(notice, label("购买成功！", engine::Color3B::black()), {w / 2, h / 2 + 30}, 51, 750);
    if (auto* ok = ui::button("buttonA_03.png", [this](engine::Ref* s) { hooks_.close(s); }, 660)) {
        addTo(notice, engine::Menu::create(ok), {w / 2, h / 2 - 10}, 51, 650);
        ui::backPresses(notice, ok);
    }
}

// These three just take their layer away; they leave the busy flag set by open() as it is.
void CatnipShop::closeShop() { yard_.layer().removeChildByTag(YardTags::kCatnipShop); }
void CatnipShop::closeConfirm() { yard_.layer().removeChildByTag(YardTags::kCatnipConfirm); }
void CatnipShop::closeNotice() { yard_.layer().removeChildByTag(YardTags::kCatnipNotice); }
