// Part-time jobs seen from the yard, not built yet. Replaced by their own files when built.
#include "GameLayer.h"

void GameLayer::setByte() {}
void GameLayer::delByte() {}
engine::Node* GameLayer::createByteLayer() { return nullptr; }
