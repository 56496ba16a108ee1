/*
 * Draws the catalogue as one book sprite whose children are swapped in place. init splits the rows
 * into regular, event and limited lists and draws the first regular page; pageChange then replaces
 * regular pages, while flip changes the view by running a leave method and then a draw method.
 * Apart from the rarity stars, tile nodes carry tags built from the entry's number plus an offset,
 * which is how removal and the button handlers find the entry. Cleanup derives those numbers from
 * the page fields, so a page must be removed before its field changes.
 */
#include "screens/ListLayer.h"

#include <cstdio>
#include <cstdlib>

#include "boot/ErrorLayer.h"
#include "boot/ModalLayer.h"
#include "data/Keys.h"
#include "data/Row.h"
#include "data/Wallet.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "platform/AppPlatform.h"
#include "screens/ItemLayer.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {

// Row position alone decides the group: the first 60 kind rows are regular, and the rows after
// them are event cats.
constexpr int kRegularKinds = 60;
// The first 36 item rows are left out of the catalogue; limited_ starts with row index 36, which
// is shown as item 501.
constexpr int kShopItems = 36;

// The pattern must hold exactly one int conversion. Results longer than 63 characters are cut,
// which the short frame names used here do not reach.
std::string format(const char* f, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, n);
    return buf;
}

// Rounds up to pages of four: 5 rows give (5 + 3) / 4 = 2 pages. An empty list still counts as one
// page, so the label never reads "1/0".
int pagesOf(std::size_t n) { return n == 0 ? 1 : static_cast<int>((n + 3) / 4); }

bool contains(const std::vector<int>& list, int v) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

// A black text of the book at (x, y), its lines left-aligned.
engine::Label* label(const std::string& text, float size, float x, float y, float anchorX = 0.5f) {
    auto* l = ui::label(text, size, engine::Color3B::black(), {anchorX, 0.5f}, engine::TextHAlignment::Left);
    l->setPosition(x, y);
    return l;
}

// Passes a missing button on as nullptr, so callers that hand the result to a null-tolerant put
// need no check of their own.
engine::Menu* menuWith(engine::MenuItem* item, int tag) {
    if (!item) return nullptr;
    auto* menu = engine::Menu::create(item);
    menu->setTag(tag);
    return menu;
}

// A null or non-node sender gives -1. After kButton is subtracted that is -501, for which catRow
// and itemRow both return nullptr, so the tile handlers simply return.
int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : -1;
}

void blink(engine::Node* node) { node->runAction(engine::RepeatForever::create(engine::Blink::create(1.0f, 1))); }

// Tile centre of slot i (0 … 3) of a page, in the book's coordinates.
engine::Vec2 tileCentre(const engine::Size& book, int slot) {
    // Even slots go to the left column and slots 0 and 1 to the upper row, so slot 2 sits at x -
    // 50 and y - 70 from the book's middle.
    const float x = book.width / 2 + (slot % 2 == 0 ? -50.0f : 50.0f);
    const float y = book.height / 2 - 20 + (slot < 2 ? 50.0f : -50.0f);
    return {x, y};
}

} // namespace

