// Tutorial pages and arrows not built yet. Replaced by GameLayerTutorial*.cpp.
#include "GameLayer.h"
#include "Keys.h"

void GameLayer::setTutorial(int) {}
void GameLayer::setArrow(int) {}
void GameLayer::delArrow(int step) {
    removeChildByTag(kTutorialArrow);
    keys::set(keys::step_no, step + 1);
    keys::flush();
}
