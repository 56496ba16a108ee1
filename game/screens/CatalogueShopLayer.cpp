/*
 * Shows catalogue rows as pages of four tiles and leads from a tapped tile through a question to a
 * purchase. initShop stores the rows and the Look that the drawing and lookup methods read, so it
 * has to run before them. The tiles and popup parts are loose children of the layer, found again
 * by tag, which is how paging and closing remove them. popupOpen_ links the two: while it is set,
 * further taps on tiles are ignored and tiles drawn by a swipe stay disabled. The derived shop's
 * deal describes the purchase, and buyItem or purchase carries it out.
 */
#include "screens/CatalogueShopLayer.h"

#include <cstdio>
#include <tuple>

#include "data/Row.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {

const engine::Color3B kRed(255, 0, 0);

std::string priceText(int price) { return std::to_string(price) + " 枚"; }

} // namespace

// Draws nothing itself: tiles appear once showPage runs.
bool CatalogueShopLayer::initShop(Util::Rows rows, const Look& look) {
    initLayer();
    rows_ = std::move(rows);
    look_ = look;
    // Swipes page, also while the popup is open; the layer keeps every
    // touch from the yard beneath.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        touchStartX_ = t->getLocation().x;
        touchStartY_ = t->getLocation().y;
        return true;
    };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
        // Start minus end, so a finger moving left gives a positive d and pages forward: from x
        // 250 to x 120, d is 130 and the next page comes. Exactly 100 points does nothing.
        const int d = static_cast<int>(touchStartX_ - t->getLocation().x);
        if (d < -100) pageChange(false);
        else if (d > 100) pageChange(true);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// (50, 30) gives 50 in silver, (0, 30) gives 30 in gold, and (0, 0) gives 0 in silver. gold may be
// null.
int CatalogueShopLayer::priceOf(int priceA, int priceB, bool* gold) {
    if (gold) *gold = priceA == 0 && priceB != 0;
    return priceA != 0 ? priceA : priceB;
}

std::pair<std::string, bool> CatalogueShopLayer::tileName(const std::string& name) {
    if (Util::utf8Length(name) < 12) return {name, false};
    const auto parts = Util::split(name, '(');
    // Without a "(" there is no second part: one line.
    if (parts.size() < 2) return {name, false};
    // The split drops the bracket, so it is put back at the head of the second line:
    // "abcdefgh(ijkl)" becomes "abcdefgh" above "(ijkl)".
    return {parts[0] + "\n(" + parts[1], true};
}

void CatalogueShopLayer::tintGray(engine::MenuItemSprite* item) {
    if (!item) return;
    item->setColor(engine::Color3B::gray());
    if (auto* n = item->getNormalImage()) n->setColor(engine::Color3B::gray());
    if (auto* s = item->getSelectedImage()) s->setColor(engine::Color3B::gray());
}

// Null means there is no such number, and callers must check for it. With three rows numbered 1, 2
// and 5, row(5) finds the last one when rowsByNumber is set and returns null when it is not. The
// pointer leads into rows_, so it lasts only as long as rows_ is unchanged.
const Util::Row* CatalogueShopLayer::row(int i) const {
    if (look_.rowsByNumber) {
        for (const auto& r : rows_)
            if (row::integer(r, 0) == i) return &r;
        return nullptr;
    }
    if (i < 1 || i > static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(i - 1)];
}

std::string CatalogueShopLayer::name(int i) const {
    const Util::Row* r = row(i);
    return r ? row::text(*r, 2) : std::string();
}

std::pair<int, int> CatalogueShopLayer::prices(const Util::Row& r) const {
    return {row::integer(r, look_.priceColumn), row::integer(r, look_.priceColumn + 1)};
}

ShopLayer::Deal CatalogueShopLayer::newThing(int i, std::function<int()> record, std::function<void(int)> unrecord,
                                             keys::BoolKey flag) const {
    Deal deal;
    // row(i) is not checked here, so number i must exist; purchase and buyItem test that before
    // they ask for the deal.
    std::tie(deal.priceA, deal.priceB) = prices(*row(i));
    // A null Undo tells the caller that nothing was stored. Otherwise the undo keeps the row
    // number it was given and its own copy of unrecord, so it can take back that very thing later.
    deal.store = [record = std::move(record), unrecord = std::move(unrecord)]() -> Undo {
        const int no = record();
        if (no == 0) return nullptr;
        return [unrecord, no] { unrecord(no); };
    };
    deal.flag = flag;
    deal.message = "购买成功！";
    deal.sound = "register.mp3";
    return deal;
}

