/*
 * Gives ranking screens their common parts: the dimmed layer with its frame, paging by swipe, the
 * loading and error popups, and builders for labels and arrows. The subclass keeps the entries and
 * the current page; a swipe reaches it through turnPage. initFrame has to run before anything is
 * placed, because positions are taken from frameBox. A request is bracketed by showLoading before
 * it and replied once the answer is in.
 */
#include "screens/RankingBaseLayer.h"

#include <cstdio>

#include "boot/ErrorLayer.h"
#include "boot/LoadingLayer.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/Ui.h"

bool RankingBaseLayer::initFrame() {
    const engine::Size vs = ui::visibleSize();
    setColor(engine::Color3B::black());
    setOpacity(100);
    setContentSize(vs);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claiming the touch by returning true is what makes onTouchEnded arrive, where the swipe is
    // measured from this start.
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        touchStartX_ = t->getLocation().x;
        return true;
    };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) { swipe(touchStartX_, t->getLocation().x); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    if (auto* frame = ui::sprite("popup004.png")) {
        frame->setPosition(vs.width / 2, vs.height / 2 + 18);
        frame->setScale(kScaleX, kScaleY);
        addChild(frame, 1, kFrame);
    }
    return true;
}

// The bounding box includes the frame's scale, so it can be used directly for children of this
// layer. Without the frame picture it is an empty box at the same centre.
engine::Rect RankingBaseLayer::frameBox() const {
    if (auto* frame = getChildByTag(kFrame)) return frame->getBoundingBox();
    const engine::Size vs = ui::visibleSize();
    return engine::Rect(vs.width / 2, vs.height / 2 + 18, 0, 0);
}

void RankingBaseLayer::swipe(float startX, float endX) {
    // The difference is cut to whole points and must exceed 100. Moving from x 250 to 100 gives
    // 150 and turns forward, 100 to 250 turns back, and exactly 100 does nothing.
    const int d = static_cast<int>(startX - endX);
    if (d < -100) turnPage(false);
    else if (d > 100) turnPage(true);
}

void RankingBaseLayer::showLoading() {
    // At most one popup exists at a time. Subclasses can test for kLoading to see that a request
    // is pending.
    if (getChildByTag(kLoading)) return;
    if (auto* loading = LoadingLayer::create()) {
        addChild(loading, kLoading, kLoading);
        loading->showPopup();
    }
}

bool RankingBaseLayer::replied(online::Outcome outcome) {
    // The loading popup is closed for success and failure alike, before any error is shown.
    LoadingLayer::closeIn(this);
    if (outcome == online::Outcome::Ok) return true;
    ErrorLayer::show(this, online::errorCode(outcome), 0);
    return false;
}

int RankingBaseLayer::pagesFor(int n, int perPage) {
    const int whole = n / perPage;
    // With ten a page, 20 entries give 2 pages, 25 give 3, and 0 give 1. perPage must not be zero.
    return whole + ((n % perPage != 0 || whole == 0) ? 1 : 0);
}

std::string RankingBaseLayer::pageText(int page, int count) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%d", page, count);
    return buf;
}

int RankingBaseLayer::turned(int page, int count, bool next) {
    page += next ? 1 : -1;
    if (page < 1) page = 1;
    // This limit comes last, so a count of 0 would give page 0; counts from pagesFor are at least
    // 1 for any n from 0 up.
    if (page > count) page = count;
    return page;
}

void RankingBaseLayer::showTurn(engine::Label* label, int old, int page, int count) {
    if (label) label->setString(pageText(page, count));
    if (page != old) ui::playSound("pageturn1.mp3");
}

void RankingBaseLayer::addPageLabel(int count) {
    const engine::Rect f = frameBox();
    // The label starts at page 1, and showTurn rewrites it later. Its right edge is the anchor, so
    // longer numbers grow to the left, inside the frame.
    auto* label = rowText(pageText(1, count), 12, false, 1.0f);
    label->setPosition(f.getMaxX() - 10, f.getMinY() + kFootY);
    addChild(label, 5, kPageLabel);
}

// One tag yields four: prevTag and prevTag + 1 for the arrows, prevTag + 10 and prevTag + 11 for
// their menus. The caller removes those menus before calling again, and the first and last page
// each lack one arrow.
void RankingBaseLayer::addPageArrows(int page, int count, float y, int z, int prevTag,
                                     engine::MenuItem::Callback select) {
    if (page > 1)
        if (auto* m = ui::arrow(prevTag, true, select)) {
            m->setPosition(30, y);
            addChild(m, z, prevTag + 10);
        }
    if (page < count)
        if (auto* m = ui::arrow(prevTag + 1, false, select)) {
            m->setPosition(ui::visibleSize().width - 30, y);
            addChild(m, z, prevTag + 11);
        }
}

engine::Label* RankingBaseLayer::rowText(const std::string& text, float size, bool own, float anchorX) {
    return ui::label(text, size, own ? engine::Color3B(255, 0, 0) : engine::Color3B::black(), {anchorX, 0.5f},
                     engine::TextHAlignment::Left);
}

std::array<engine::Label*, 3> RankingBaseLayer::rowTexts(int rank, int score, const char* suffix,
                                                         const std::string& name, bool own) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "第%d名", rank);
    auto* rankText = rowText(buf, 10, own, 1.0f);
    // The buffer can be reused because the rank label already has its text. The suffix is passed
    // as an argument, so "%" is printed as it is: score 87 gives "【87%】".
    std::snprintf(buf, sizeof buf, "【%d%s】", score, suffix);
    return {rankText, rowText(buf, 10, own, 0.0f), rowText(name, 10, own, 0.0f)};
}

int RankingBaseLayer::tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : engine::Node::INVALID_TAG;
}
