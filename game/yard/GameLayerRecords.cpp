// The cat catalogue of the menu bar.
#include "GameLayer.h"
#include "ListLayer.h"

engine::Node* GameLayer::createListLayer() { return ListLayer::create(); }