engine::Sprite* CatalogueShopLayer::picture(int i, bool scaled) const {
    char frame[32];
    std::snprintf(frame, sizeof frame, look_.picture, i);
    auto* sprite = ui::sprite(frame);
    if (sprite && scaled && look_.pictureScale) sprite->setScale(look_.pictureScale(sprite->getContentSize(), i));
    return sprite;
}

// The price is centred at its place; on a tile (and in the food and item
// popups) never over the coin before it: a long price (four digits and
// more) moves right just enough.
void CatalogueShopLayer::addPrice(engine::Node* price, const engine::Node* coin, float x, float y, bool clearsCoin,
                                  int z, int tag) {
    price->setPosition(x, y);
    // Comes after setPosition, which would otherwise put a long price back over the coin.
    if (clearsCoin) ui::keepRightOf(price, coin);
    addChild(price, z, tag);
}

void CatalogueShopLayer::showPage(int page) {
    page_ = page;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    // Page 2 covers numbers 5 to 8.
    for (int i = 4 * page - 3; i <= 4 * page; ++i) {
        const Util::Row* r = row(i);
        if (!r) continue;  // a catalogue shorter than the pages: the tile stays empty
        // Odd numbers stand on the left, and the first two of a page stand above the other two:
        // number 7 is bottom left.
        const float cx = w / 2 + (i % 2 == 1 ? -60.0f : 60.0f);
        const float cy = h / 2 + ((i - 1) % 4 < 2 ? 65.0f : -65.0f);

        auto* tile = ui::button("popup001.png", [this](engine::Ref* s) { pushItemBtn(s); }, i + kButton);
        engine::Menu* menu = tile ? engine::Menu::create(tile) : nullptr;
        place(this, menu, cx, cy, 19, i + kTileMenu);
        auto* sprite = picture(i, true);
        place(this, sprite, cx, cy + 18, 20, i + kPicture);

        const auto [text, twoLines] = look_.smallNames ? tileName(name(i)) : std::make_pair(name(i), false);
        place(this, ui::label(text, look_.smallNames ? 10 : 12), cx, twoLines ? cy - 20 : cy - 24, 31, i + kName);

        bool gold = false;
        const auto [priceA, priceB] = prices(*r);
        const int price = priceOf(priceA, priceB, &gold);
        auto* coin = ui::sprite(gold ? "koban02.png" : "koban01.png");
        place(this, coin, cx - 18, cy - 40, 31, i + kCoinIcon);
        addPrice(ui::label(priceText(price), 12, kRed), coin, cx + 10, cy - 42, true, 31, i + kPrice);

        decorateTile(i, cx, cy, tile, sprite);
        // A tile drawn while the popup is open (a swipe) stays disabled.
        if (menu && (popupOpen_ || !tileEnabled(i))) menu->setEnabled(false);
    }

    auto select = [this](engine::Ref* s) { pushPageArrow(s); };
    if (page != 1) place(this, ui::arrow(kLeftArrow, true, select), 30, h / 2, 24, kLeftArrowMenu);
    if (page != look_.pages) place(this, ui::arrow(kRightArrow, false, select), w - 30, h / 2, 24, kRightArrowMenu);
}

void CatalogueShopLayer::pageChange(bool next) {
    // The old page is cleared while page_ still names it; showPage overwrites page_, and the old
    // tags could no longer be worked out.
    for (int i = 4 * page_ - 3; i <= 4 * page_; ++i) {
        for (int t : {kPicture, kTileMenu, kButton, kCoinIcon, kName, kPrice}) removeChildByTag(i + t);
        if (look_.markTag != 0) removeChildByTag(i + look_.markTag);
    }
    for (int t : {kLeftArrow, kLeftArrowMenu, kRightArrow, kRightArrowMenu}) removeChildByTag(t);
    int page = page_ + (next ? 1 : -1);
    bool changed = true;
    if (page < 1) {
        page = 1;
        changed = false;
    } else if (page > look_.pages) {
        page = look_.pages;
        changed = false;
    }
    showPage(page);
    if (changed) ui::playSound("button.mp3");
}

