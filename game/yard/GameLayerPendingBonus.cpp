// Login, new-year and event bonuses, not built yet. Replaced by their own files when built.
#include "GameLayer.h"

bool GameLayer::checkNewYearBonus() { return false; }
bool GameLayer::checkLoginBonus() { return false; }
void GameLayer::loginBonusBody() {}
void GameLayer::showNewYearBonus() {}
void GameLayer::viewEventBonus(int) {}
