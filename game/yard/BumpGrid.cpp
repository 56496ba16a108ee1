#include "yard/BumpGrid.h"

#include <algorithm>
#include <cmath>

#include "yard/Item.h"

namespace {

// About the size of a small item: a footprint spans a cell or two.
constexpr float kCellSide = 64;
// Slack on the search for rounding at the edges of footprints.
constexpr float kSlack = 1;

} // namespace

engine::Rect BumpGrid::footprint(const Item* item) {
    const engine::Rect box = item->getBoundingBox();
    const float sc = item->getScale();
    const float s = std::trunc(box.size.width * sc), t = std::trunc(box.size.height * sc);
    const engine::Vec2 p = item->getPosition();
    return engine::Rect(p.x - 0.3f * s, p.y - 0.3f * t, 0.6f * s, 0.6f * t);
}

BumpGrid::Cell BumpGrid::cellOf(engine::Vec2 p) {
    // Far-off positions (an item put away stands at 2000, 2000) share the
    // outermost cells rather than overflow.
    auto index = [](float v) { return static_cast<int>(std::clamp(std::floor(v / kCellSide), -1.0e6f, 1.0e6f)); };
    return {index(p.x), index(p.y)};
}

void BumpGrid::widenReach(const Item* item) {
    const engine::Rect f = footprint(item);
    reach_ = std::max({reach_, std::fabs(f.size.width) / 2, std::fabs(f.size.height) / 2});
}

void BumpGrid::add(Item* item) {
    const Cell c = cellOf(item->getPosition());
    cellOfItem_[item] = c;
    items_[c].push_back(item);
    widenReach(item);
}

void BumpGrid::moved(Item* item) {
    const auto it = cellOfItem_.find(item);
    if (it == cellOfItem_.end()) return;
    widenReach(item);
    const Cell c = cellOf(item->getPosition());
    if (c == it->second) return;
    auto& old = items_[it->second];
    old.erase(std::find(old.begin(), old.end(), item));
    items_[c].push_back(item);
    it->second = c;
}

void BumpGrid::near(const engine::Rect& area, std::vector<Item*>& out) const {
    out.clear();
    // A footprint meets the area only if its middle lies within `reach_` of it.
    const float grow = reach_ + kSlack;
    const Cell low = cellOf({area.getMinX() - grow, area.getMinY() - grow});
    const Cell high = cellOf({area.getMaxX() + grow, area.getMaxY() + grow});
    const double span = (static_cast<double>(high.x) - low.x + 1) * (static_cast<double>(high.y) - low.y + 1);
    if (span > static_cast<double>(items_.size())) {
        for (const auto& [cell, inCell] : items_)
            if (cell.x >= low.x && cell.x <= high.x && cell.y >= low.y && cell.y <= high.y)
                out.insert(out.end(), inCell.begin(), inCell.end());
        return;
    }
    for (int x = low.x; x <= high.x; ++x)
        for (int y = low.y; y <= high.y; ++y)
            if (const auto it = items_.find({x, y}); it != items_.end())
                out.insert(out.end(), it->second.begin(), it->second.end());
}