// Builds the book, sorts the rows and counts the pages before anything is drawn, because
// showCatPage reads all three.
bool ListLayer::init() {
    setColor({200, 120, 120});
    setOpacity(0);
    const engine::Size vs = ui::visibleSize();
    setContentSize(vs);
    const float w = vs.width, h = vs.height;

    auto* bookSprite = ui::sprite("list01.png");
    // An empty sprite stands in when the image is missing, because the drawing methods use book()
    // without a null check.
    if (!bookSprite) bookSprite = engine::Sprite::create();
    bookSprite->setPosition(w / 2, h / 2 + 20);
    addChild(bookSprite, 0, kBook);
    const engine::Size bs = bookSprite->getContentSize();
    auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { pushCloseBtn(s); });
    if (auto* menu = menuWith(close, -1)) {
        menu->setPosition(bs.width / 2 + 90, bs.height - 50);
        bookSprite->addChild(menu, 31);
    }
    ui::backPresses(this, close);
    if (auto* header = ui::sprite("list08.png")) {
        header->setPosition(bs.width / 2, bs.height - 86);
        bookSprite->addChild(header, 10, kHeader);
    }

    const Util::Rows cats = Util::catalogueKinds();
    // Row index 59 becomes kind 60, the last regular one, and index 60 becomes event_[0], which
    // catRow serves as kind 501.
    for (std::size_t i = 0; i < cats.size(); ++i) (i < kRegularKinds ? regular_ : event_).push_back(cats[i]);
    const Util::Rows items = Util::catalogueItems();
    for (std::size_t i = kShopItems; i < items.size(); ++i) limited_.push_back(items[i]);
    pageCount_ = pagesOf(regular_.size());
    eventPageCount_ = pagesOf(event_.size());
    limitPageCount_ = pagesOf(limited_.size());

    // The page label has to exist before the first showCatPage: addArrowsAndTab places everything
    // relative to it and adds nothing when it is absent.
    bookSprite->addChild(label(format("1/%d", pageCount_), 16, bs.width / 2, bs.height / 2 - 132), 20, kPageLabel);
    showCatPage(1);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claims the touch by returning true, so that the matching end event arrives and the start
    // position can be compared with it.
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        touchX_ = t->getLocation().x;
        touchY_ = t->getLocation().y;
        return true;
    };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) { swipe(touchX_, t->getLocation().x); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

engine::Node* ListLayer::book() const { return getChildByTag(kBook); }

// Kinds 1 to 499 index regular_ from 1 and kinds from 501 index event_, so 501 is event_[0].
// Number 500, zero, negatives and numbers past either list give nullptr. The pointer refers into
// the vectors, which are filled in init only.
const Util::Row* ListLayer::catRow(int c) const {
    if (c >= 1 && c <= 499) return c <= static_cast<int>(regular_.size()) ? &regular_[c - 1] : nullptr;
    const int i = c - 501;
    return i >= 0 && i < static_cast<int>(event_.size()) ? &event_[i] : nullptr;
}

// Limited items use the same base as event cats: item 501 is limited_[0]. The two number ranges
// overlap, but their tiles are never meant to share the book, since each view is cleared before
// the next is drawn.
const Util::Row* ListLayer::itemRow(int number) const {
    const int i = number - 501;
    return i >= 0 && i < static_cast<int>(limited_.size()) ? &limited_[i] : nullptr;
}

void ListLayer::setLabel(int page, int count) {
    auto* b = book();
    if (auto* l = b ? b->getChildByTag<engine::Label>(kPageLabel) : nullptr) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d/%d", page, count);
        l->setString(buf);
    }
}

// A finger moving from x 250 to x 100 gives d = 150 and turns to the next page; the opposite
// movement turns back. A distance of exactly 100 or less does nothing, so ordinary taps leave the
// page alone.
void ListLayer::swipe(double startX, double endX) {
    if (offRegular_) return;
    const int d = static_cast<int>(startX - endX);
    if (d < -100) pageChange(false);
    else if (d > 100) pageChange(true);
}

// Draws one cat tile for both the regular and the event view. row may be nullptr, in which case
// the rarity is 0 and all five stars use the unfilled frame. cx and cy are in the book's
// coordinates.
void ListLayer::catTile(int c, const Util::Row* row, bool event, float cx, float cy, bool met) {
    auto* b = book();
    if (auto* picture = ui::sprite(format("cat%03d_01.png", c))) {
        picture->setScale(0.8f);
        picture->setPosition(cx, cy + 5);
        // An unmet cat appears as a black silhouette, fainter in the event view (70) than in the
        // regular one (130).
        if (!met) {
            picture->setOpacity(event ? 70 : 130);
            picture->setColor(engine::Color3B::black());
        }
        b->addChild(picture, 20, c);
    }
    // The button's tag is the kind plus kButton, which pushCatBtn subtracts again: kind 7 gets tag
    // 507 and event kind 501 gets 1001.
    if (auto* button = ui::button(event ? "list03.png" : "list02.png", [this](engine::Ref* s) { pushCatBtn(s); },
                                  c + kButton)) {
        // Unmet cats keep their tile background, but the disabled button cannot open a detail
        // popup.
        button->setEnabled(met);
        auto* menu = menuWith(button, c + kMenu);
        menu->setPosition(cx, cy);
        b->addChild(menu, 19, c + kMenu);
    }
    // Column 1 holds the rarity. With a value of 3, stars 1 to 3 use list05.png and stars 4 and 5
    // use list06.png.
    const int rare = row ? row::integer(*row, 1) : 0;
    for (int j = 1; j <= 5; ++j)
        if (auto* star = ui::sprite(format("list%02d.png", j <= rare ? 5 : 6))) {
            // The offsets run from -20 to +20 in steps of 10, which centres the row of five on the
            // tile.
            star->setPosition(cx + 10.0f * j - 30, cy - 32);
            b->addChild(star, 20, kStar + j);
        }
    // The blinking mark is shown until the popup has been opened once; pushCatBtn then sets the
    // key and removes the mark.
    if (met && !keys::get(keys::kindViewed, c))
        if (auto* mark = ui::sprite("new.png")) {
            mark->setPosition(cx + 30, cy + 5 + 30);
            b->addChild(mark, 20, c + kNewMark);
            blink(mark);
        }
}

