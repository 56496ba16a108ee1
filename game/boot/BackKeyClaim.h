#pragma once
// The back key for a node drawn above the yard's own routing: a dialog put
// on the running scene (a notice, the share sheet) or the boot scene, which
// has no yard. While the node is on the scene the key goes to the topmost
// back action inside it (ui::goBack) and no further, so the screen under a
// dialog is never closed in the dialog's place.
namespace engine {
class Node;
}

namespace ui {

void claimBackKey(engine::Node* node);

} // namespace ui
