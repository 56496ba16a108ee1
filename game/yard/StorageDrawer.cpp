/*
 * Shows the stored yard items as a paged grid inside a sliding panel and lets the player drag one
 * back out. build() has to run first, because the drawing and sliding code looks its nodes up by
 * tag and does nothing without them. The kinds are counted afresh from the yard's item list
 * whenever a page is drawn or turned, so no second copy of the stock is kept. A drag lives in a
 * ghost picture on the yard layer: touchBegan makes it, touchMoved moves it, and touchEnded
 * removes it and may ask the yard objects to take the item out.
 */
#include <cmath>
#include <cstdio>

#include "yard/StorageDrawer.h"

#include "engine/Action.h"
#include "engine/Label.h"
#include "ui/Ui.h"
#include "yard/Item.h"
#include "yard/YardObjects.h"

namespace {

// A node's tag is its base plus the kind's zero-based position in the list from storedKinds(). The
// bases lie 200 apart, so the three ranges stay separate as long as there are at most 200 kinds.
constexpr int kFrameBase = 10801, kPictureBase = 11001, kCountBase = 11201;

// The longer side picks the scale, and a square picture goes by its height. A picture 100 wide and
// 60 high gets 0.4, but 0.6 for types 18 to 20. The two upper height limits are strict: 121 gives
// 0.3, 120 gives 0.4.
float pictureScale(const engine::Size& s, int type) {
    const float w = s.width, h = s.height;
    if (w > h) {
        if (w >= 130) return 0.3f;
        if (w >= 100) return (type == 18 || type == 19 || type == 20) ? 0.6f : 0.4f;
        if (w >= 80) return type == 21 ? 0.5f : 0.6f;
        if (w >= 60) return 0.8f;
        return 1.0f;
    }
    if (h > 150) return 0.25f;
    if (h > 120) return 0.3f;
    if (h >= 100) return 0.4f;
    if (h >= 80) return 0.5f;
    if (h >= 70) return 0.6f;
    if (h >= 60) return 0.7f;
    return 1.0f;
}

// A transparent layer placed by its centre: the anchor point has to count for positioning, or the
// offsets in build() would refer to another point of it.
engine::LayerColor* hitArea(float w, float h) {
    auto* area = engine::LayerColor::create({0, 0, 0, 0}, w, h);
    area->setIgnoreAnchorPointForPosition(false);
    area->setAnchorPoint({0.5f, 0.5f});
    return area;
}

} // namespace

std::vector<std::pair<int, std::size_t>> StorageDrawer::storedKinds() const {
    const int rows = static_cast<int>(Util::catalogueItems().size());
    // Catalogue indexes start at 1, so slot 0 stays unused and the vector needs one slot more than
    // there are rows.
    std::vector<std::size_t> counts(static_cast<std::size_t>(rows) + 1, 0);
    for (const auto& e : objects_.items()) {
        // The size test comes first because e[4] does not exist in a shorter entry. Entries with a
        // non-zero e[4] are not counted as stored.
        if (e.size() < 5 || e[4] != 0) continue;
        // Types above 499 are shifted down to their catalogue index, and view() adds the same
        // offset back. An index outside 1 to rows is dropped, which keeps the vector access in
        // bounds.
        const int index = e[1] > 499 ? e[1] - kEventItemOffset : e[1];
        if (index >= 1 && index <= rows) ++counts[static_cast<std::size_t>(index)];
    }
    std::vector<std::pair<int, std::size_t>> kinds;
    for (int i = 1; i <= rows; ++i)
        if (counts[static_cast<std::size_t>(i)] > 0) kinds.emplace_back(i, counts[static_cast<std::size_t>(i)]);
    return kinds;
}

void StorageDrawer::build() {
    const engine::Size vs = ui::visibleSize();
    auto* tab = ui::sprite("monooki.png");
    if (!tab) return;
    tab->setPosition(vs.width / 2 - 218, vs.height / 2 - 16 + yard_.geometry().dy);
    yard_.layer().addChild(tab, 99, kStorageTab);
    const engine::Size ts = tab->getContentSize();
    auto* panel = hitArea(ts.width - 12, ts.height);
    panel->setPosition(tab->getPositionX() - 26, tab->getPositionY());
    yard_.layer().addChild(panel, 100, kStoragePanel);
    auto* strip = hitArea(44, ts.height - 60);
    strip->setPosition(tab->getPositionX() + ts.width / 2 - 20, tab->getPositionY() + 30);
    yard_.layer().addChild(strip, 100, kStorageStrip);
    view(1);
}

