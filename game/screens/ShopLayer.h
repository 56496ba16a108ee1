#pragma once
// What the shops and the coin exchange share: a transparent full-screen
// layer that keeps every touch from the yard beneath, refusals in the error
// popup (tag and z 996) over whatever is open, and a deal carried out
// through the Wallet, then closed by a message with one OK button.
//
// A deal is always carried out in one order: the balance is checked, what
// is bought is stored, the flag that tells the yard is raised, and the price
// is taken in one flush that saves the flag too; when that payment cannot be
// stored, what was stored is taken back. Nothing is ever paid for and missing,
// and a refusal changes nothing.
#include <cstdint>
#include <functional>
#include <string>

#include "data/Keys.h"
#include "engine/Menu.h"
#include "engine/Node.h"

class ShopLayer : public engine::LayerColor {
public:
    static constexpr int kError = 996;
    // The message closing a deal: a modal layer (tag and z chosen by the
    // screen) holding the panel, the text and the OK button in its menu.
    static constexpr int kMessagePanel = 700, kMessageText = 750, kMessageMenu = 650, kMessageOk = 660;

    // Takes back what a deal stored.
    using Undo = std::function<void()>;

    struct Deal {
        int refusal = 0;     // a rule of the shop that refuses before the price (0: none)
        bool charged = true;  // false: costs nothing, saved with a plain flush
        int priceA = 0, priceB = 0;  // silver when priceA is not 0, otherwise gold
        std::int64_t gainSilver = 0, gainGold = 0;  // what an exchange pays out
        int silverShortCode = 2, goldShortCode = 3;
        // Stores what is bought and says how to take it back; an empty Undo
        // when nothing could be stored. No store: nothing to store.
        std::function<Undo()> store;
        keys::BoolKey flag;  // raised for the yard, saved with the payment
        std::string message;  // the closing message
        std::string sound;    // played when the deal is done
    };

    // Carries out the deal: 0 when done, otherwise the refusal's error code
    // (the storage error when a save failed).
    static int pay(const Deal& deal);

protected:
    // Colour (200, 120, 120) at alpha 0 over the whole visible area.
    void initLayer();
    // Pays; a refusal shows its error popup, a deal done plays its sound and
    // shows its message on a modal layer with tag and z messageTag, whose OK
    // button calls onOk.
    void conclude(const Deal& deal, int messageTag, engine::MenuItem::Callback onOk);
    void refuse(int code);
    // "buttonA_01.png" (yes) and "buttonA_02.png" (no) side by side, 10
    // points apart; nullptr when neither picture exists.
    static engine::Menu* answers(int yesTag, engine::MenuItem::Callback yes, int noTag,
                                 engine::MenuItem::Callback no);
    // Adds n (when there is one) to parent at (x, y).
    static void place(engine::Node* parent, engine::Node* n, float x, float y, int z, int tag = -1);
};
