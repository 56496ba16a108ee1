// Options and rankings, not built yet (the menu then only closes what is open). Replaced by their own files when built.
#include "GameLayer.h"

engine::Node* GameLayer::createOptionLayer() { return nullptr; }
engine::Node* GameLayer::createRankingLayer(int) { return nullptr; }
