// Camera mode and the album, not built yet (the menu then only closes what
// is open). Replaced by their own files when built.
#include "GameLayer.h"

engine::Node* GameLayer::createCameraLayer(engine::Node*) { return nullptr; }
engine::Node* GameLayer::createAlbumLayer() { return nullptr; }
