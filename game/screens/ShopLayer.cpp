#include "ShopLayer.h"

#include <vector>

#include "ModalLayer.h"
#include "MyErrorLayer.h"
#include "Ui.h"
#include "Wallet.h"

int ShopLayer::pay(const Deal& deal) {
    if (deal.refusal != 0) return deal.refusal;
    Wallet& wallet = Wallet::instance();
    if (deal.charged)
        if (const auto refusal = wallet.canSpend(deal.priceA, deal.priceB); refusal != Wallet::Result::ok)
            return Wallet::errorCode(refusal, deal.silverShortCode, deal.goldShortCode);
    Undo undo;
    if (deal.store) {
        undo = deal.store();
        if (!undo) return MyErrorLayer::kStorageError;
    }
    keys::set(deal.flag, true);
    const int code =
        deal.charged ? Wallet::errorCode(wallet.trySpend(deal.priceA, deal.priceB, deal.gainSilver, deal.gainGold),
                                         deal.silverShortCode, deal.goldShortCode)
                     : keys::flush() ? 0 : MyErrorLayer::kStorageError;
    if (code != 0 && undo) undo();
    return code;
}

void ShopLayer::initLayer() {
    setColor(engine::Color3B(200, 120, 120));
    setOpacity(0);
    setContentSize(ui::visibleSize());
}

void ShopLayer::refuse(int code) { MyErrorLayer::show(this, code, 0, kError, kError); }

void ShopLayer::conclude(const Deal& deal, int messageTag, engine::MenuItem::Callback onOk) {
    if (const int code = pay(deal)) {
        refuse(code);
        return;
    }
    ui::playSe(deal.sound);
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* modal = ModalLayer::create();
    addChild(modal, messageTag, messageTag);
    place(modal, ui::sprite("popup002.png"), w / 2, h / 2 + 20, 50, kMessagePanel);
    place(modal, ui::label(deal.message, 12), w / 2, h / 2 + 30, 51, kMessageText);
    if (auto* ok = ui::button("buttonA_03.png", std::move(onOk), kMessageOk))
        place(modal, engine::Menu::create(ok), w / 2, h / 2 - 10, 51, kMessageMenu);
}

engine::Menu* ShopLayer::answers(int yesTag, engine::MenuItem::Callback yes, int noTag, engine::MenuItem::Callback no) {
    std::vector<engine::MenuItem*> items;
    if (auto* b = ui::button("buttonA_01.png", std::move(yes), yesTag)) items.push_back(b);
    if (auto* b = ui::button("buttonA_02.png", std::move(no), noTag)) items.push_back(b);
    if (items.empty()) return nullptr;
    auto* menu = engine::Menu::createWithArray(items);
    menu->alignItemsHorizontallyWithPadding(10);
    return menu;
}

void ShopLayer::place(engine::Node* parent, engine::Node* n, float x, float y, int z, int tag) {
    if (!n) return;
    n->setPosition(x, y);
    parent->addChild(n, z, tag);
}