// Undoes catTile and the limited item tiles alike, so it also asks for tags that the current view
// may not have used. Star tags hold no entry number and are shared by the tiles of a page, which
// is why callers run this for all four numbers of the page.
void ListLayer::removeTile(int c) {
    auto* b = book();
    for (int tag : {c, c + kMenu, c + kButton, c + kItemName}) b->removeChildByTag(tag);
    for (int j = 1; j <= 5; ++j) b->removeChildByTag(kStar + j);
    b->removeChildByTag(c + kNewMark);
}

void ListLayer::removeArrowsAndTab() {
    auto* b = book();
    for (int tag : {kLeftArrow, kLeftArrowMenu, kRightArrow, kRightArrowMenu, kTab, kTabMenu}) b->removeChildByTag(tag);
}

// Adds the controls around the page label. tab is the handler that leads to the next view, so each
// draw method passes its own successor. removeArrowsAndTab must run before a redraw, or a second
// set would be stacked on the first.
void ListLayer::addArrowsAndTab(int page, int pageCount, void (ListLayer::*tab)(engine::Ref*)) {
    auto* b = book();
    auto* l = b->getChildByTag(kPageLabel);
    if (!l) return;
    const engine::Vec2 at = l->getPosition();
    auto select = [this](engine::Ref* s) { pushPageArrow(s); };
    // The first page gets no left arrow and the last no right arrow. Event and limited views pass
    // page 1 of 1 and so get neither.
    if (page != 1)
        if (auto* left = ui::button("sankaku02.png", select, kLeftArrow)) {
            // Both arrows use the same image, so the left one is turned around.
            left->setRotation(180);
            left->setScale(1.4f);
            auto* menu = menuWith(left, kLeftArrowMenu);
            menu->setPosition(at.x - 26, at.y);
            b->addChild(menu, 24, kLeftArrowMenu);
        }
    if (page != pageCount)
        if (auto* right = ui::button("sankaku02.png", select, kRightArrow)) {
            right->setScale(1.4f);
            auto* menu = menuWith(right, kRightArrowMenu);
            menu->setPosition(at.x + 26, at.y);
            b->addChild(menu, 24, kRightArrowMenu);
        }
    if (auto* button = ui::button("list07.png", [this, tab](engine::Ref* s) { (this->*tab)(s); }, kTab)) {
        auto* menu = menuWith(button, kTabMenu);
        menu->setPosition(at.x + 86, at.y);
        b->addChild(menu, 24, kTabMenu);
    }
}

// Expects the previous page's tiles to be gone already, since it only adds nodes. It also pays the
// bonus the first time a complete page is shown.
void ListLayer::showCatPage(int page) {
    page_ = page;
    auto* b = book();
    const engine::Size bs = b->getContentSize();
    const std::vector<int> met = Util::departedKinds(true);
    bool all = true;
    for (int slot = 0; slot < 4; ++slot) {
        // Page 1 covers kinds 1 to 4, and page 2 starts at 4 * 2 - 3 = 5 and covers 5 to 8.
        const int c = 4 * page - 3 + slot;
        const bool isMet = contains(met, c);
        // A single unmet kind on the page is enough to withhold the bonus.
        all = all && isMet;
        const engine::Vec2 at = tileCentre(bs, slot);
        catTile(c, catRow(c), false, at.x, at.y, isMet);
    }
    // The per-page key stops the bonus from being paid again each time the full page is redrawn.
    if (all && !keys::get(keys::page, page)) payPageBonus(page);
    // The arrows page within the regular cats only; event and limited
    // views are single pages.
    addArrowsAndTab(page, pageCount_, &ListLayer::flipToEventCats);
}

