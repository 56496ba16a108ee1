// Yard-life rules not built yet (the storage drawer). Replaced by
// GameLayerLife*.cpp as they are built.
#include "GameLayer.h"

void GameLayer::setStorage() {}
