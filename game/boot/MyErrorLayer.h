#pragma once
// The error and notice popup: a title, a message and one OK button, chosen
// by a numeric code. The OK button's tag carries the restart flag: 0 only
// closes the popup, anything else also starts over at the boot scene.
#include <array>
#include <string>

#include "Wallet.h"
#include "engine/Node.h"

class MyErrorLayer : public engine::LayerColor {
public:
    static constexpr int kReplyZ = 40000;    // z of popups for network replies
    static constexpr int kFormTag = 996;     // tag and z of shop and form refusals
    static constexpr int kNetworkError = 100; // a request that got no valid reply
    static constexpr int kStorageError = Wallet::kNotStoredCode; // a save the device refused
    static constexpr int kPaymentDeferred = 107; // koban noted, paid at the next start

    static MyErrorLayer* create();
    const char* className() const override { return "MyErrorLayer"; }

    // [title, message] of a code; unknown codes get the fallback texts.
    static std::array<std::string, 2> ReErrorArr(int code);

    void viewPopup(int code, int flag);
    void closePopup(engine::Ref* sender);

    // Creates the popup, adds it to parent with the tag and z, and shows it.
    static MyErrorLayer* show(engine::Node* parent, int code, int flag, int z = kReplyZ, int tag = -1);

protected:
    bool init();
};
