/*
 * Turns a node tree into readable text or feeds it to a visitor. walkTree goes depth first, parent
 * before children, and hands over each node with the NodeInfo that the node's own describe()
 * filled in. dumpTree is one such visitor: it appends an indented entry per node to a string.
 */
#include "engine/NodeInfo.h"

#include <cstdio>

namespace engine {

NodeInfo describeNode(const Node* node) {
    NodeInfo info;
    if (node) node->describe(info);
    return info;
}

namespace {
void walk(const Node* n, int depth, const std::function<void(const Node&, const NodeInfo&)>& visit) {
    NodeInfo info = describeNode(n);
    info.depth = depth;
    visit(*n, info);
    // Read after visit, so children that visit adds are walked too. The copy holds references and
    // keeps the loop steady if a deeper visit changes this list.
    std::vector<RefPtr<Node>> kids = n->getChildren();
    for (auto& c : kids) walk(c.get(), depth + 1, visit);
}
} // namespace

void walkTree(const Node* node, const std::function<void(const Node&, const NodeInfo&)>& visit) {
    if (node && visit) walk(node, 0, visit);
}

std::string dumpTree(const Node* node) {
    std::string out;
    walkTree(node, [&](const Node&, const NodeInfo& i) {
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "%*s%s tag=%d z=%d pos=(%.2f,%.2f) anchor=(%.2f,%.2f) size=(%.2f,%.2f) scale=(%.3f,%.3f) "
                      "rot=%.1f%s%s%s op=%d color=(%d,%d,%d) box=(%.2f,%.2f,%.2f,%.2f)",
                      i.depth * 2, "", i.className.c_str(), i.tag, i.z, i.position.x, i.position.y, i.anchor.x,
                      i.anchor.y, i.contentSize.width, i.contentSize.height, i.scaleX, i.scaleY, i.rotation,
                      i.flipX ? " flipX" : "", i.flipY ? " flipY" : "", i.visible ? "" : " hidden", i.opacity,
                      i.color.r, i.color.g, i.color.b, i.worldBox.origin.x, i.worldBox.origin.y,
                      i.worldBox.size.width, i.worldBox.size.height);
        out += buf;
        if (!i.picture.empty()) out += " picture=\"" + i.picture + "\"";
        if (!i.text.empty() || !i.font.empty()) {
            // buf was already appended to out, so it can be reused; snprintf cuts whatever exceeds
            // 511 characters.
            std::snprintf(buf, sizeof buf, " text=\"%s\" font=%s/%.1f", i.text.c_str(), i.font.c_str(), i.fontSize);
            out += buf;
        }
        out += "\n";
    });
    return out;
}

} // namespace engine
