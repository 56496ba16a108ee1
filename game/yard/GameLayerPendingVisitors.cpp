// The TV cat and the sales cat, not built yet: they never come, so their
// door flags stay false. Replaced by their own files when built.
#include "GameLayer.h"

bool GameLayer::tvCatComePermission() { return false; }
void GameLayer::tvCatComeWindow() {}
bool GameLayer::salesCatComePermission() { return false; }
void GameLayer::salesCatComeWindow() {}
void GameLayer::popTvView() {}
void GameLayer::tvCatComeIn() {}
void GameLayer::tvCatGoodBye() {}
void GameLayer::popSalesView() {}
void GameLayer::salesCatComeIn() {}
void GameLayer::salesCatGoodBye() {}
void GameLayer::salesCatCryingBye2() {}
