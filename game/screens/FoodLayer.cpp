/*
 * Sells bowls of food through the catalogue shop; deal() refuses with code 1 once the recorded
 * bowls, placed or not, reach the limit.
 */
#include "FoodLayer.h"

#include "Keys.h"

bool FoodLayer::init() {
    if (!initShop(Util::getAllFoodAbout(), {.picture = "itemB_%02d.png", .pages = 2})) return false;
    itemView(1);
    return true;
}

ShopLayer::Deal FoodLayer::deal(int i) {
    Deal deal = newThing(i, [i] { return Util::regFoodPosiData(i, 0, 0); }, Util::deleFoodPosiData, keys::isNewFood);
    if (Util::getAllFoodPosiData().size() >= static_cast<std::size_t>(Util::ReSetFoodLimit())) deal.refusal = 1;
    return deal;
}