// Pages count from 1. This adds nodes without clearing old ones, so a redraw has to go through
// refresh(). A page past the end draws nothing.
void StorageDrawer::view(int page) {
    auto* panel = yard_.layer().getChildByTag(kStoragePanel);
    if (!panel) return;
    page_ = page;
    const auto kinds = storedKinds();
    const int K = static_cast<int>(kinds.size());
    const int last = std::min(8 * page, K);
    const engine::Size ps = panel->getContentSize();
    static constexpr float kRowY[] = {114, 38, -38, -114};
    int b = 0;
    for (int m = 0; m < last; ++m) {
        // Skips the kinds of earlier pages: on page 2 the test is 8 < m + 1, so drawing starts at
        // m = 8.
        if (!(8 * (page - 1) < m + 1)) continue;
        const auto [index, count] = kinds[static_cast<std::size_t>(m)];
        // Even positions go to the left column and odd ones to the right, while b counts the cells
        // drawn on this page. On page 2, m = 11 comes with b = 3: right column, second row, 38
        // above the centre.
        const engine::Vec2 at(ps.width / 2 + (m % 2 == 0 ? -20.0f : 48.0f), ps.height / 2 + kRowY[(b / 2) % 4]);
        ++b;
        if (auto* frame = ui::sprite("popup001.png")) {
            frame->setScale(0.55f);
            frame->setPosition(at);
            panel->addChild(frame, 1, kFrameBase + m);
        }
        const int type = index < kFirstEventItemIndex ? index : index + kEventItemOffset;
        if (Item* picture = Item::create(type)) {
            picture->setScale(pictureScale(picture->getContentSize(), type));
            picture->setPosition(at.x, at.y + 10);
            panel->addChild(picture, 20, kPictureBase + m);
        }
        char text[32];
        std::snprintf(text, sizeof text, "× %zu", count);
        auto* label = engine::Label::createWithSystemFont(text, "Helvetica", 12);
        label->setColor(engine::Color3B::black());
        label->setPosition(at.x, at.y - 20);
        panel->addChild(label, 51, kCountBase + m);
    }
}

void StorageDrawer::refresh(int page) {
    auto* panel = yard_.layer().getChildByTag(kStoragePanel);
    if (!panel) return;
    const int rows = static_cast<int>(Util::catalogueItems().size());
    // Clears the whole tag range, not just one page, so it need not know which page was drawn.
    // There can be no more kinds than catalogue rows, so no cell is missed.
    for (int i = 0; i < rows; ++i) {
        panel->removeChildByTag(kFrameBase + i);
        panel->removeChildByTag(kPictureBase + i);
        panel->removeChildByTag(kCountBase + i);
    }
    view(page);
}

void StorageDrawer::pageChange(bool next) {
    const int K = static_cast<int>(storedKinds().size());
    // Rounds up to whole pages, with at least one: 17 kinds give 24 / 8 = 3, and none still give
    // page 1. Since the kinds are recounted, the clamp below also pulls page_ back when the stock
    // has shrunk.
    const int P = std::max(1, (K + 7) / 8);
    int page = page_ + (next ? 1 : -1);
    if (page < 1) page = 1;
    if (page > P) page = P;
    refresh(page);
}

