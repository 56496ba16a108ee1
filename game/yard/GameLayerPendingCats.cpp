// Cat rules not built yet (states, arrival, touches, catnip). Replaced by
// GameLayerCats*.cpp as they are built.
#include "Cats.h"
#include "GameLayer.h"

void GameLayer::initCatSet() {}
void GameLayer::catNotBump(int) {}
void GameLayer::catScaleAdjust(int) {}
void GameLayer::catZorderAdjust(int) {}
void GameLayer::catStatusChange(int, int) {}
void GameLayer::catChangeStart() {}
void GameLayer::catChangeStop() {}
void Cats::catMove() {}
// For now only the "last seen" stamp that the resume rule reads.
void GameLayer::catComeUpdate(float) { Util::regLastLoign(); }
void GameLayer::catComeIn() {}
void GameLayer::scaleZorderAdjust(int) {}
void GameLayer::setMatatabiObj() {}
void GameLayer::delMatatabiObj() {}
void GameLayer::onTouchBegan(engine::Touch*, engine::Event*) {}
void GameLayer::onTouchMoved(engine::Touch*, engine::Event*) {}
void GameLayer::onTouchEnded(engine::Touch*, engine::Event*) {}
void GameLayer::onTouchCancelled(engine::Touch*, engine::Event*) {}
