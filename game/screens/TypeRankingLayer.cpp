/*
 * Pages through the collected cat kinds and, for a chosen kind, through its owner ranking. init
 * loads the kinds and catView draws a page of them; an arrow button there leads to pushAboutBtn,
 * which opens the popup and asks for the ranking half a second later. The answer reaches
 * onRanking, which fills entries_ and lets rankView draw the rows. rankingOpen_ decides which of
 * the two lists a swipe turns, and closeControl resets it and brings the kind rows back. Pages,
 * rows and arrows are found again by their tags, so each redraw first removes the old nodes.
 */
#include "TypeRankingLayer.h"

#include <cstdio>

#include "Keys.h"
#include "LoadingLayer.h"
#include "MyErrorLayer.h"
#include "Ui.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

constexpr float kScaleX = 1.1f, kScaleY = 1.2f;

// A null sender or one that is no node gives INVALID_TAG, which the page handlers take as
// "forward" because it differs from the back tags.
int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : engine::Node::INVALID_TAG;
}

// own paints the text red, which makes the player's own row stand out among the black ones.
engine::Label* text(const std::string& s, const char* font, float size, bool own, float anchorX) {
    auto* l = engine::Label::createWithSystemFont(s, font, size);
    l->setColor(own ? engine::Color3B(255, 0, 0) : engine::Color3B::black());
    l->setAnchorPoint({anchorX, 0.5f});
    return l;
}

// One image serves both directions, turned by 180 degrees for the previous page. The tag given
// here sits on the item, where the callback reads it; the menu gets a separate tag from the
// caller, used for removal. Returns null without the image, so callers test the result before
// adding it.
engine::Menu* arrow(bool previous, int tag, engine::Vec2 p, engine::MenuItem::Callback callback) {
    auto* item = ui::button("sankaku01.png", std::move(callback), tag);
    if (!item) return nullptr;
    if (previous) item->setRotation(180);
    auto* menu = engine::Menu::create(item);
    menu->setPosition(p);
    return menu;
}

// f must hold exactly one int conversion; results longer than 47 bytes are cut.
std::string format(const char* f, int n) {
    char buf[48];
    std::snprintf(buf, sizeof buf, f, n);
    return buf;
}

std::string pageText(int page, int count) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%d", page, count);
    return buf;
}

} // namespace

TypeRankingLayer* TypeRankingLayer::create() {
    auto* layer = new TypeRankingLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    // From here the layer lives on only if the caller adds it to a parent or retains it.
    layer->autorelease();
    return layer;
}

// The test for n below four gives an empty collection one page too: 0 and 4 kinds make 1 page, 5
// make 2, 8 make 2.
int TypeRankingLayer::kindPageCountFor(int n) {
    return n / kKindsPerPage + ((n % kKindsPerPage != 0 || n < kKindsPerPage) ? 1 : 0);
}

// 0 and 7 entries make 1 page, 8 make 2.
int TypeRankingLayer::rankPageCountFor(int n) {
    const int whole = n / kRowsPerPage;
    return whole + ((n % kRowsPerPage != 0 || whole == 0) ? 1 : 0);
}

bool TypeRankingLayer::init() {
    const engine::Size vs = ui::visibleSize();
    setColor(engine::Color3B::black());
    setOpacity(100);
    setContentSize(vs);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        // Kept for onTouchEnded, which needs both ends of the movement to tell a swipe.
        touchStartX_ = t->getLocation().x;
        return true;
    };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) { swipe(touchStartX_, t->getLocation().x); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    // Stands in for the frame's box if its image is missing, so the page label still gets a place
    // near the centre.
    engine::Rect f(vs.width / 2, vs.height / 2 + 18, 0, 0);
    if (auto* frame = ui::sprite("popup004.png")) {
        frame->setPosition(vs.width / 2, vs.height / 2 + 18);
        frame->setScale(kScaleX, kScaleY);
        addChild(frame, 1, kFrame);
        // The bounding box includes the scale, so the label below sits in the corner of the frame
        // as drawn.
        f = frame->getBoundingBox();
    }
    kinds_ = Util::getAboutAllData();
    collected_ = Util::getCatAllShipmentType(true);
    // Must come before catView, which compares the page with this count to choose its arrows.
    kindPageCount_ = kindPageCountFor(static_cast<int>(collected_.size()));
    auto* label = engine::Label::createWithSystemFont(pageText(1, kindPageCount_), "Helvetica", 12);
    label->setColor(engine::Color3B::black());
    label->setAnchorPoint({1.0f, 0.5f});
    label->setPosition(f.getMaxX() - 10, f.getMinY() + 14);
    addChild(label, 5, kPageLabel);
    if (!collected_.empty()) catView(1);
    return true;
}