void ListLayer::pageChange(bool next) {
    // Must come before showCatPage, which overwrites page_; the tags of the tiles on display are
    // worked out from the old value.
    for (int c = 4 * page_ - 3; c <= 4 * page_; ++c) removeTile(c);
    removeArrowsAndTab();
    int page = page_ + (next ? 1 : -1);
    bool changed = true;
    // Going past either end keeps the current page. It has just been cleared, so it is still
    // redrawn below, but without the page sound.
    if (page < 1) page = 1, changed = false;
    else if (page > pageCount_) page = pageCount_, changed = false;
    showCatPage(page);
    setLabel(page_, pageCount_);
    if (changed) ui::playSound("pageturn1.mp3");
}

// Only the left arrow's tag means back; any other sender turns forward.
void ListLayer::pushPageArrow(engine::Ref* sender) { pageChange(tagOf(sender) != kLeftArrow); }

// Opens the detail popup of a met cat, regular or event, and records that it has been viewed.
// Texts come from fixed columns of the kind's row, and positions are offsets from the middle of
// the visible area.
void ListLayer::pushCatBtn(engine::Ref* sender) {
    if (popupOpen_) return;
    const int c = tagOf(sender) - kButton;
    const Util::Row* row = catRow(c);
    if (!row) return;
    ui::playSound("button.mp3");
    // Written and flushed on the first opening only, so later openings cost no save.
    if (!keys::get(keys::kindViewed, c)) {
        keys::set(keys::kindViewed, c, true);
        keys::flush();
        book()->removeChildByTag(c + kNewMark);
    }
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* popup = ModalLayer::create();
    addChild(popup, kPopup, kPopup);
    // Skips null nodes, so a missing image leaves a gap rather than stopping the popup. It also
    // sets the position, which is why the labels below are created at 0, 0.
    auto put = [popup](engine::Node* n, float x, float y, int tag, int z = 21) {
        if (!n) return;
        n->setPosition(x, y);
        popup->addChild(n, z, tag);
    };
    put(ui::sprite("popup004.png"), w / 2, h / 2, 1100, 20);
    auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { closePopup(s); }, 1060);
    put(menuWith(close, 1050), w / 2 + 88, h / 2 + 100, 1050);
    ui::backPresses(popup, close);
    const int rare = row::integer(*row, 1);
    for (int j = 1; j <= 5; ++j)
        put(ui::sprite(format("list%02d.png", j <= rare ? 5 : 6)), w / 2 + 10.0f * j - 90, h / 2 + 100, kStar + j);
    if (auto* picture = ui::sprite(format("cat%03d_02.png", c))) {
        picture->setScale(0.8f);
        put(picture, w / 2, h / 2 + 70, c);
    }
    put(label(row::text(*row, 0), 16, 0, 0), w / 2, h / 2 + 26, 1150);
    // Column 13 separates its lines with "/". At most three are shown, at 5, -10 and -25 from the
    // middle; further ones are dropped to keep clear of the rows below.
    const auto comment = Util::split(row::text(*row, 13), '/');
    for (std::size_t i = 0; i < comment.size() && i < 3; ++i)
        put(label(comment[i], 12, 0, 0), w / 2, h / 2 + 5 - 15.0f * i, 1151 + static_cast<int>(i));
    put(label("喜好：", 12, 0, 0, 0), w / 2 - 86, h / 2 - 50, 1155);
    // Column 6 lists food numbers separated by spaces. "1 3" shows foodicon01.png and, 32 units to
    // its right, foodicon03.png; an empty column shows a text instead.
    const auto foods = Util::split(row::text(*row, 6), ' ');
    if (row::text(*row, 6).empty()) {
        put(label("什么都吃", 12, 0, 0, 0), w / 2 - 46, h / 2 - 50, 1159);
    } else {
        int k = 0;
        for (const std::string& food : foods) {
            // Repeated or trailing spaces produce empty pieces, which must not take up an icon
            // position.
            if (food.empty()) continue;
            if (auto* icon = ui::sprite(format("foodicon%02d.png", std::atoi(food.c_str())))) {
                icon->setAnchorPoint({0, 0.5f});
                put(icon, w / 2 - 46 + 32.0f * k, h / 2 - 46, c);
            }
            // Advances even when an icon could not be loaded, so the following icons keep their
            // places.
            ++k;
        }
    }
    put(label("玩耍：", 12, 0, 0, 0), w / 2 - 86, h / 2 - 66, 1156);
    const int play = row::integer(*row, 11);
    // Column 11 has three outcomes: 1 is liking, 0 is neutral, and every other value counts as
    // dislike.
    put(label(play == 1 ? "喜欢" : play == 0 ? "普通" : "讨厌", 12, 0, 0, 0), w / 2 - 34, h / 2 - 66, 1160);
    put(label("停留时间：", 12, 0, 0, 0), w / 2 - 86, h / 2 - 82, 1157);
    char stay[64];
    std::snprintf(stay, sizeof stay, "%d%s", row::integer(*row, 2), "小时");
    put(label(stay, 12, 0, 0, 0), w / 2 - 22, h / 2 - 82, 1161);
    char sum[64];
    std::snprintf(sum, sizeof sum, "招待成功：%d次", Util::successfulDepartures(c));
    // Anchored at its right edge, so a longer count grows to the left and stays inside the panel's
    // right margin.
    put(label(sum, 12, 0, 0, 1), w / 2 + 76, h / 2 - 98, 1158);
    popupOpen_ = true;
}

