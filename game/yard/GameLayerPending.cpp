// Hand-over points of yard rules that are not built yet. Each is replaced by
// its real implementation (in its own GameLayer*.cpp file) when that rule is
// built; until then it does the least that keeps the yard consistent.
#include "Cats.h"
#include "GameLayer.h"
#include "engine/Director.h"
#include "Keys.h"

// HUD, menu bar and coins.
void GameLayer::setHeadObj() {}
void GameLayer::setMenuBtn() {}
void GameLayer::pointChange(int silver, int gold, bool storeIt) {
    if (!storeIt) return;
    keys::set(keys::silverCoin, silver);
    keys::set(keys::goldCoin, gold);
    keys::flush();
}
void GameLayer::onBackKey() {}

// Part-time job.
void GameLayer::setByte() {}
void GameLayer::delByte() {}

// Bonuses.
bool GameLayer::checkNewYearBonus() { return false; }
bool GameLayer::checkLoginBonus() { return false; }
void GameLayer::loginBonusBody() {}
void GameLayer::showNewYearBonus() {}

// Tutorial pages and arrows.
void GameLayer::setTutorial(int) {}
void GameLayer::setArrow(int) {}
void GameLayer::delArrow(int step) {
    removeChildByTag(kTutorialArrow);
    keys::set(keys::step_no, step + 1);
    keys::flush();
}

// Bowls and items.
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
void GameLayer::scaleZorderAdjust(int) {}
void GameLayer::setStorage() {}

// Cats.
void GameLayer::initCatSet() {}
void GameLayer::catNotBump(int) {}
void GameLayer::catScaleAdjust(int) {}
void GameLayer::catZorderAdjust(int) {}
void GameLayer::catStatusChange(int, int) {}
void GameLayer::catChangeStart() {}
void GameLayer::catChangeStop() {}
void GameLayer::catSearchItems(int) {}
void GameLayer::catSearchFoods(int) {}
void GameLayer::catStroking(int) {}
void Cats::catMove() {}

// Arrivals, visitors and departures: for now only the "last seen" stamp that
// the resume rule reads.
void GameLayer::catComeUpdate(float) { Util::regLastLoign(); }
void GameLayer::salesCatCryingBye2() {}

// Touches.
void GameLayer::onTouchBegan(engine::Touch*, engine::Event*) {}
void GameLayer::onTouchMoved(engine::Touch*, engine::Event*) {}
void GameLayer::onTouchEnded(engine::Touch*, engine::Event*) {}
void GameLayer::onTouchCancelled(engine::Touch*, engine::Event*) {}
