// HUD, menu, departure, bonus, job and visitor rules not built
// yet. Replaced by GameLayerMenu*.cpp (and later topics) as they are built.
#include "GameLayer.h"
#include "Keys.h"

void GameLayer::setHeadObj() {}
void GameLayer::setMenuBtn() {}
void GameLayer::pointChange(int silver, int gold, bool store) {
    if (!store) return;
    keys::set(keys::silverCoin, silver);
    keys::set(keys::goldCoin, gold);
    keys::flush();
}
void GameLayer::onBackKey() {}
void GameLayer::catGoodBye() {}
void GameLayer::setByte() {}
void GameLayer::delByte() {}
bool GameLayer::checkNewYearBonus() { return false; }
bool GameLayer::checkLoginBonus() { return false; }
void GameLayer::loginBonusBody() {}
void GameLayer::showNewYearBonus() {}
void GameLayer::salesCatCryingBye2() {}
