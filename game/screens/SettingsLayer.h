#pragma once
// The settings screen: the owner's user ID, the owner name (changed on the
// game server) and the sound and push-notification switches.
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "online/Online.h"

namespace engine {
class EditBox;
}

class SettingsLayer : public engine::LayerColor {
public:
    static constexpr int kFrame = 2100;
    static constexpr int kNameBox = 200;      // inside the frame
    static constexpr int kSoundSwitch = 200;  // on the layer
    static constexpr int kPushSwitch = 210;   // on the layer
    static constexpr int kSetMenu = 300;
    static constexpr int kSetButton = 30011;
    static constexpr int kFormError = 996;
    static constexpr int kLoading = 900;

    static SettingsLayer* create() { return engine::makeRef<SettingsLayer>(); }
    const char* className() const override { return "SettingsLayer"; }

    // The user ID shown for an owner number: 100000000 − ownerNo in lower-case hex.
    static std::string userId(int ownerNo);

    void buildSettingsView();
    // The set button: checks the typed name and sends it.
    void pushSetBtn(engine::Ref* sender);
    // Checks name as the registration form does and, when it passes, sends it.
    void requestNameChange(const std::string& name);
    void sendName(const std::string& name);
    void onNameChange(const online::NameChangeResult& result, const std::string& name);

    // The switches (a touch beginning on their pictures).
    void toggleSound();
    void togglePush();

    engine::EditBox* nameBox() const;

protected:
    SettingsLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    engine::Vec2 touchStart_;
    bool sending_ = false;  // a name change is on its way
};
