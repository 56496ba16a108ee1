#pragma once
// Descriptions of nodes for play scripts, tests and debugging.
#include <functional>
#include <string>

#include "engine/Node.h"

namespace engine {

struct NodeInfo {
    std::string className;
    int tag = Node::INVALID_TAG;
    std::string name;
    int z = 0;
    Vec2 position, anchor;
    Size contentSize;
    float scaleX = 1, scaleY = 1, rotation = 0;
    bool flipX = false, flipY = false;
    bool visible = true;
    std::uint8_t opacity = 255;
    Color3B color;
    std::string picture;       // sprite frame name or image file
    std::string text;          // label or edit box text
    std::string font;
    float fontSize = 0;
    bool enabled = true;       // menu items, menus
    Rect worldBox;             // bounding box in world space
    std::size_t actions = 0;   // running actions
    int depth = 0;             // 0 for the node walked from
};

NodeInfo describeNode(const Node* node);
// Visits node, then each child's subtree, children in draw order.
void walkTree(const Node* node, const std::function<void(const Node&, const NodeInfo&)>& visit);
// One line per node, indented by depth: for logs and test failure messages.
std::string dumpTree(const Node* node);

} // namespace engine
