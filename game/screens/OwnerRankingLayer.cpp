/*
 * Asks the game server for an owner ranking, keeps the whole reply and draws it ten rows at a
 * time. The path is createFor, a loading popup, requestRanking after half a second, then
 * onRanking, which stores the entries and draws page 1. Arrows and swipes both end in pageChange,
 * which removes the old rows before showRankPage adds new ones. The type button empties the list
 * and goes through the same request again.
 */
#include "screens/OwnerRankingLayer.h"

#include <cstdio>

#include "data/Keys.h"
#include "engine/Label.h"
#include "screens/KindRankingLayer.h"
#include "ui/Ui.h"

engine::Node* OwnerRankingLayer::createFor(int buttonTag) {
    engine::Node* layer = nullptr;
    if (buttonTag == 2063 || buttonTag == 2065) {
        auto* ranking = create(buttonTag == 2063 ? 1 : 3);
        if (ranking) {
            ranking->showLoading();
            const int mode = ranking->mode_;
            // The wait runs on the ranking layer itself under the key "ranking", the same key the
            // type button uses for its own delayed request.
            ranking->scheduleOnce([ranking, mode](float) { ranking->requestRanking(1, mode); }, 0.5f, "ranking");
        }
        layer = ranking;
    } else if (buttonTag == 2064) {
        layer = KindRankingLayer::create();
    }
    return layer;
}

const char* OwnerRankingLayer::titleBarFor(int buttonTag) {
    return buttonTag == 2063 ? "tittlebar011.png" : buttonTag == 2064 ? "tittlebar012.png" : "tittlebar015.png";
}

void OwnerRankingLayer::requestRanking(int type, int mode) {
    // Only the first call sets the mode; later calls keep it whatever they pass. The type may
    // differ on each call.
    if (!modeSet_) {
        mode_ = mode;
        modeSet_ = true;
    }
    online::sendOwnerRanking(
        type, mode_, keys::get(keys::ownerNo), [this](const online::OwnerRankingResult& r) { onRanking(r); },
        lifeToken());
}

void OwnerRankingLayer::onRanking(const online::OwnerRankingResult& result) {
    // On failure replied() has already put up the error, and entries and page stay as they were.
    if (!replied(result.outcome)) return;
    entries_ = result.entries;
    page_ = 1;
    // 25 entries make 3 pages, and none still make 1, so an empty reply shows "1/1" without rows,
    // arrows or type button.
    pageCount_ = pageCountFor(static_cast<int>(entries_.size()));
    const engine::Rect f = frameBox();
    for (int t : {kPageLabel, kHeader}) removeChildByTag(t);
    if (mode_ == 1) {
        auto* header = rowText("招待过10只以上猫咪的主人", 10, false, 0.5f);
        header->setPosition(f.getMidX(), f.getMinY() + kFootY);
        addChild(header, 5, kHeader);
    }
    addPageLabel(pageCount_);
    if (!entries_.empty()) showRankPage(1);
}

// Adds nodes without removing earlier ones, so removeRankRows must run before a page is drawn over
// another.
void OwnerRankingLayer::showRankPage(int page) {
    page_ = page;
    const engine::Rect f = frameBox();
    const float cy = f.getMidY();
    const int me = keys::get(keys::ownerNo);
    // The 1-based number of the page's first entry: page 1 starts at 1, page 3 at 21. With 25
    // entries page 3 draws 21 to 25 and the loop breaks at 26.
    const int first = page * kPerPage - 9;
    for (int r = 0; r < kPerPage; ++r) {
        const int i = first + r;  // 1-based
        if (i < 1 || i > static_cast<int>(entries_.size())) break;
        const auto& e = entries_[static_cast<std::size_t>(i - 1)];
        const auto texts = rowTexts(e.rank, e.score, mode_ == 3 ? "只" : "%", e.name, e.ownerNo == me);
        const int tags[] = {kRankRow + r, kScoreRow + r, kNameRow + r};
        for (std::size_t k = 0; k < texts.size(); ++k) {
            // Rows are 20 points apart, from cy + 90 for the first down to cy - 90 for the tenth.
            texts[k]->setPosition(f.getMinX() + 46 + kRowColumnX[k], cy + 90 - 20.0f * r);
            addChild(texts[k], 5, tags[k]);
        }
    }
    char type[32];
    std::snprintf(type, sizeof type, "ranking%02d.png", typeFlag_ == 0 ? 1 : 2);
    if (auto* button = ui::button(type, [this](engine::Ref* s) { pushRankTypeBtn(s); }, kTypeButton)) {
        auto* menu = engine::Menu::create(button);
        // In the band at the frame's top, under the title bar: on the frame's
        // upper edge it would cover the title, and a picture with room above
        // its button would take the close button's taps.
        menu->setPosition(f.getMidX() + 60, f.getMaxY() - 25);
        addChild(menu, 40, kTypeMenu);
    }
    addPageArrows(page_, pageCount_, cy, 6, kPrev, [this](engine::Ref* s) { pushPageArrow(s); });
}

// Clears what showRankPage drew but leaves the page label and header, which outlive a page turn.
// The row tags start at 600, 610 and 620, so more than ten rows a page would make them collide.
void OwnerRankingLayer::removeRankRows() {
    for (int r = 0; r < kPerPage; ++r)
        for (int base : {kRankRow, kScoreRow, kNameRow}) removeChildByTag(base + r);
    for (int t : {kPrevMenu, kNextMenu, kTypeMenu}) removeChildByTag(t);
}

void OwnerRankingLayer::pageChange(bool next) {
    // Nothing to page before a reply came (or after the list was cleared).
    if (entries_.empty()) return;
    removeRankRows();
    const int old = page_;
    // At either end the page stays the same: the rows are redrawn and showTurn plays no sound.
    page_ = turned(page_, pageCount_, next);
    showRankPage(page_);
    showTurn(getChildByTag<engine::Label>(kPageLabel), old, page_, pageCount_);
}

// Any tag other than kPrev counts as the next arrow.
void OwnerRankingLayer::pushPageArrow(engine::Ref* sender) { pageChange(tagOf(sender) != kPrev); }

void OwnerRankingLayer::pushRankTypeBtn(engine::Ref*) {
    if (getChildByTag(kLoading)) return;  // a request is already on its way
    removeRankRows();
    for (int t : {kPageLabel, kHeader}) removeChildByTag(t);
    ui::playSound("button.mp3");
    // Flag 0 stands for server type 1 and flag 1 for type 2, hence the + 1 in the request. The
    // loading popup put up below blocks further toggles during the half-second wait as well as the
    // request.
    typeFlag_ = typeFlag_ == 0 ? 1 : 0;
    entries_.clear();
    showLoading();
    scheduleOnce([this](float) { requestRanking(typeFlag_ + 1, mode_); }, 0.5f, "ranking");
}
