#pragma once
// The small items of the yard that others may nudge aside, binned by where
// they stand: an item finds the ones beneath it from the few cells around
// it instead of looking at every item in the yard.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Types.h"

class Item;

class BumpGrid {
public:
    // The part of an item that meets others: the middle three fifths of its
    // box, the box taken again at the item's scale.
    static engine::Rect footprint(const Item* item);

    void add(Item* item);
    // Its position or scale changed; items never added are left alone.
    void moved(Item* item);
    // Every item added whose footprint may meet `area` (and some that do
    // not), each once, in no particular order.
    void near(const engine::Rect& area, std::vector<Item*>& out) const;

private:
    struct Cell {
        int x = 0, y = 0;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const {
            return std::hash<std::int64_t>()((static_cast<std::int64_t>(c.x) << 32) ^ static_cast<std::uint32_t>(c.y));
        }
    };
    static Cell cellOf(engine::Vec2 p);
    void widenReach(const Item* item);

    std::unordered_map<const Item*, Cell> cellOfItem_;
    std::unordered_map<Cell, std::vector<Item*>, CellHash> items_;
    // The largest half side of a footprint seen: how far from its cell a
    // footprint can reach.
    float reach_ = 0;
};