// Called from showCatPage when all four kinds of a page are met and its key is unset. It credits 5
// gold and then shows the completion popup.
void ListLayer::payPageBonus(int page) {
    // The page is marked collected in the same save as the gold, so the
    // bonus is given once, or stays to be collected when nothing was saved.
    keys::set(keys::page, page, true);
    // Set before the credit, together with the page key, so both are in place when the wallet
    // saves.
    keys::set(keys::isCoinUpdate, true);
    // When the credit fails, the error layer takes the place of the completion popup and the
    // method ends there.
    if (!Wallet::instance().credit(0, 5)) {
        ErrorLayer::show(this, ErrorLayer::kStorageError, 0, ErrorLayer::kReplyZ, kPopup);
        return;
    }
    // Clears anything already held under the popup tag, because removeDetailPopup looks for a
    // single layer under it.
    removeChildByTag(kPopup);
    const engine::Size vs = ui::visibleSize();
    auto* popup = ModalLayer::create();
    popup->setOpacity(80);
    addChild(popup, kPopup, kPopup);
    auto* panel = ui::sprite("popup004.png");
    if (!panel) panel = engine::Sprite::create();
    panel->setPosition(vs.width / 2, vs.height / 2);
    popup->addChild(panel, 20);
    const engine::Size ps = panel->getContentSize();
    const float pw = ps.width, ph = ps.height;
    // Unlike the detail popups, positions here are relative to the panel, so the contents move
    // with it.
    auto put = [panel](engine::Node* n, float x, float y, int z) {
        if (!n) return;
        n->setPosition(x, y);
        panel->addChild(n, z);
    };
    put(ui::sprite("complete01.png"), pw / 2, ph - 20, 21);
    put(ui::sprite("complete02.png"), pw / 2, ph / 2 + 55, 22);
    // Pulses between opacity 250 and 120 behind complete02.png, which has the higher z-order of
    // 22.
    if (auto* glow = ui::sprite("complete03.png")) {
        put(glow, pw / 2, ph / 2 + 55, 21);
        glow->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeTo::create(0.8f, 250), engine::FadeTo::create(0.8f, 120))));
    }
    char done[64];
    std::snprintf(done, sizeof done, "第%d页集齐了！", page);
    put(label(done, 14, 0, 0), pw / 2 + 6, ph / 2, 21);
    put(label("奖励金小判", 12, 0, 0), pw / 2, ph / 2 - 25, 21);
    if (auto* coin = ui::sprite("koban02.png")) {
        coin->setAnchorPoint({1, 0.5f});
        put(coin, pw / 2 - 2, ph / 2 - 50, 21);
    }
    put(label("5枚", 16, 0, 0, 0), pw / 2 + 2, ph / 2 - 50, 21);
    auto* ok = ui::button("buttonA_03.png", [this](engine::Ref* s) { closePopup(s); });
    put(menuWith(ok, -1), pw / 2, ph / 2 - 85, 21);
    ui::backPresses(popup, ok);
    // Tile buttons stay inactive until closePopup clears this again.
    popupOpen_ = true;
}

// Accepts a null sprite because the header is absent from the book when its image could not be
// loaded in init.
void ListLayer::replaceImage(engine::Sprite* sprite, const std::string& frame) {
    if (sprite) sprite->setSpriteFrame(frame);
}

