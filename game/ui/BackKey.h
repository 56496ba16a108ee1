#pragma once
// The back key (Esc on a desktop): it closes the topmost open screen or
// popup exactly as its close, "no" or "cancel" button would. Each screen and
// popup says what that is when it is built (engine::Node::setBackAction);
// a screen that must be read first (a guide page) or cannot be dismissed (a
// loading popup) sets an action that does nothing.
namespace engine {
class MenuItem;
class Node;
}

namespace ui {

// The back key over node presses item (its close, "no" or "cancel" button).
void backPresses(engine::Node* node, engine::MenuItem* item);
// The back key over node does nothing.
void backIgnored(engine::Node* node);
// Runs the back action of the topmost shown node under root that has one
// (drawn last: a node's children above it before the node, the node before
// its children below it); false when none has one.
bool goBack(engine::Node* root);

} // namespace ui
