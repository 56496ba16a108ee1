#include "ui/BackKey.h"

#include <functional>

#include "engine/Menu.h"
#include "engine/Node.h"

namespace ui {

void backPresses(engine::Node* node, engine::MenuItem* item) {
    if (!node || !item) return;
    engine::RefPtr<engine::MenuItem> keep(item);
    // A button not shown yet (a card still opening) cannot be pressed either.
    node->setBackAction([keep] {
        if (keep->isEnabled() && keep->isVisibleInTree()) keep->activate();
    });
}

void backIgnored(engine::Node* node) {
    if (node) node->setBackAction([] {});
}

namespace {

engine::Node* topmostWithAction(engine::Node* node) {
    if (!node->isVisible()) return nullptr;
    const auto children = node->getChildren();  // draw order: the last is drawn on top
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->getLocalZOrder() >= 0)
            if (engine::Node* found = topmostWithAction(it->get())) return found;
    if (node->backAction()) return node;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->getLocalZOrder() < 0)
            if (engine::Node* found = topmostWithAction(it->get())) return found;
    return nullptr;
}

} // namespace

bool goBack(engine::Node* root) {
    if (!root) return false;
    engine::Node* found = topmostWithAction(root);
    if (!found) return false;
    // The action may remove the node: keep both until it returns.
    engine::RefPtr<engine::Node> keep(found);
    const std::function<void()> action = found->backAction();
    action();
    return true;
}

} // namespace ui