// The book turns edge-on, the view changes, and it turns back.
void ListLayer::flip(const char* header, void (ListLayer::*leave)(), void (ListLayer::*draw)(int), int page) {
    auto* b = book();
    // A second tab press during the turn is ignored; otherwise two leave and draw pairs could
    // overlap on the same book.
    if (!b || flipping_) return;
    flipping_ = true;
    // Runs when the book has no visible width, which hides the exchange. leave must precede draw:
    // it clears the old tiles and the old tab, and would take the new tab away if it ran
    // afterwards.
    auto turned = engine::CallFunc::create([this, header, leave, draw, page]() {
        auto* b = book();
        replaceImage(b->getChildByTag<engine::Sprite>(kHeader), header);
        (this->*leave)();
        b->setScaleX(0);
        (this->*draw)(page);
    });
    // The turn takes 0.2 seconds each way. flipping_ is released only at the very end, so the tab
    // stays blocked while the book opens again.
    b->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0, 1), turned, engine::ScaleTo::create(0.2f, 1),
                                          engine::CallFunc::create([this]() { flipping_ = false; })));
}

void ListLayer::flipToEventCats(engine::Ref*) {
    flip("list09.png", &ListLayer::leaveCatPages, &ListLayer::showEventCatPage, 1);
}
void ListLayer::flipToLimitedItems(engine::Ref*) {
    flip("list10.png", &ListLayer::leaveEventCatPages, &ListLayer::showLimitedItemPage, 1);
}
// Returns to the regular page that was open before, since page_ is left untouched by the other two
// views.
void ListLayer::flipToCats(engine::Ref*) {
    flip("list08.png", &ListLayer::leaveLimitedItemPages, &ListLayer::showCatPage, page_);
}

void ListLayer::leaveCatPages() {
    for (int c = 4 * page_ - 3; c <= 4 * page_; ++c) removeTile(c);
    removeArrowsAndTab();
    // Stays set through the event and limited views, so swipe ignores touches until
    // leaveLimitedItemPages clears it.
    offRegular_ = true;
    // The event page is 0 until the view is first drawn, and the label is set before that drawing,
    // so it needs a valid number here.
    if (eventPage_ == 0) eventPage_ = 1;
    setLabel(eventPage_, eventPageCount_);
}

// Page 1 covers tags 501 to 504. Fewer tiles may have been drawn, but clearing all four numbers
// does not depend on the month.
void ListLayer::leaveEventCatPages() {
    for (int c = 4 * eventPage_ + 497; c <= 4 * eventPage_ + 500; ++c) removeTile(c);
    removeArrowsAndTab();
    if (limitPage_ == 0) limitPage_ = 1;
    setLabel(limitPage_, limitPageCount_);
}

void ListLayer::leaveLimitedItemPages() {
    for (int n = 4 * limitPage_ + 497; n <= 4 * limitPage_ + 500; ++n) removeTile(n);
    removeArrowsAndTab();
    offRegular_ = false;
    setLabel(page_, pageCount_);
}

// "2015-12-31" becomes 201512 and gives 1, "2016-01-15" becomes 201601 and gives 2, and
// "2016-02-01" becomes 201602 and gives 3.
int ListLayer::eventCatsShown(const std::string& nowDate) {
    const int year = std::atoi(nowDate.substr(0, 4).c_str());
    // The length check keeps substr from throwing on a short text. The month is then 0, so "2016"
    // alone counts as before January.
    const int month = nowDate.size() >= 7 ? std::atoi(nowDate.substr(5, 2).c_str()) : 0;
    const int m = year * 100 + month;
    return m < 201601 ? 1 : m == 201601 ? 2 : 3;
}

// Draws only the released cats: the slots after them stay empty, with no silhouette. The tab leads
// on to the limited items.
void ListLayer::showEventCatPage(int page) {
    eventPage_ = page;
    auto* b = book();
    const engine::Size bs = b->getContentSize();
    const std::vector<int> met = Util::departedKinds(true);
    const int shown = eventCatsShown(Util::nowText());
    for (int slot = 0; slot < shown; ++slot) {
        const int c = 4 * page + 497 + slot;
        const Util::Row* row = catRow(c);
        if (!row) break;  // not in the cat-kind file: nothing to draw
        const engine::Vec2 at = tileCentre(bs, slot);
        catTile(c, row, true, at.x, at.y, contains(met, c));
    }
    addArrowsAndTab(1, 1, &ListLayer::flipToLimitedItems);
}

