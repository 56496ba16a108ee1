// The options menu and the rankings, opened from the menu bar and the shop choice.
#include "GameLayer.h"
#include "OptionLayer.h"
#include "RankingLayer.h"

engine::Node* GameLayer::createOptionLayer() { return OptionLayer::create(); }
engine::Node* GameLayer::createRankingLayer(int which) { return RankingLayer::createFor(which); }
