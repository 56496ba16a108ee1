/*
 * Runs two paged lists on one screen: the collected cat kinds, and a popup ranking the owners for
 * one of them. Tapping a kind hides the kind rows, opens the popup and sends a request half a
 * second later; the reply fills the heading and the first ranking page. The flag rankingOpen_
 * decides which list a page turn moves, and closing the popup brings the kind rows back. Rows are
 * found again by tag, so each page first removes the nodes of the one before.
 */
#include "screens/KindRankingLayer.h"

#include <cstdio>

#include "data/Keys.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {

// The format must take exactly one int. Output longer than the buffer is cut off, but the picture
// names built here stay far below 48 characters.
std::string format(const char* f, int n) {
    char buf[48];
    std::snprintf(buf, sizeof buf, f, n);
    return buf;
}

} // namespace

bool KindRankingLayer::init() {
    if (!initFrame()) return false;
    kinds_ = Util::catalogueKinds();
    collected_ = Util::departedKinds(true);
    // The count must be known before the page label and the arrows are made, since both use it.
    // With no kinds collected the label still appears, but no rows do.
    kindPageCount_ = kindPageCountFor(static_cast<int>(collected_.size()));
    addPageLabel(kindPageCount_);
    if (!collected_.empty()) showCatPage(1);
    return true;
}

void KindRankingLayer::showCatPage(int page) {
    kindPage_ = page;
    // Row tags follow the slot and not the kind, so this clears whichever page was showing,
    // including a short last one.
    for (int r = 0; r < kKindsPerPage; ++r)
        for (int base : {kKindPicture, kKindName, kKindMenu}) removeChildByTag(base + r);
    for (int t : {kPrevMenu, kNextMenu}) removeChildByTag(t);
    const engine::Size vs = ui::visibleSize();
    const float cx = vs.width / 2, cy = vs.height / 2 + 18;
    static constexpr float kRowY[kKindsPerPage] = {87.5f, 32.5f, -22.5f, -77.5f};
    // Number of the page's first kind, counted from 1: page 1 starts at 1, page 2 at 5. With 6
    // kinds, page 2 fills two slots and the loop stops at 7.
    const int first = page * kKindsPerPage - 3;
    for (int r = 0; r < kKindsPerPage; ++r) {
        const int i = first + r;
        if (i < 1 || i > static_cast<int>(collected_.size())) break;
        const int kind = collected_[static_cast<std::size_t>(i - 1)];
        const float y = cy + kRowY[r];
        if (auto* picture = ui::sprite(format("cat%03d_01.png", kind))) {
            picture->setPosition(cx - 65, y);
            addChild(picture, 5, kKindPicture + r);
        }
        auto* name = engine::Label::createWithSystemFont(Util::catalogueKind(kind)[0], "Helvetica-Bold", 12);
        name->setColor(engine::Color3B::black());
        name->setAnchorPoint({0.0f, 0.5f});
        name->setPosition(cx - 30, y);
        addChild(name, 5, kKindName + r);
        // The button's tag carries the kind itself, so kind 12 gets 5512 and pushKindBtn subtracts
        // the base to get 12 back.
        if (auto* go = ui::button("yajirushi3.png", [this](engine::Ref* s) { pushKindBtn(s); }, kKindButton + kind)) {
            auto* menu = engine::Menu::create(go);
            menu->setPosition(cx - 65 + 155, y);
            addChild(menu, 6, kKindMenu + r);
        }
    }
    addPageArrows(kindPage_, kindPageCount_, cy, 6, kPrev, [this](engine::Ref* s) { pushPageArrow(s); });
}

void KindRankingLayer::pageChange(bool next) {
    if (collected_.empty()) return;
    // Kept because showCatPage overwrites kindPage_, while showTurn needs both the old and the new
    // page.
    const int old = kindPage_;
    showCatPage(turned(kindPage_, kindPageCount_, next));
    showTurn(getChildByTag<engine::Label>(kPageLabel), old, kindPage_, kindPageCount_);
}

void KindRankingLayer::pushPageArrow(engine::Ref* sender) { pageChange(tagOf(sender) != kPrev); }

// Hides the rows and arrows instead of removing them, so the same kind page is there again when
// the popup closes.
void KindRankingLayer::showKindRows(bool visible) {
    for (int r = 0; r < kKindsPerPage; ++r)
        for (int base : {kKindPicture, kKindName, kKindMenu})
            if (auto* n = getChildByTag(base + r)) n->setVisible(visible);
    for (int t : {kPrevMenu, kNextMenu})
        if (auto* n = getChildByTag(t)) n->setVisible(visible);
}

void KindRankingLayer::pushKindBtn(engine::Ref* sender) {
    // One ranking at a time: a second tap would open a second popup.
    if (rankingOpen_) return;
    ui::playSound("button.mp3");
    kind_ = tagOf(sender) - kKindButton;
    rankingOpen_ = true;
    // With the list empty, rankPageChange does nothing until a reply has arrived, although page
    // turns already go to the ranking.
    entries_.clear();
    showKindRows(false);
    const engine::Size vs = ui::visibleSize();
    if (auto* popup = ui::sprite("popup004.png")) {
        popup->setPosition(vs.width / 2, vs.height / 2 + 18);
        popup->setScale(kScaleX, kScaleY);
        addChild(popup, 101, kPopup);
        const engine::Size ps = popup->getContentSize();
        if (auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { closePopup(s); })) {
            // The popup is stretched by kScaleX and kScaleY, and its children with it. The inverse
            // scale cancels that, and offsets are divided likewise, so 24 means 24 screen points
            // from the right edge.
            close->setScale(1 / kScaleX, 1 / kScaleY);
            auto* menu = engine::Menu::create(close);
            menu->setPosition(ps.width - 24 / kScaleX, ps.height - 20 / kScaleY);
            popup->addChild(menu, 10);
            ui::backPresses(popup, close);
        }
    }
    showLoading();
    scheduleOnce([this](float) { requestRanking(); }, 0.5f, "kind-ranking");
}