// Picks the scale from the longer side, with square pictures treated as tall ones. A 140 × 90
// picture takes 0.5 and becomes 70 × 45; a 90 × 160 picture takes 0.3 and becomes 27 × 48.
float ListLayer::limitedItemPictureScale(float w, float h) {
    if (w > h) {
        if (w >= 130) return 0.5f;
        if (w >= 100) return 0.7f;
        if (w >= 80) return 0.8f;
        if (w >= 60) return 0.9f;
        return 0.8f;
    }
    if (h > 150) return 0.3f;
    if (h > 120) return 0.44f;
    if (h >= 100) return 0.6f;
    if (h >= 80) return 0.7f;
    if (h >= 70) return 0.8f;
    if (h >= 60) return 0.9f;
    return 0.8f;
}

// "ABCDEFGH(XY)" has 12 characters and becomes "ABCDEFGH" and "(XY)" on two lines. Names under 10
// characters, or without a "(", come back unchanged. raised may be null; it reports whether a
// break was made.
std::string ListLayer::limitedItemTileName(const std::string& name, bool* raised) {
    if (raised) *raised = false;
    if (Util::utf8Length(name) < 10) return name;
    const auto parts = Util::split(name, '(');
    if (parts.size() < 2) return name;
    if (raised) *raised = true;
    return parts[0] + "\n(" + parts[1];
}

// Draws up to three items, numbered 501 to 503 on page 1. Ones not owned appear as faint
// silhouettes with a disabled button and question marks for a name.
void ListLayer::showLimitedItemPage(int page) {
    limitPage_ = page;
    auto* b = book();
    const engine::Size bs = b->getContentSize();
    const Util::IntRows owned = Util::placedItems();
    for (int slot = 0; slot < 3; ++slot) {
        const int n = 4 * page + 497 + slot;
        const Util::Row* row = itemRow(n);
        if (!row) break;
        bool has = false;
        // An item counts as owned when some placed-item row has its number in column 1; rows too
        // short to have that column are skipped.
        for (const auto& r : owned) has = has || (r.size() > 1 && r[1] == n);
        const engine::Vec2 at = tileCentre(bs, slot);
        const float rowOffset = slot < 2 ? 50.0f : -50.0f;
        // For the upper row this is 39 above the book's middle, 9 higher than the tile centre,
        // which leaves room for the name underneath.
        const float py = bs.height / 2 - 16 + rowOffset + 5;
        if (auto* picture = ui::sprite(format("itemC_%02d.png", n))) {
            const engine::Size s = picture->getContentSize();
            picture->setScale(limitedItemPictureScale(s.width, s.height));
            picture->setPosition(at.x, py);
            if (!has) {
                picture->setOpacity(70);
                picture->setColor(engine::Color3B::black());
            }
            b->addChild(picture, 20, n);
        }
        if (auto* button = ui::button("list03.png", [this](engine::Ref* s) { pushItemBtn(s); }, n + kButton)) {
            button->setEnabled(has);
            auto* menu = menuWith(button, n + kMenu);
            menu->setPosition(at.x, at.y);
            b->addChild(menu, 19, n + kMenu);
        }
        bool raised = false;
        const std::string name = has ? limitedItemTileName(row::text(*row, 2), &raised) : " ？？？？？？";
        // A name broken over two lines is lifted by 4 so that its second line stays within the
        // tile.
        b->addChild(label(name, 10, at.x, bs.height / 2 - 50 + rowOffset + (raised ? 4 : 0)), 20, n + kItemName);
        if (has && !keys::get(keys::itemViewed, n))
            if (auto* mark = ui::sprite("new.png")) {
                mark->setPosition(at.x + 30, py + 30);
                b->addChild(mark, 20, n + kNewMark);
                blink(mark);
            }
    }
    addArrowsAndTab(1, 1, &ListLayer::flipToCats);
}

