#include "app/TreeDump.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/NodeInfo.h"

namespace TreeDump {
namespace {

nlohmann::json describe(const engine::NodeInfo& i) {
    nlohmann::json j;
    j["class"] = i.className;
    j["tag"] = i.tag;
    if (!i.name.empty()) j["name"] = i.name;
    j["z"] = i.z;
    j["position"] = {i.position.x, i.position.y};
    j["anchor"] = {i.anchor.x, i.anchor.y};
    j["contentSize"] = {i.contentSize.width, i.contentSize.height};
    j["scale"] = {i.scaleX, i.scaleY};
    j["rotation"] = i.rotation;
    j["flip"] = {i.flipX, i.flipY};
    j["visible"] = i.visible;
    j["opacity"] = i.opacity;
    j["color"] = {i.color.r, i.color.g, i.color.b};
    if (!i.picture.empty()) j["picture"] = i.picture;
    if (!i.text.empty() || !i.font.empty()) {
        j["text"] = i.text;
        j["font"] = i.font;
        j["fontSize"] = i.fontSize;
    }
    j["enabled"] = i.enabled;
    j["worldBox"] = {i.worldBox.origin.x, i.worldBox.origin.y, i.worldBox.size.width, i.worldBox.size.height};
    j["actions"] = i.actions;
    j["children"] = nlohmann::json::array();
    return j;
}

} // namespace

std::string toJson(const engine::Node* root, int indent) {
    if (!root) return "null";
    nlohmann::json top;
    // walkTree gives nodes depth-first in draw order; a stack of open
    // children arrays turns the depths back into nesting.
    std::vector<nlohmann::json*> open;
    engine::walkTree(root, [&](const engine::Node&, const engine::NodeInfo& info) {
        if (info.depth == 0) {
            top = describe(info);
            open.assign(1, &top);
            return;
        }
        open.resize(static_cast<std::size_t>(info.depth));
        auto& siblings = (*open.back())["children"];
        siblings.push_back(describe(info));
        open.push_back(&siblings.back());
    });
    // Texts come from anywhere (a ranking name is whatever the server sent):
    // bytes that are not UTF-8 are written as U+FFFD instead of failing.
    return top.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool writeJson(const engine::Node* root, const std::string& path) {
    return engine::FileUtils::getInstance().writeFileAtomically(path, toJson(root) + "\n");
}

} // namespace TreeDump
