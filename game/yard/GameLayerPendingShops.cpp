// The facility shop and the coin exchange, not built yet (the menu then only
// closes what is open). Replaced by their own files when built.
#include "GameLayer.h"

engine::Node* GameLayer::createKakinLayer() { return nullptr; }
engine::Node* GameLayer::createFacilityLayer() { return nullptr; }
