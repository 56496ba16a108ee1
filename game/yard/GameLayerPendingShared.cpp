// Do-little versions of the cross-topic hand-overs (GameLayer.h) whose owners
// have not built them yet. Each keeps the yard consistent; when the owning
// topic implements one, it deletes the stand-in here.
#include "GameLayer.h"

// Visitors (Menu): they never come, so their door flags stay false.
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
