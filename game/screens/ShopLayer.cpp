#include "screens/ShopLayer.h"

#include <vector>

#include "boot/ErrorLayer.h"
#include "boot/ModalLayer.h"
#include "data/Wallet.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

int ShopLayer::pay(const Deal& deal) {
    if (deal.refusal != 0) return deal.refusal;
    Wallet& wallet = Wallet::instance();
    if (deal.charged)
        if (const auto refusal = wallet.canSpend(deal.priceA, deal.priceB); refusal != Wallet::Result::ok)
            return Wallet::errorCode(refusal, deal.silverShortCode, deal.goldShortCode);
    auto shortCodes = [&](Wallet::Result r) { return Wallet::errorCode(r, deal.silverShortCode, deal.goldShortCode); };
    if (!deal.store) {  // an exchange: the balances alone
        keys::set(deal.flag, true);
        return deal.charged ? shortCodes(wallet.trySpend(deal.priceA, deal.priceB, deal.gainSilver, deal.gainGold))
                            : keys::flush() ? 0 : ErrorLayer::kStorageError;
    }
    Undo undo;
    // What is bought is stored first and the flag for the yard raised with
    // it; the payment's flush saves the flag.
    auto record = [&] {
        undo = deal.store();
        if (undo) keys::set(deal.flag, true);
        return static_cast<bool>(undo);
    };
    auto takeBack = [&] {
        undo();
        return true;
    };
    if (deal.charged) return shortCodes(wallet.buy(deal.priceA, deal.priceB, record, takeBack));
    if (!record()) return ErrorLayer::kStorageError;
    if (keys::flush()) return 0;
    undo();
    return ErrorLayer::kStorageError;
}

void ShopLayer::initLayer() {
    setColor(engine::Color3B(200, 120, 120));
    setOpacity(0);
    setContentSize(ui::visibleSize());
}

void ShopLayer::refuse(int code) { ErrorLayer::show(this, code, 0, kError, kError); }

void ShopLayer::conclude(const Deal& deal, int messageTag, engine::MenuItem::Callback onOk) {
    if (const int code = pay(deal)) {
        refuse(code);
        return;
    }
    ui::playSound(deal.sound);
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* modal = ModalLayer::create();
    addChild(modal, messageTag, messageTag);
    place(modal, ui::sprite("popup002.png"), w / 2, h / 2 + 20, 50, kMessagePanel);
    place(modal, ui::label(deal.message, 12), w / 2, h / 2 + 30, 51, kMessageText);
    if (auto* ok = ui::button("buttonA_03.png", std::move(onOk), kMessageOk)) {
        place(modal, engine::Menu::create(ok), w / 2, h / 2 - 10, 51, kMessageMenu);
        ui::backPresses(modal, ok);
    }
}

engine::Menu* ShopLayer::answers(int yesTag, engine::MenuItem::Callback yes, int noTag, engine::MenuItem::Callback no) {
    // A missing picture drops only its own button, so the menu may hold a single answer.
    std::vector<engine::MenuItem*> items;
    if (auto* b = ui::button("buttonA_01.png", std::move(yes), yesTag)) items.push_back(b);
    if (auto* b = ui::button("buttonA_02.png", std::move(no), noTag)) items.push_back(b);
    if (items.empty()) return nullptr;
    auto* menu = engine::Menu::createWithArray(items);
    menu->alignItemsHorizontallyWithPadding(10);
    return menu;
}

void ShopLayer::place(engine::Node* parent, engine::Node* n, float x, float y, int z, int tag) {
    // Lets callers pass the result of a sprite, label or menu call directly, even when it is null.
    if (!n) return;
    n->setPosition(x, y);
    parent->addChild(n, z, tag);
}
