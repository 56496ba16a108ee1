#include "RankingLayer.h"

#include <cstdio>

#include "Keys.h"
#include "LoadingLayer.h"
#include "MyErrorLayer.h"
#include "TypeRankingLayer.h"
#include "Ui.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : engine::Node::INVALID_TAG;
}

engine::Label* rowText(const std::string& s, float size, bool own, float anchorX) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size);
    l->setColor(own ? engine::Color3B(255, 0, 0) : engine::Color3B::black());
    l->setAnchorPoint({anchorX, 0.5f});
    return l;
}

engine::Menu* arrow(bool previous, int tag, engine::Vec2 p, engine::MenuItem::Callback callback) {
    auto* item = ui::button("sankaku01.png", std::move(callback), tag);
    if (!item) return nullptr;
    if (previous) item->setRotation(180);
    auto* menu = engine::Menu::create(item);
    menu->setPosition(p);
    return menu;
}

std::string pageText(int page, int count) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%d", page, count);
    return buf;
}

} // namespace

// Tag 2063 asks for mode 1 and 2065 for mode 3; 2064 gets the separate screen per cat kind. Any
// other tag returns null, on which OptionLayer stops.
engine::Node* RankingLayer::createFor(int buttonTag) {
    engine::Node* layer = nullptr;
    if (buttonTag == 2063 || buttonTag == 2065) {
        auto* ranking = create(buttonTag == 2063 ? 1 : 3);
        if (ranking) {
            ranking->callLoading();
            const int mode = ranking->mode_;
            // The timer is set on ranking itself, the same node its lambda points to. The request
            // starts half a second after the popup.
            ranking->scheduleOnce([ranking, mode](float) { ranking->http_CallRanking(1, mode); }, 0.5f, "ranking");
        }
        layer = ranking;
    } else if (buttonTag == 2064) {
        layer = TypeRankingLayer::create();
    }
    return layer;
}

const char* RankingLayer::titleBarFor(int buttonTag) {
    return buttonTag == 2063 ? "tittlebar011.png" : buttonTag == 2064 ? "tittlebar012.png" : "tittlebar015.png";
}

