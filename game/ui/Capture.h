#pragma once
// Pictures of what the game shows, written as PNG files (the camera, the
// sales cat's share). The file is written after the frame; `done` reports it.
#include <functional>
#include <string>

#include "engine/Types.h"

namespace engine {
class Node;
}

namespace ui {

// node alone, at its own size, on `clear`; it is put back where it was.
// False when the picture could not be started (done is not called then).
bool captureNode(engine::Node* node, const std::string& path, engine::Color4B clear,
                 std::function<void(bool ok)> done);
// What root shows over the whole window, on `clear`.
bool captureScreen(engine::Node* root, const std::string& path, engine::Color4B clear,
                   std::function<void(bool ok)> done);

} // namespace ui
