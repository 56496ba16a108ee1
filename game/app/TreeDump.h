#pragma once
// The running scene as JSON: for every node its class, tag, z, geometry,
// look, picture or text, world bounding box and children in draw order.
#include <string>

namespace engine {
class Node;
}

namespace TreeDump {

// indent < 0: all on one line (the control channel's answers are lines).
std::string toJson(const engine::Node* root, int indent = 1);
bool writeJson(const engine::Node* root, const std::string& path);

} // namespace TreeDump
