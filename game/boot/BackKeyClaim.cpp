#include "boot/BackKeyClaim.h"

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Node.h"
#include "ui/BackKey.h"

namespace ui {

void claimBackKey(engine::Node* node) {
    if (!node) return;
    auto* keys = engine::EventListenerKeyboard::create();
    // On the release, as the yard hears it: the node is drawn above the yard,
    // so its listener is asked first.
    keys->onKeyReleased = [node](engine::KeyCode code, engine::Event* event) {
        if (code != engine::KeyCode::Back) return;
        event->stopPropagation();
        goBack(node);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, node);
}

} // namespace ui