// The counterpart of pushCatBtn for limited items, with the same popup guard and viewed mark, plus
// the row of share buttons.
void ListLayer::pushItemBtn(engine::Ref* sender) {
    if (popupOpen_) return;
    const int n = tagOf(sender) - kButton;
    const Util::Row* row = itemRow(n);
    if (!row) return;
    ui::playSound("button.mp3");
    if (!keys::get(keys::itemViewed, n)) {
        keys::set(keys::itemViewed, n, true);
        keys::flush();
        book()->removeChildByTag(n + kNewMark);
    }
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* popup = ModalLayer::create();
    addChild(popup, kPopup, kPopup);
    auto put = [popup](engine::Node* node, float x, float y, int tag, int z) {
        if (!node) return;
        node->setPosition(x, y);
        popup->addChild(node, z, tag);
    };
    put(ui::sprite("popup004.png"), w / 2, h / 2, 1100, 1);
    auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { closePopup(s); }, 1060);
    put(menuWith(close, 1050), w / 2 + 88, h / 2 + 100, 1050, 21);
    ui::backPresses(popup, close);
    if (auto* picture = ui::sprite(format("itemC_%02d.png", n))) {
        const engine::Size s = picture->getContentSize();
        picture->setScale(ItemLayer::pictureScale(s.width, s.height, n));
        put(picture, w / 2, h / 2 + 70, 1101, 51);
    }
    put(label(row::text(*row, 2), 14, 0, 0), w / 2, h / 2 + 26, 1150, 21);
    auto* notSold = label("※非卖品※", 14, 0, 0);
    notSold->setColor({255, 0, 0});
    put(notSold, w / 2, h / 2 + 8, 1150, 21);
    // Column 3 marks its line breaks with "/", which the label needs as real newlines.
    std::string about = row::text(*row, 3);
    Util::replaceAll(about, "/", "\n");
    put(label(about, 12, 0, 0), w / 2, h / 2 - 18, 1152, 21);
    std::vector<engine::MenuItem*> share;
    auto push = [this](engine::Ref* s) { pushShareBtn(s); };
    const std::pair<const char*, int> icons[] = {
        {"sns_icon1.png", 30021}, {"sns_icon2.png", 30022}, {"sns_icon3.png", 30023}, {"sns_icon5.png", 30024}};
    // The tag given to each button later selects its network code and message. Icons that cannot
    // be loaded are left out, and the remaining ones are spaced evenly by the menu.
    for (const auto& [frame, tag] : icons)
        if (auto* b = ui::button(frame, push, tag)) share.push_back(b);
    if (!share.empty()) {
        auto* menu = engine::Menu::createWithArray(share);
        menu->alignItemsHorizontallyWithPadding(10);
        put(menu, w / 2, h / 2 - 85, kShareMenu, 1);
    }
    popupOpen_ = true;
}

// The codes do not follow the tag order: 30021 maps to 2 and 30022 to 1. An unknown tag falls back
// to 1.
int ListLayer::shareNetworkCode(int shareType) {
    switch (shareType) {
    case 30021: return 2;
    case 30022: return 1;
    case 30023: return 3;
    case 30024: return 4;
    default: return 1;
    }
}

std::string ListLayer::shareMessage(int shareType) {
    std::string message = "冬季限定道具到手啦！\n";
    if (shareType == 30022) message += " #Quillbrook\n";
    return message;
}

void ListLayer::pushShareBtn(engine::Ref* sender) {
    ui::playSound("button.mp3");
    shareType_ = tagOf(sender);
    shareScreenshot(shareType_);
}

// Renders the running scene, including the open popup, into a file and shares it once the capture
// reports success. Without a scene or a render target nothing is shared.
void ListLayer::shareScreenshot(int shareType) {
    auto* director = engine::Director::getInstance();
    auto* scene = director->getRunningScene();
    const engine::Size win = director->getWinSize();
    auto* target = engine::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!scene || !target) return;
    const engine::Size vs = ui::visibleSize();
    const engine::Vec2 origin = ui::visibleOrigin();
    target->setPosition(origin.x + vs.width / 2, origin.y + vs.height / 2);
    // Each channel is drawn separately from 0 to 255, alpha included, so the clear colour changes
    // from one capture to the next.
    auto channel = [] { return static_cast<std::uint8_t>(Util::randomBelow(256)); };
    const std::uint8_t r = channel(), g = channel(), b = channel(), a = channel();
    target->setClearColor({r, g, b, a});
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + "lanternken.png";
    const int code = shareNetworkCode(shareType);
    const std::string message = shareMessage(shareType);
    // The callback may come after the catalogue closed: it needs nothing of it.
    target->captureToFile(scene, path, [path, code, message](bool ok) {
        if (!ok) return;
        // Every capture writes to the same path, so a texture cached under it would still show the
        // earlier picture.
        engine::Director::getInstance()->getTextureCache()->removeTextureForKey(path);
        AppPlatform::shareToNetwork(message, code, path);
    });
}

void ListLayer::closePopup(engine::Ref*) { removeDetailPopup(); }

// Resetting popupOpen_ along with the removal is essential: pushCatBtn and pushItemBtn return at
// once while it is set.
void ListLayer::removeDetailPopup() {
    removeChildByTag(kPopup);
    popupOpen_ = false;
}

void ListLayer::pushCloseBtn(engine::Ref*) { removeFromParent(); }
