// The cat catalogue, not built yet (the menu then only closes what is open). Replaced by their own files when built.
#include "GameLayer.h"

engine::Node* GameLayer::createListLayer() { return nullptr; }