void TypeRankingLayer::catView(int page) {
    // Stored as given, without a range check; pageChange limits the number before it calls.
    kindPage_ = page;
    for (int r = 0; r < kKindsPerPage; ++r)
        for (int base : {kKindPicture, kKindName, kKindMenu}) removeChildByTag(base + r);
    for (int t : {kPrevMenu, kNextMenu}) removeChildByTag(t);
    const engine::Size vs = ui::visibleSize();
    const float cx = vs.width / 2, cy = vs.height / 2 + 18;
    static constexpr float kRowY[kKindsPerPage] = {87.5f, 32.5f, -22.5f, -77.5f};
    // 1-based number of the page's first kind: page 1 starts at 1, page 2 at 2 * 4 - 3 = 5.
    const int first = page * kKindsPerPage - 3;
    for (int r = 0; r < kKindsPerPage; ++r) {
        const int i = first + r;
        // Ends a part page early: with 6 kinds, page 2 draws numbers 5 and 6 and stops at 7.
        if (i < 1 || i > static_cast<int>(collected_.size())) break;
        const int kind = collected_[static_cast<std::size_t>(i - 1)];
        const float y = cy + kRowY[r];
        if (auto* picture = ui::sprite(format("cat%03d_01.png", kind))) {
            picture->setPosition(cx - 65, y);
            addChild(picture, 5, kKindPicture + r);
        }
        auto* name = text(Util::getAbout(kind)[0], "Helvetica-Bold", 12, false, 0.0f);
        name->setPosition(cx - 30, y);
        addChild(name, 5, kKindName + r);
        // The button's tag carries the kind itself, not the row: kind 12 gets 5512, and
        // pushAboutBtn subtracts kKindButton to get 12 back. The menu is tagged by row so that it
        // can be removed with the page.
        if (auto* go = ui::button("yajirushi3.png", [this](engine::Ref* s) { pushAboutBtn(s); }, kKindButton + kind)) {
            auto* menu = engine::Menu::create(go);
            menu->setPosition(cx - 65 + 155, y);
            addChild(menu, 6, kKindMenu + r);
        }
    }
    auto select = [this](engine::Ref* s) { aboutPageSelect(s); };
    // Each arrow appears only if there is a page in its direction; a single page has neither.
    if (kindPage_ > 1)
        if (auto* m = arrow(true, kPrev, {30, cy}, select)) addChild(m, 6, kPrevMenu);
    if (kindPage_ < kindPageCount_)
        if (auto* m = arrow(false, kNext, {vs.width - 30, cy}, select)) addChild(m, 6, kNextMenu);
}

// Holds the page between 1 and kindPageCount_. At either end the same page is drawn again, and the
// page sound stays off because the number did not change.
void TypeRankingLayer::pageChange(bool next) {
    if (collected_.empty()) return;
    const int old = kindPage_;
    int page = kindPage_ + (next ? 1 : -1);
    if (page < 1) page = 1;
    if (page > kindPageCount_) page = kindPageCount_;
    catView(page);
    if (auto* label = getChildByTag<engine::Label>(kPageLabel)) label->setString(pageText(kindPage_, kindPageCount_));
    if (kindPage_ != old) ui::playSe("pageturn1.mp3");
}

void TypeRankingLayer::aboutPageSelect(engine::Ref* sender) { pageChange(tagOf(sender) != kPrev); }

// Hides the rows instead of removing them, so closing the popup returns to the same page without a
// redraw. Rows missing on a part page are skipped.
void TypeRankingLayer::showKindRows(bool visible) {
    for (int r = 0; r < kKindsPerPage; ++r)
        for (int base : {kKindPicture, kKindName, kKindMenu})
            if (auto* n = getChildByTag(base + r)) n->setVisible(visible);
    for (int t : {kPrevMenu, kNextMenu})
        if (auto* n = getChildByTag(t)) n->setVisible(visible);
}