RankingLayer* RankingLayer::create(int mode) {
    auto* layer = new RankingLayer();
    if (!layer->init(mode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

int RankingLayer::pageCountFor(int n) {
    const int whole = n / kPerPage;
    return whole + ((n % kPerPage != 0 || whole == 0) ? 1 : 0);
}

bool RankingLayer::init(int mode) {
    const engine::Size vs = ui::visibleSize();
    mode_ = mode;
    setColor(engine::Color3B::black());
    setOpacity(100);
    setContentSize(vs);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        touchStartX_ = t->getLocation().x;
        return true;
    };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) { swipe(touchStartX_, t->getLocation().x); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    if (auto* frame = ui::sprite("popup004.png")) {
        frame->setPosition(vs.width / 2, vs.height / 2 + 18);
        frame->setScale(1.1f, 1.2f);
        addChild(frame, 1, kFrame);
    }
    return true;
}

engine::Rect RankingLayer::frameBox() const {
    if (auto* frame = getChildByTag(kFrame)) return frame->getBoundingBox();
    const engine::Size vs = ui::visibleSize();
    return engine::Rect(vs.width / 2, vs.height / 2 + 18, 0, 0);
}

void RankingLayer::callLoading() {
    if (getChildByTag(kLoading)) return;
    if (auto* loading = LoadingLayer::create()) {
        addChild(loading, kLoading, kLoading);
        loading->viewPopup();
    }
}

void RankingLayer::http_CallRanking(int type, int mode) {
    // The first call fixes the mode for the life of the screen; later calls can change only type.
    if (!modeSet_) {
        mode_ = mode;
        modeSet_ = true;
    }
    online::sendOwnerRanking(
        type, mode_, keys::get(keys::ownerNo), [this](const online::OwnerRankingResult& r) { onRanking(r); },
        lifeToken());
}

void RankingLayer::onRanking(const online::OwnerRankingResult& result) {
    LoadingLayer::closeIn(this);
    if (result.outcome != online::Outcome::Ok) {
        MyErrorLayer::show(this, online::errorCode(result.outcome), 0);
        return;
    }
    entries_ = result.entries;
    page_ = 1;
    pageCount_ = pageCountFor(static_cast<int>(entries_.size()));
    const engine::Rect f = frameBox();
    for (int t : {kPageLabel, kHeader}) removeChildByTag(t);
    if (mode_ == 1) {
        auto* header = rowText("招待10只以上的功绩者", 10, false, 0.5f);
        header->setPosition(f.getMidX(), f.getMinY() + 14);
        addChild(header, 5, kHeader);
    }
    auto* label = engine::Label::createWithSystemFont(pageText(1, pageCount_), "Helvetica", 12);
    label->setColor(engine::Color3B::black());
    label->setAnchorPoint({1.0f, 0.5f});
    label->setPosition(f.getMaxX() - 10, f.getMinY() + 14);
    addChild(label, 5, kPageLabel);
    if (!entries_.empty()) rankView(1);
}

void RankingLayer::rankView(int page) {
    page_ = page;
    const engine::Rect f = frameBox();
    const float cy = f.getMidY();
    const int me = keys::get(keys::ownerNo);
    const int first = page * kPerPage - 9;
    char buf[64];
    for (int r = 0; r < kPerPage; ++r) {
        const int i = first + r;  // 1-based
        if (i < 1 || i > static_cast<int>(entries_.size())) break;
        const auto& e = entries_[static_cast<std::size_t>(i - 1)];
        const bool own = e.ownerNo == me;
        const float y = cy + 90 - 20.0f * r;
        const float x = f.getMinX() + 46;
        std::snprintf(buf, sizeof buf, "%d位", e.rank);
        auto* rank = rowText(buf, 10, own, 1.0f);
        rank->setPosition(x, y);
        addChild(rank, 5, kRankRow + r);
        std::snprintf(buf, sizeof buf, "【%d%s】", e.score, mode_ == 3 ? "匹" : "％");
        auto* score = rowText(buf, 10, own, 0.0f);
        score->setPosition(x + 4, y);
        addChild(score, 5, kScoreRow + r);
        auto* name = rowText(e.name, 10, own, 0.0f);
        name->setPosition(x + 58, y);
        addChild(name, 5, kNameRow + r);
    }
    std::snprintf(buf, sizeof buf, "ranking%02d.png", typeFlag_ == 0 ? 1 : 2);
    if (auto* type = ui::button(buf, [this](engine::Ref* s) { rankTypeChange(s); }, kTypeButton)) {
        auto* menu = engine::Menu::create(type);
        menu->setPosition(f.getMidX() + 60, f.getMaxY() - 4);
        // Above the title bar, which the frame's upper edge runs under.
        addChild(menu, 40, kTypeMenu);
    }
    const engine::Size vs = ui::visibleSize();
    auto select = [this](engine::Ref* s) { aboutPageSelect(s); };
    if (page_ > 1)
        if (auto* m = arrow(true, kPrev, {30, cy}, select)) addChild(m, 6, kPrevMenu);
    if (page_ < pageCount_)
        if (auto* m = arrow(false, kNext, {vs.width - 30, cy}, select)) addChild(m, 6, kNextMenu);
}

// Leaves the page label and header alone, since a page turn keeps them; rankTypeChange removes
// those itself.
void RankingLayer::deleRankParts() {
    for (int r = 0; r < kPerPage; ++r)
        for (int base : {kRankRow, kScoreRow, kNameRow}) removeChildByTag(base + r);
    for (int t : {kPrevMenu, kNextMenu, kTypeMenu}) removeChildByTag(t);
}

void RankingLayer::pageChange(bool next) {
    // Nothing to page before a reply came (or after the list was cleared).
    if (entries_.empty()) return;
    deleRankParts();
    const int old = page_;
    page_ += next ? 1 : -1;
    if (page_ < 1) page_ = 1;
    if (page_ > pageCount_) page_ = pageCount_;
    rankView(page_);
    if (auto* label = getChildByTag<engine::Label>(kPageLabel)) label->setString(pageText(page_, pageCount_));
    if (page_ != old) ui::playSe("pageturn1.mp3");
}

// Every tag but kPrev counts as the next arrow.
void RankingLayer::aboutPageSelect(engine::Ref* sender) { pageChange(tagOf(sender) != kPrev); }

void RankingLayer::swipe(float startX, float endX) {
    const int d = static_cast<int>(startX - endX);
    if (d < -100) pageChange(false);
    else if (d > 100) pageChange(true);
}

void RankingLayer::rankTypeChange(engine::Ref*) {
    if (getChildByTag(kLoading)) return;  // a request is already on its way
    deleRankParts();
    for (int t : {kPageLabel, kHeader}) removeChildByTag(t);
    ui::playSe("button.mp3");
    typeFlag_ = typeFlag_ == 0 ? 1 : 0;
    // With no entries pageChange returns at once, so swipes do nothing until the new reply is in.
    entries_.clear();
    callLoading();
    // The flag's 0 and 1 become request types 1 and 2; the first request from createFor was type
    // 1, matching the flag's 0.
    scheduleOnce([this](float) { http_CallRanking(typeFlag_ + 1, mode_); }, 0.5f, "ranking");
}
