// The storage drawer at the left edge of the yard: items put away by kind,
// eight kinds to a page, dragged out again into the yard.
#include <cmath>
#include <cstdio>

#include "GameLayer.h"
#include "Item.h"
#include "Ui.h"
#include "engine/Action.h"
#include "engine/Label.h"

namespace {

// Builds the drawer from three sibling nodes on the layer (tab, panel, strip) and fills the panel
// with one page of stored kinds, counted afresh from objects_ at each draw. Frames, pictures and
// counts are children of the panel, tagged with these bases plus the kind's place in the list,
// which is how a touch finds its Item again. A drag runs through storageTouchBegan,
// storageTouchMoved and storageTouchEnded by way of one ghost node, and the last of them hands the
// type to objects_. The bases lie 200 apart, so more than 200 kinds would make the tags collide.
constexpr int kFrameBase = 10801, kPictureBase = 11001, kCountBase = 11201;

// The longer side picks the scale, a square picture going by its height, and the first threshold
// met wins, so they must stay in falling order. At 100 by 80 a picture gets 0.4 and shows 40 wide,
// but types 18 to 20 get 0.6 and show 60.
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

engine::LayerColor* hitArea(float w, float h) {
    auto* area = engine::LayerColor::create({0, 0, 0, 0}, w, h);
    // Makes setPosition place the middle of the area instead of its lower left corner.
    area->setIgnoreAnchorPointForPosition(false);
    area->setAnchorPoint({0.5f, 0.5f});
    return area;
}

} // namespace

std::vector<std::pair<int, std::size_t>> GameLayer::storedKinds() const {
    const int rows = static_cast<int>(Util::getAllItemAbout().size());
    std::vector<std::size_t> counts(static_cast<std::size_t>(rows) + 1, 0);
    for (const auto& e : objects_.items()) {
        if (e.size() < 5 || e[4] != 0) continue;
        // Types above 499 are shifted down so that all kinds share one run of indexes; storageView
        // shifts them back up.
        const int index = e[1] > 499 ? e[1] - kEventItemOffset : e[1];
        // Slot 0 stays unused, and an index outside the table is dropped rather than written past
        // the end.
        if (index >= 1 && index <= rows) ++counts[static_cast<std::size_t>(index)];
    }
    std::vector<std::pair<int, std::size_t>> kinds;
    for (int i = 1; i <= rows; ++i)
        if (counts[static_cast<std::size_t>(i)] > 0) kinds.emplace_back(i, counts[static_cast<std::size_t>(i)]);
    return kinds;
}

void GameLayer::setStorage() {
    const engine::Size vs = ui::visibleSize();
    auto* tab = ui::sprite("monooki.png");
    if (!tab) return;
    tab->setPosition(vs.width / 2 - 218, vs.height / 2 - 16 + dy);
    addChild(tab, 99, kStorageTab);
    const engine::Size ts = tab->getContentSize();
    auto* panel = hitArea(ts.width - 12, ts.height);
    panel->setPosition(tab->getPositionX() - 26, tab->getPositionY());
    addChild(panel, 100, kStoragePanel);
    auto* strip = hitArea(44, ts.height - 60);
    strip->setPosition(tab->getPositionX() + ts.width / 2 - 20, tab->getPositionY() + 30);
    addChild(strip, 100, kStorageStrip);
    storageView(1);
}