void TypeRankingLayer::pushAboutBtn(engine::Ref* sender) {
    // One ranking at a time: a second tap would open a second popup.
    if (rankingOpen_) return;
    ui::playSe("button.mp3");
    kind_ = tagOf(sender) - kKindButton;
    rankingOpen_ = true;
    // With no entries pageChange2 returns at once, so swipes do nothing until the new ranking is
    // here.
    entries_.clear();
    showKindRows(false);
    const engine::Size vs = ui::visibleSize();
    if (auto* popup = ui::sprite("popup004.png")) {
        popup->setPosition(vs.width / 2, vs.height / 2 + 18);
        popup->setScale(kScaleX, kScaleY);
        addChild(popup, 101, kPopup);
        const engine::Size ps = popup->getContentSize();
        if (auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { closeControl(s); })) {
            // Undoes the popup's stretch, which its children inherit, so the button keeps its own
            // proportions.
            close->setScale(1 / kScaleX, 1 / kScaleY);
            auto* menu = engine::Menu::create(close);
            menu->setPosition(ps.width - 24 / kScaleX, ps.height - 20 / kScaleY);
            popup->addChild(menu, 10);
        }
    }
    // An indicator still on the layer is kept; a second one would carry the same tag.
    if (!getChildByTag(kLoading))
        if (auto* loading = LoadingLayer::create()) {
            addChild(loading, kLoading, kLoading);
            loading->viewPopup();
        }
    scheduleOnce([this](float) { http_CallRanking(); }, 0.5f, "kind-ranking");
}

void TypeRankingLayer::http_CallRanking() {
    online::sendKindRanking(
        kind_, keys::get(keys::ownerNo), [this](const online::KindRankingResult& r) { onRanking(r); }, lifeToken());
}

void TypeRankingLayer::onRanking(const online::KindRankingResult& result) {
    // Done before the outcome is looked at, so the loading indicator goes away after a failure
    // too. In that case the popup stays open, without rows, until the player closes it.
    LoadingLayer::closeIn(this);
    if (result.outcome != online::Outcome::Ok) {
        MyErrorLayer::show(this, online::errorCode(result.outcome), 0);
        return;
    }
    auto* popup = getChildByTag(kPopup);
    if (!popup || !rankingOpen_) return;  // closed while the request was on its way
    entries_ = result.entries;
    rankPage_ = 1;
    rankPageCount_ = rankPageCountFor(static_cast<int>(entries_.size()));
    const engine::Size ps = popup->getContentSize();
    // Popup coordinates of a point dx, dy screen points from its centre; its
    // contents are drawn unscaled.
    auto place = [&](engine::Node* n, float dx, float dy, int tag, int z = 5) {
        // Scale and offset are both divided by the popup's scale, which the drawing multiplies
        // back in: dx = 110 becomes 100 popup units and shows 110 points from the centre.
        n->setScale(1 / kScaleX, 1 / kScaleY);
        n->setPosition(ps.width / 2 + dx / kScaleX, ps.height / 2 + dy / kScaleY);
        popup->addChild(n, z, tag);
    };
    // Clears the heading and page label of an earlier answer, which would otherwise lie under the
    // new ones.
    for (int k = 0; k < 4; ++k) popup->removeChildByTag(kPopupHead + k);
    popup->removeChildByTag(kPopupLabel);
    if (auto* left = ui::sprite(format("cat%03d_01.png", kind_))) place(left, -70, 85, kPopupHead);
    if (auto* right = ui::sprite(format("cat%03d_02.png", kind_))) place(right, 70, 85, kPopupHead + 1);
    place(text(Util::getAbout(kind_)[0], "Helvetica", 14, false, 0.5f), 0, 85, kPopupHead + 2);
    auto* divider = engine::LayerColor::create({0, 0, 0, 200}, 160, 1);
    divider->setScale(1 / kScaleX, 1 / kScaleY);
    // Starts 80 points left of the centre, half of the line's 160 points.
    divider->setPosition(ps.width / 2 - 80 / kScaleX, ps.height / 2 + 45 / kScaleY);
    popup->addChild(divider, 5, kPopupHead + 3);
    auto* label = text(pageText(1, rankPageCount_), "Helvetica", 12, false, 1.0f);
    place(label, 110, -120, kPopupLabel);
    // An empty ranking shows only the heading and "1/1".
    if (!entries_.empty()) rankView(1);
}

