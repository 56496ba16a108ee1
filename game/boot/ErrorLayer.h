#pragma once
// The error and notice popup: a title, a message and one OK button, chosen
// by a numeric code. The OK button's tag carries the restart flag: 0 only
// closes the popup, anything else also starts over at the boot scene.
#include <array>
#include <functional>
#include <string>

#include "data/Wallet.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace engine {
class Label;
}

class ErrorLayer : public engine::LayerColor {
public:
    static constexpr int kReplyZ = 40000;    // z of popups for network replies
    static constexpr int kFormTag = 996;     // tag and z of shop and form refusals
    static constexpr int kNetworkError = 100; // a request that got no valid reply
    static constexpr int kStorageError = Wallet::kNotStoredCode; // a save the device refused
    static constexpr int kRecordsLost = 104;  // a damaged database was kept aside and made anew
    static constexpr int kOwnerLost = 105;    // the key-value store was damaged beyond its copy
    static constexpr int kGameFilesBroken = 108; // a content file the game ships is missing or empty
    static constexpr int kPictureNotSaved = 106; // a picture for the album or the gallery
    static constexpr int kPaymentDeferred = 107; // koban noted, paid at the next start

    static ErrorLayer* create() { return engine::makeRef<ErrorLayer>(); }
    const char* className() const override { return "ErrorLayer"; }

    // [title, message] of a code; unknown codes get the fallback texts.
    static std::array<std::string, 2> errorTexts(int code);

    void showPopup(int code, int flag);
    void closePopup(engine::Ref* sender);
    // Runs once the popup has been closed with OK (after the restart, if any).
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    // Creates the popup, adds it to parent with the tag and z, and shows it.
    static ErrorLayer* show(engine::Node* parent, int code, int flag, int z = kReplyZ, int tag = -1);
    // The same for a request to the game server that failed (code 100 or
    // 102). A request that got no reply while this device cannot store
    // anything either shows the storage error: a full device stops the
    // embedded server too, and the storage is what the player can set right.
    // Finding out writes the key-value store once more.
    static ErrorLayer* showRequestFailure(engine::Node* parent, int code, int flag);

protected:
    ErrorLayer() = default;
    bool init();
    // The message stays where it is put unless it would come nearer than
    // kTextGap to the title above or the OK button below: then it is centred
    // between them, and made smaller when even that room (or the frame's
    // width, less kTextMargin a side) is too small for it.
    static constexpr float kTextGap = 5, kTextMargin = 14;
    static void fitMessage(engine::Label* message, float titleBottom, float buttonTop, float width);

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    std::function<void()> onClose_;
};
