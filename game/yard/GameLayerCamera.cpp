// Camera mode and the album, opened from the yard's menu bar (which adds the
// container, the menu bar of camera mode and the touch lock).
#include "AlbumLayer.h"
#include "CameraLayer.h"
#include "GameLayer.h"

engine::Node* GameLayer::createCameraLayer(engine::Node* yard) { return CameraLayer::create(yard); }
engine::Node* GameLayer::createAlbumLayer() { return AlbumLayer::create(); }