void TypeRankingLayer::rankView(int page) {
    rankPage_ = page;
    auto* popup = getChildByTag(kPopup);
    // These arrows are children of the layer, not of the popup, so they do not vanish with it and
    // are removed even if the popup is gone.
    for (int t : {kPrev2Menu, kNext2Menu}) removeChildByTag(t);
    if (!popup) return;
    for (int r = 0; r < kRowsPerPage; ++r)
        for (int base : {kRankRow, kScoreRow, kNameRow}) popup->removeChildByTag(base + r);
    const engine::Size ps = popup->getContentSize();
    const int me = keys::get(keys::ownerNo);
    // 1-based rank of the first row: page 2 starts at 2 * 7 - 6 = 8. The same number is printed as
    // the rank, so the entries are shown in the order in which they arrived.
    const int first = page * kRowsPerPage - 6;
    char buf[64];
    auto place = [&](engine::Node* n, float dx, float dy, int tag) {
        n->setScale(1 / kScaleX, 1 / kScaleY);
        n->setPosition(ps.width / 2 + dx / kScaleX, ps.height / 2 + dy / kScaleY);
        popup->addChild(n, 5, tag);
    };
    // The rows line up with the owner ranking: rank right-aligned 46 points
    // in from the frame's left edge (half its scaled width, 121, left of centre).
    const float rankX = -121 + 46;
    for (int r = 0; r < kRowsPerPage; ++r) {
        const int i = first + r;
        if (i < 1 || i > static_cast<int>(entries_.size())) break;
        const auto& e = entries_[static_cast<std::size_t>(i - 1)];
        const bool own = e.ownerNo == me;
        // Rows go down in steps of 18 points, from 18 above the popup's centre to 90 below it.
        const float dy = 18 - 18.0f * r;
        std::snprintf(buf, sizeof buf, "%d位", i);
        place(text(buf, "Helvetica", 10, own, 1.0f), rankX, dy, kRankRow + r);
        std::snprintf(buf, sizeof buf, "【%d%s】", e.score, "％");
        place(text(buf, "Helvetica", 10, own, 0.0f), rankX + 4, dy, kScoreRow + r);
        place(text(e.name, "Helvetica", 10, own, 0.0f), rankX + 58, dy, kNameRow + r);
    }
    const engine::Size vs = ui::visibleSize();
    const float cy = vs.height / 2 + 18;
    auto select = [this](engine::Ref* s) { aboutPageSelect2(s); };
    if (rankPage_ > 1)
        if (auto* m = arrow(true, kPrev2, {30, cy}, select)) addChild(m, 102, kPrev2Menu);
    if (rankPage_ < rankPageCount_)
        if (auto* m = arrow(false, kNext2, {vs.width - 30, cy}, select)) addChild(m, 102, kNext2Menu);
}

// Works like pageChange, but on the ranking; the label is looked up inside the popup because it is
// a child of it.
void TypeRankingLayer::pageChange2(bool next) {
    if (entries_.empty()) return;
    const int old = rankPage_;
    int page = rankPage_ + (next ? 1 : -1);
    if (page < 1) page = 1;
    if (page > rankPageCount_) page = rankPageCount_;
    rankView(page);
    if (auto* popup = getChildByTag(kPopup))
        if (auto* label = popup->getChildByTag<engine::Label>(kPopupLabel))
            label->setString(pageText(rankPage_, rankPageCount_));
    if (rankPage_ != old) ui::playSe("pageturn1.mp3");
}

void TypeRankingLayer::aboutPageSelect2(engine::Ref* sender) { pageChange2(tagOf(sender) != kPrev2); }

void TypeRankingLayer::swipe(float startX, float endX) {
    // Positive when the finger moved left: from 300 to 150 gives 150 and turns forward. Movements
    // of up to 100 points count as taps and turn nothing.
    const int d = static_cast<int>(startX - endX);
    if (d < -100) rankingOpen_ ? pageChange2(false) : pageChange(false);
    else if (d > 100) rankingOpen_ ? pageChange2(true) : pageChange(true);
}

void TypeRankingLayer::closeControl(engine::Ref*) {
    // Removing the popup takes its rows, heading and close button along; the arrows beside it need
    // their own tags here.
    for (int t : {kPopup, kPrev2Menu, kNext2Menu}) removeChildByTag(t);
    rankingOpen_ = false;
    entries_.clear();
    showKindRows(true);
}
