// The facility shop and the coin exchange, opened from the shop menu and the
// coin panel; the menu code adds their title bars and close buttons.
#include "FacilityLayer.h"
#include "GameLayer.h"
#include "KakinLayer.h"

engine::Node* GameLayer::createKakinLayer() { return KakinLayer::create(); }
engine::Node* GameLayer::createFacilityLayer() { return FacilityLayer::create(); }
