/*
 * Finds out, at each press of M, whether a settings screen is in the running scene and lets that
 * screen do the switching, so that its switch picture follows; otherwise the sound is switched
 * directly. Both paths end in the new setting being returned.
 */
#include "app/MuteKey.h"

#include "data/Keys.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "screens/SettingsLayer.h"
#include "ui/Ui.h"

namespace MuteKey {
namespace {

SettingsLayer* findSettings(engine::Node* node) {
    // A null node gives null, so toggle may pass on a running scene that does not exist.
    if (!node) return nullptr;
    if (auto* settings = dynamic_cast<SettingsLayer*>(node)) return settings;
    for (const auto& child : node->getChildren())
        if (auto* found = findSettings(child.get())) return found;
    return nullptr;
}

} // namespace

void install() {
    auto* director = engine::Director::getInstance();
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [director](engine::KeyCode code, engine::Event*) {
        if (code == engine::KeyCode::M && director->getTextInputTarget() == nullptr) toggle();
    };
    // After the screens' own key listeners; it belongs to no scene, so it
    // stays through every scene change.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
}

bool toggle() {
    if (SettingsLayer* settings = findSettings(engine::Director::getInstance()->getRunningScene())) {
        settings->toggleSound();
        return keys::get(keys::isSound);
    }
    return ui::toggleSound();
}

} // namespace MuteKey
