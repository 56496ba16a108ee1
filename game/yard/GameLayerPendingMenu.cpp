// Menu-topic rules not built yet: part-time jobs, bonuses and visitors, and
// the screens of later topics that the menu opens. A factory returning
// nullptr makes its button only close what is open.
#include "GameLayer.h"
#include "Keys.h"

void GameLayer::setByte() {}
void GameLayer::delByte() {}
bool GameLayer::checkNewYearBonus() { return false; }
bool GameLayer::checkLoginBonus() { return false; }
void GameLayer::loginBonusBody() {}
void GameLayer::showNewYearBonus() {}
void GameLayer::salesCatCryingBye2() {}
void GameLayer::viewEventBonus(int) {}

engine::Node* GameLayer::createKakinLayer() { return nullptr; }
engine::Node* GameLayer::createListLayer() { return nullptr; }
engine::Node* GameLayer::createOptionLayer() { return nullptr; }
engine::Node* GameLayer::createFacilityLayer() { return nullptr; }
engine::Node* GameLayer::createByteLayer() { return nullptr; }
engine::Node* GameLayer::createRankingLayer(int) { return nullptr; }
engine::Node* GameLayer::createCameraLayer(engine::Node*) { return nullptr; }
engine::Node* GameLayer::createAlbumLayer() { return nullptr; }
