/*
 * Sells food as bowls not yet placed, and refuses with code 1 when the bowls already held reach
 * the limit before the new one.
 */
#include "screens/FoodLayer.h"

#include "data/Keys.h"

bool FoodLayer::init() {
    if (!initShop(Util::catalogueFoods(), {.picture = "itemB_%02d.png", .pages = 2})) return false;
    showPage(1);
    return true;
}

ShopLayer::Deal FoodLayer::deal(int i) {
    Deal deal = newThing(i, [i] { return Util::addBowl(i, 0, 0); }, Util::deleteBowl, keys::isNewFood);
    if (Util::placedBowls().size() >= static_cast<std::size_t>(Util::bowlLimit())) deal.refusal = 1;
    return deal;
}