void StorageDrawer::pushTab() {
    auto* tab = yard_.layer().getChildByTag(kStorageTab);
    if (!tab) return;
    // The tab's position tells the state: it rests at x = −58 when shut and at 82 when open, 140
    // apart. The shut position comes from a visible width of 320, as 160 − 218 = −58.
    const bool closing = tab->getPositionX() > 0;
    const float shift = closing ? -140.0f : 140.0f;
    // Only a drawer at rest moves: a push while it slides is ignored.
    if (static_cast<int>(std::trunc(tab->getPositionX())) + static_cast<int>(shift) != (closing ? -58 : 82)) return;
    open_ = !closing;
    // While open, the back key closes it as its tab does.
    if (auto* panel = yard_.layer().getChildByTag(kStoragePanel)) {
        if (open_) panel->setBackAction([this] { pushTab(); });
        else panel->setBackAction({});
    }
    ui::playSound("button.mp3");
    for (int tag : {kStorageTab, kStoragePanel, kStorageStrip})
        if (auto* n = yard_.layer().getChildByTag(tag)) n->runAction(engine::MoveBy::create(0.5f, {shift, 0}));
    // The yard counts as busy for the same half second as the slide, and the delayed call releases
    // it.
    yard_.setPopupBusy(true);
    yard_.layer().runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { yard_.setPopupBusy(false); })));
}

void StorageDrawer::touchBegan(const engine::Vec2& world) {
    auto* panel = yard_.layer().getChildByTag(kStoragePanel);
    if (!panel || yard_.layer().getChildByTag(kDragGhost)) return;
    auto* frame = ui::sprite("popup001.png");
    const engine::Size hit = frame ? frame->getContentSize() * 0.55f : engine::Size(0, 0);
    for (int m = 8 * (page_ - 1); m < 8 * page_; ++m) {
        auto* picture = panel->getChildByTag<Item>(kPictureBase + m);
        if (!picture) continue;
        const engine::Vec2 p = panel->convertToWorldSpace(picture->getPosition());
        // view() lifts the picture 10 above the centre of its frame, so 10 is taken off again to
        // centre the hit box on the frame.
        const engine::Rect area(p.x - hit.width / 2, p.y - 10 - hit.height / 2, hit.width, hit.height);
        if (!area.containsPoint(world)) continue;
        Item* ghost = Item::create(picture->type);
        if (!ghost) return;
        ghost->setPosition(world);
        yard_.layer().addChild(ghost, 120, kDragGhost);
        yard_.gesture().objectTouched = true;
        return;
    }
}

void StorageDrawer::touchMoved(const engine::Vec2& world) {
    auto* ghost = yard_.layer().getChildByTag(kDragGhost);
    auto* panel = yard_.layer().getChildByTag(kStoragePanel);
    if (!ghost || !panel) return;
    const engine::Rect box = panel->getBoundingBox();
    // Inside the panel the ghost follows only while the finger is within 20 of its starting
    // height, so a vertical paging swipe leaves it behind. Right of the panel it follows freely.
    if (world.x >= box.getMaxX() || std::fabs(world.y - yard_.gesture().startY) <= 20) ghost->setPosition(world);
}

void StorageDrawer::touchEnded(const engine::Vec2& world) {
    auto* panel = yard_.layer().getChildByTag(kStoragePanel);
    // A vertical move of more than 100 turns the page, upwards to the next one. The redraw leaves
    // the ghost alone, as that hangs on the layer and not on the panel.
    if (panel && !yard_.gesture().itemDragged && std::fabs(world.y - yard_.gesture().startY) > 100) pageChange(world.y > yard_.gesture().startY);
    auto* ghost = yard_.layer().getChildByTag<Item>(kDragGhost);
    if (!ghost) return;
    const engine::Size gs = ghost->getContentSize();
    // The drop is tested with a small box at the ghost's left edge, from mid-height up. A ghost of
    // 100 by 80 at (200, 150) gives x 150 to 160 and y 150 to 158.
    const engine::Rect drop(ghost->getPositionX() - gs.width / 2, ghost->getPositionY(), gs.width / 10, gs.height / 10);
    // Read before the removal below, which may free the ghost.
    const int type = ghost->type;
    ghost->removeFromParent();
    // A drop on the panel or near the left screen edge cancels the drag. Nothing has to be put
    // back, because the stock is untouched until takeItemOut().
    if (!panel || drop.intersectsRect(panel->getBoundingBox()) || world.x < 30) return;
    if (auto* yard = yard_.yardNode()) {
        const engine::Vec2 q = yard->convertToNodeSpace(world);
        objects_.takeItemOut(type, q.x, q.y);
    }
}

