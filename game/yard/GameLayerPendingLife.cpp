// Yard-life rules not built yet (bowls, items, eating, stroking, play,
// storage). Replaced by GameLayerLife*.cpp as they are built.
#include "GameLayer.h"
#include "Keys.h"

void GameLayer::initFoodSet() { foodSlotList = Util::getAllFoodPosiData(); }
void GameLayer::initItemSet() {
    itemList = Util::getAllItemPosiData();
    itemCount = static_cast<int>(itemList.size());
}
void GameLayer::setNewFood() {
    keys::set(keys::isNewFood, false);
    keys::flush();
}
void GameLayer::setNewItem() {
    keys::set(keys::isNewItem, false);
    keys::flush();
}
void GameLayer::objectUpdate(float) {}
void GameLayer::setStorage() {}
void GameLayer::catSearchItems(int) {}
void GameLayer::catSearchFoods(int) {}
void GameLayer::catStroking(int) {}
void GameLayer::setStatusPop(int) {}
void GameLayer::setFukidashi(int, int) {}
void GameLayer::delFukidashi(int) {}