void CatalogueShopLayer::pushPageArrow(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    pageChange(!(node && node->getTag() == kLeftArrow));
}

void CatalogueShopLayer::pushItemBtn(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (popupOpen_ || !node || !tileEnabled(node->getTag() - kButton)) return;
    ui::playSound("button.mp3");
    const int i = node->getTag() - kButton;
    const Util::Row* r = row(i);
    if (!r) return;
    // Asked before anything is disabled or drawn, so after a refusal the tiles still respond and
    // popupOpen_ stays false.
    if (const int code = lockedCode(i)) {
        refuse(code);
        return;
    }
    for (int k = 1; k <= 4 * look_.pages; ++k)
        if (auto* m = getChildByTag<engine::Menu>(k + kTileMenu)) m->setEnabled(false);

    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    place(this, ui::sprite("popup004.png"), w / 2, h / 2, 50, kPopupPanel);
    place(this, picture(i, look_.popupPictureScaled), w / 2, h / 2 + 70, 51, kPopupPicture);
    place(this, ui::label(name(i), look_.popupNameSize), w / 2, h / 2 + 26, 51, kPopupName);
    if (showsPopupPrice(i)) {
        bool gold = false;
        const auto [priceA, priceB] = prices(*r);
        const int price = priceOf(priceA, priceB, &gold);
        auto* coin = ui::sprite(gold ? "koban02.png" : "koban01.png");
        place(this, coin, w / 2 - 18, h / 2 + 8, 51, kPopupCoin);
        addPrice(ui::label(priceText(price), 12, kRed), coin, w / 2 + 10, h / 2 + 8, look_.popupPriceClearsCoin, 51,
                 kPopupPrice);
    }
    std::string about = row::text(*r, 3);
    Util::replaceAll(about, "/", "\n");
    place(this, ui::label(about, 12), w / 2, h / 2 + look_.popupAboutY, 51, kPopupAbout);
    place(this, ui::label(question(i), 12), w / 2, h / 2 - 60, 51, kPopupQuestion);
    // The number travels in the tag of "yes": 7 becomes 467, and buyItem subtracts kYesBase again.
    auto* menu =
        answers(i + kYesBase, [this](engine::Ref* s) { buyItem(s); }, kNo, [this](engine::Ref* s) { closePopup(s); });
    place(this, menu, w / 2, h / 2 - 85, 51, kPopupMenu);
    // The popup's parts lie loose on the shop; its answers carry the key, and
    // go with the popup.
    if (menu) ui::backPresses(menu, menu->getChildByTag<engine::MenuItem>(kNo));
    popupOpen_ = true;
}

int CatalogueShopLayer::purchase(int i) { return row(i) ? pay(deal(i)) : -1; }

void CatalogueShopLayer::buyItem(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // Done already: the message is up (two taps in one frame buy once).
    if (!node || getChildByTag(kBoughtMessage)) return;
    const int i = node->getTag() - kYesBase;
    if (!row(i)) return;
    conclude(deal(i), kBoughtMessage, [this](engine::Ref* s) { pushDoneBtn(s); });
}

void CatalogueShopLayer::pushDoneBtn(engine::Ref*) { removeFromParent(); }

// Takes away the nodes only. The tiles and popupOpen_ are put right by closePopup.
void CatalogueShopLayer::removePopup() {
    for (int t = 1100; t <= 1110; ++t) removeChildByTag(t);
    for (int t = 1150; t <= 1160; ++t) removeChildByTag(t);
    for (int t = 460; t <= 470; ++t) removeChildByTag(t);
    removeChildByTag(kPopupMenu);
}

void CatalogueShopLayer::closePopup(engine::Ref*) {
    removePopup();
    // Goes through the numbers of all pages, because a swipe may have changed the page since the
    // popup opened. tileEnabled is asked again so that a tile the shop keeps disabled stays so.
    for (int k = 1; k <= 4 * look_.pages; ++k)
        if (auto* m = getChildByTag<engine::Menu>(k + kTileMenu)) m->setEnabled(tileEnabled(k));
    popupOpen_ = false;
}