void KindRankingLayer::requestRanking() {
    online::sendKindRanking(
        kind_, keys::get(keys::ownerNo), [this](const online::KindRankingResult& r) { onRanking(r); }, lifeToken());
}

// Overwrites any scale n already had. An offset of 70 becomes 70 / kScaleX inside the popup, which
// the popup's own scale turns back into 70 on the screen.
void KindRankingLayer::placeInPopup(engine::Node* popup, engine::Node* n, float dx, float dy, int tag, int z) {
    const engine::Size ps = popup->getContentSize();
    n->setScale(1 / kScaleX, 1 / kScaleY);
    n->setPosition(ps.width / 2 + dx / kScaleX, ps.height / 2 + dy / kScaleY);
    popup->addChild(n, z, tag);
}

void KindRankingLayer::onRanking(const online::KindRankingResult& result) {
    if (!replied(result.outcome)) return;
    auto* popup = getChildByTag(kPopup);
    if (!popup || !rankingOpen_) return;  // closed while the request was on its way
    entries_ = result.entries;
    rankPage_ = 1;
    rankPageCount_ = rankPageCountFor(static_cast<int>(entries_.size()));
    // Clears the two pictures, the name and the divider of an earlier reply, so that headings do
    // not pile up.
    for (int k = 0; k < 4; ++k) popup->removeChildByTag(kPopupHead + k);
    popup->removeChildByTag(kPopupLabel);
    if (auto* left = ui::sprite(format("cat%03d_01.png", kind_))) placeInPopup(popup, left, -70, 85, kPopupHead);
    if (auto* right = ui::sprite(format("cat%03d_02.png", kind_))) placeInPopup(popup, right, 70, 85, kPopupHead + 1);
    placeInPopup(popup, rowText(Util::catalogueKind(kind_)[0], 14, false, 0.5f), 0, 85, kPopupHead + 2);
    auto* divider = engine::LayerColor::create({0, 0, 0, 200}, 160, 1);
    const engine::Size ps = popup->getContentSize();
    divider->setScale(1 / kScaleX, 1 / kScaleY);
    divider->setPosition(ps.width / 2 - 80 / kScaleX, ps.height / 2 + 45 / kScaleY);
    popup->addChild(divider, 5, kPopupHead + 3);
    placeInPopup(popup, rowText(pageText(1, rankPageCount_), 12, false, 1.0f), 110, -120, kPopupLabel);
    // An empty ranking keeps its heading and page label but gets no rows or arrows.
    if (!entries_.empty()) showRankPage(1);
}

void KindRankingLayer::showRankPage(int page) {
    rankPage_ = page;
    auto* popup = getChildByTag(kPopup);
    // The arrows are children of this layer and not of the popup, so removing the popup does not
    // take them along. They go even when no popup is left.
    for (int t : {kPrev2Menu, kNext2Menu}) removeChildByTag(t);
    if (!popup) return;
    for (int r = 0; r < kRowsPerPage; ++r)
        for (int base : {kRankRow, kScoreRow, kNameRow}) popup->removeChildByTag(base + r);
    const int me = keys::get(keys::ownerNo);
    // Page 1 starts at entry 1, page 2 at 8; with 10 entries page 2 shows 8 to 10. The same number
    // serves as the rank, so the entries must already be in ranking order.
    const int first = page * kRowsPerPage - 6;
    // The rows line up with the owner ranking: rank right-aligned 46 points
    // in from the frame's left edge (half its scaled width, 121, left of centre).
    const float rankX = -121 + 46;
    for (int r = 0; r < kRowsPerPage; ++r) {
        const int i = first + r;
        if (i < 1 || i > static_cast<int>(entries_.size())) break;
        const auto& e = entries_[static_cast<std::size_t>(i - 1)];
        const auto texts = rowTexts(i, e.score, "%", e.name, e.ownerNo == me);
        // The three tag bases lie ten apart, which leaves room for the seven rows. One tag per
        // column means rowTexts may return three texts at most.
        const int tags[] = {kRankRow + r, kScoreRow + r, kNameRow + r};
        for (std::size_t k = 0; k < texts.size(); ++k)
            placeInPopup(popup, texts[k], rankX + kRowColumnX[k], 18 - 18.0f * r, tags[k]);
    }
    // Depth 102 puts the arrows just above the popup, which sits at 101.
    addPageArrows(rankPage_, rankPageCount_, ui::visibleSize().height / 2 + 18, 102, kPrev2,
                  [this](engine::Ref* s) { pushRankPageArrow(s); });
}

void KindRankingLayer::rankPageChange(bool next) {
    if (entries_.empty()) return;
    const int old = rankPage_;
    showRankPage(turned(rankPage_, rankPageCount_, next));
    auto* popup = getChildByTag(kPopup);
    showTurn(popup ? popup->getChildByTag<engine::Label>(kPopupLabel) : nullptr, old, rankPage_, rankPageCount_);
}

void KindRankingLayer::pushRankPageArrow(engine::Ref* sender) { rankPageChange(tagOf(sender) != kPrev2); }

// Must remove the arrows along with the popup and clear rankingOpen_, or page turns would keep
// going to the ranking and no other kind could be opened.
void KindRankingLayer::closePopup(engine::Ref*) {
    for (int t : {kPopup, kPrev2Menu, kNext2Menu}) removeChildByTag(t);
    rankingOpen_ = false;
    entries_.clear();
    showKindRows(true);
}