void GameLayer::storageView(int page) {
    // Only adds nodes, so a redraw has to go through refreshStorageView, which clears the old ones
    // first.
    auto* panel = getChildByTag(kStoragePanel);
    if (!panel) return;
    storagePage = page;
    const auto kinds = storedKinds();
    const int K = static_cast<int>(kinds.size());
    const int last = std::min(8 * page, K);
    const engine::Size ps = panel->getContentSize();
    static constexpr float kRowY[] = {114, 38, -38, -114};
    int b = 0;
    for (int m = 0; m < last; ++m) {
        if (!(8 * (page - 1) < m + 1)) continue;
        const auto [index, count] = kinds[static_cast<std::size_t>(m)];
        // m is the place in the whole list, b the slot on this page. With 11 kinds, page 2 draws m
        // = 8 to 10; m = 10 has b = 2 and lands in the left column of the second row.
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

void GameLayer::refreshStorageView(int page) {
    auto* panel = getChildByTag(kStoragePanel);
    if (!panel) return;
    const int rows = static_cast<int>(Util::getAllItemAbout().size());
    // Clears each possible place in the list, not just the current page, because the kinds may
    // have changed since the last draw.
    for (int i = 0; i < rows; ++i) {
        panel->removeChildByTag(kFrameBase + i);
        panel->removeChildByTag(kPictureBase + i);
        panel->removeChildByTag(kCountBase + i);
    }
    storageView(page);
}

void GameLayer::pageChange(bool next) {
    const int K = static_cast<int>(storedKinds().size());
    // Rounds up: 17 kinds give 24 / 8 = 3 pages, and an empty drawer still has page 1.
    const int P = std::max(1, (K + 7) / 8);
    int page = storagePage + (next ? 1 : -1);
    if (page < 1) page = 1;
    if (page > P) page = P;
    refreshStorageView(page);
}

void GameLayer::pushStorageTab() {
    auto* tab = getChildByTag(kStorageTab);
    if (!tab) return;
    // The tab rests at x = 82 when open and -58 when closed. In a view 320 wide, setStorage starts
    // it closed at 160 - 218 = -58.
    const bool closing = tab->getPositionX() > 0;
    const float shift = closing ? -140.0f : 140.0f;
    // Only a drawer at rest moves: a push while it slides is ignored.
    if (static_cast<int>(std::trunc(tab->getPositionX())) + static_cast<int>(shift) != (closing ? -58 : 82)) return;
    storageOpen = !closing;
    ui::playSe("button.mp3");
    for (int tag : {kStorageTab, kStoragePanel, kStorageStrip})
        if (auto* n = getChildByTag(tag)) n->runAction(engine::MoveBy::create(0.5f, {shift, 0}));
    context_.setPopupBusy(true);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { context_.setPopupBusy(false); })));
}

void GameLayer::storageTouchBegan(const engine::Vec2& world) {
    auto* panel = getChildByTag(kStoragePanel);
    if (!panel || getChildByTag(kDragGhost)) return;
    auto* frame = ui::sprite("popup001.png");
    const engine::Size hit = frame ? frame->getContentSize() * 0.55f : engine::Size(0, 0);
    for (int m = 8 * (storagePage - 1); m < 8 * storagePage; ++m) {
        auto* picture = panel->getChildByTag<Item>(kPictureBase + m);
        if (!picture) continue;
        const engine::Vec2 p = panel->convertToWorldSpace(picture->getPosition());
        // The picture sits 10 above the centre of its frame, so 10 is taken off to test against
        // the frame, at the 0.55 scale storageView draws it with.
        const engine::Rect area(p.x - hit.width / 2, p.y - 10 - hit.height / 2, hit.width, hit.height);
        if (!area.containsPoint(world)) continue;
        Item* ghost = Item::create(picture->type);
        if (!ghost) return;
        ghost->setPosition(world);
        addChild(ghost, 120, kDragGhost);
        objectTouched = true;
        return;
    }
}

void GameLayer::storageTouchMoved(const engine::Vec2& world) {
    auto* ghost = getChildByTag(kDragGhost);
    auto* panel = getChildByTag(kStoragePanel);
    if (!ghost || !panel) return;
    const engine::Rect box = panel->getBoundingBox();
    // Inside the panel the ghost follows only within 20 of the starting height, so a vertical
    // swipe that turns the page does not drag it along.
    if (world.x >= box.getMaxX() || std::fabs(world.y - touchStartY) <= 20) ghost->setPosition(world);
}

void GameLayer::storageTouchEnded(const engine::Vec2& world) {
    auto* panel = getChildByTag(kStoragePanel);
    if (panel && !itemDragged && std::fabs(world.y - touchStartY) > 100) pageChange(world.y > touchStartY);
    auto* ghost = getChildByTag<Item>(kDragGhost);
    if (!ghost) return;
    const engine::Size gs = ghost->getContentSize();
    const engine::Rect drop(ghost->getPositionX() - gs.width / 2, ghost->getPositionY(), gs.width / 10, gs.height / 10);
    // Read before the removal, which may free the ghost.
    const int type = ghost->type;
    ghost->removeFromParent();
    // A drop counts only if the small rectangle at the ghost's left side clears the panel and the
    // finger is at x = 30 or more; otherwise nothing is moved out.
    if (!panel || drop.intersectsRect(panel->getBoundingBox()) || world.x < 30) return;
    if (auto* yard = yardNode()) {
        const engine::Vec2 q = yard->convertToNodeSpace(world);
        objects_.itemMoveOut(type, q.x, q.y);
    }
}

