#include "FacilityLayer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ItemLayer.h"
#include "Keys.h"
#include "ModalLayer.h"
#include "MyErrorLayer.h"
#include "Ui.h"
#include "Wallet.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

// Columns of a facility row.
constexpr std::size_t colNo = 0, colName = 2, colAbout = 3, colPriceA = 4, colPriceB = 5, colIsBuy = 6, colIsUse = 7;

int toInt(const Util::Row& row, std::size_t i) { return i < row.size() ? std::atoi(row[i].c_str()) : 0; }
std::string field(const Util::Row& row, std::size_t i) { return i < row.size() ? row[i] : std::string(); }

engine::Label* label(const std::string& s, float size, engine::Color3B colour = engine::Color3B::black()) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size, engine::Size(0, 0), engine::TextHAlignment::Center);
    l->setColor(colour);
    return l;
}

std::string pictureName(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "itemD_%02d.png", i);
    return buf;
}

std::string priceText(int price) { return std::to_string(price) + " 枚"; }

void tintGray(engine::MenuItemSprite* item) {
    if (!item) return;
    item->setColor(engine::Color3B::gray());
    if (auto* n = item->getNormalImage()) n->setColor(engine::Color3B::gray());
    if (auto* s = item->getSelectedImage()) s->setColor(engine::Color3B::gray());
}

} // namespace

FacilityLayer* FacilityLayer::create() {
    auto* layer = new FacilityLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool FacilityLayer::init() {
    setColor(engine::Color3B(200, 120, 120));
    setOpacity(0);
    setContentSize(ui::visibleSize());

    // Gold prices are capped at 50 once, on the very first opening.
    if (!keys::get(keys::isFacilityPriceUpdate)) {
        Util::changeFacilityPrice();
        keys::set(keys::isFacilityPriceUpdate, true);
        keys::flush();
    }
    rows_ = Util::getAllFacilityAbout();
    activeDesign_ = 1;
    for (const auto& r : rows_) {
        const int no = toInt(r, colNo);
        if (no >= 1 && no <= 4 && toInt(r, colIsUse) != 0) activeDesign_ = no;
    }
    itemView(1);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        touchStartX_ = t->getLocation().x;
        touchStartY_ = t->getLocation().y;
        return true;
    };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
        const int d = static_cast<int>(touchStartX_ - t->getLocation().x);
        if (d < -100) pageChange(false);
        else if (d > 100) pageChange(true);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

const Util::Row* FacilityLayer::rowOf(int no) const {
    for (const auto& r : rows_)
        if (toInt(r, colNo) == no) return &r;
    return nullptr;
}

FacilityLayer::State FacilityLayer::stateOf(int no) const {
    State s;
    for (const auto& r : rows_) {
        if (toInt(r, colNo) != no) continue;
        s.bought = toInt(r, colIsBuy) == 1;
        s.inUse = toInt(r, colIsUse) == 1;
        break;
    }
    if (no == 1) {
        s.bought = true;
        if (activeDesign_ == 1) s.inUse = true;
    }
    return s;
}

float FacilityLayer::pictureScale(float w, float h) {
    if (w > h) {
        if (w >= 150) return 0.4f;
        if (w >= 125) return 0.7f;
        if (w >= 100) return 0.8f;
        return 1;
    }
    if (h >= 150) return 0.4f;
    if (h >= 125) return 0.5f;
    if (h >= 100) return 0.7f;
    return 1;
}

void FacilityLayer::itemView(int page) {
    page_ = page;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    for (int i = 4 * page - 3; i <= 4 * page; ++i) {
        const Util::Row* r = rowOf(i);
        if (!r) continue;  // page 3 holds only 9 and 10; a facility without its row has no tile
        const float cx = w / 2 + (i % 2 == 1 ? -60.0f : 60.0f);
        const float cy = h / 2 + ((i - 1) % 4 < 2 ? 65.0f : -65.0f);
        const State st = stateOf(toInt(*r, colNo));

        auto* tile = ui::button("popup001.png", [this](engine::Ref* s) { pushItemBtn(s); }, i + kButton);
        engine::Menu* menu = nullptr;
        if (tile) {
            menu = engine::Menu::create(tile);
            menu->setPosition(cx, cy);
            addChild(menu, 19, i + kTileMenu);
        }
        if (auto* picture = ui::sprite(pictureName(i))) {
            const engine::Size s = picture->getContentSize();
            picture->setScale(pictureScale(s.width, s.height));
            picture->setPosition(cx, cy + 18);
            addChild(picture, 20, i);
        }
        const auto [text, twoLines] = ItemLayer::tileName(field(*r, colName));
        auto* n = label(text, 10);
        n->setPosition(cx, twoLines ? cy - 20 : cy - 24);
        addChild(n, 31, i + kName);

        bool gold = false;
        int price = 0;
        if (field(*r, colPriceA) != "0") {
            price = toInt(*r, colPriceA);
        } else if (field(*r, colPriceB) != "0") {
            price = toInt(*r, colPriceB);
            gold = true;
        }
        auto* coin = ui::sprite(gold ? "koban02.png" : "koban01.png");
        if (coin) {
            coin->setPosition(cx - 18, cy - 40);
            addChild(coin, 31, i + kCoinIcon);
        }
        auto* p = label(priceText(price), 12, engine::Color3B(255, 0, 0));
        p->setPosition(cx + 10, cy - 42);
        // A long price moves right just enough to clear the coin.
        if (coin) {
            const float coinRight = coin->getPositionX() + coin->getContentSize().width / 2;
            const float left = p->getPositionX() - p->getContentSize().width / 2;
            if (left < coinRight + 1) p->setPositionX(p->getPositionX() + coinRight + 1 - left);
        }
        addChild(p, 31, i + kPrice);

        if (st.inUse || st.bought) {
            if (auto* marker = ui::sprite(st.inUse ? "shop_2.png" : "shop_1.png")) {
                marker->setPosition(cx - 20, cy + 34);
                addChild(marker, 30, i + kMarker);
            }
        }
        // The extension cannot be taken back once in use.
        if (st.inUse && i == 5) {
            if (menu) menu->setEnabled(false);
            tintGray(tile);
            extensionLock_ = true;
        }
        // A tile drawn while the popup is open (a swipe) stays disabled.
        if (popupOpen_ && menu) menu->setEnabled(false);
    }

    auto arrow = [this](int tag, int menuTag, float x, float y, float rotation) {
        auto* b = ui::button("sankaku01.png", [this](engine::Ref* s) { aboutPageSelect(s); }, tag);
        if (!b) return;
        b->setRotation(rotation);
        auto* menu = engine::Menu::create(b);
        menu->setPosition(x, y);
        addChild(menu, 24, menuTag);
    };
    if (page != 1) arrow(kLeftArrow, kLeftArrowMenu, 30, h / 2, 180);
    if (page != kPages) arrow(kRightArrow, kRightArrowMenu, w - 30, h / 2, 0);
}

void FacilityLayer::pageChange(bool next) {
    for (int i = 4 * page_ - 3; i <= 4 * page_; ++i)
        for (int t : {0, kTileMenu, kButton, kCoinIcon, kName, kPrice, kMarker}) removeChildByTag(i + t);
    for (int t : {kLeftArrow, kLeftArrowMenu, kRightArrow, kRightArrowMenu}) removeChildByTag(t);
    int page = page_ + (next ? 1 : -1);
    bool changed = true;
    if (page < 1) {
        page = 1;
        changed = false;
    } else if (page > kPages) {
        page = kPages;
        changed = false;
    }
    itemView(page);
    if (changed) ui::playSe("button.mp3");
}

void FacilityLayer::aboutPageSelect(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    pageChange(!(node && node->getTag() == kLeftArrow));
}

void FacilityLayer::pushItemBtn(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (popupOpen_ || !node) return;
    if (node->getTag() == 5 + kButton && extensionLock_) return;
    ui::playSe("button.mp3");
    const int i = node->getTag() - kButton;
    const Util::Row* r = rowOf(i);
    if (!r) return;
    const State st = stateOf(i);
    for (int k = 1; k <= 4 * kPages; ++k)
        if (auto* m = getChildByTag<engine::Menu>(k + kTileMenu)) m->setEnabled(false);

    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto put = [this](engine::Node* n, float x, float y, int z, int tag) {
        if (!n) return;
        n->setPosition(x, y);
        addChild(n, z, tag);
    };
    put(ui::sprite("popup004.png"), w / 2, h / 2, 50, kPopupPanel);
    put(ui::sprite(pictureName(i)), w / 2, h / 2 + 70, 51, kPopupPicture);
    put(label(field(*r, colName), 16), w / 2, h / 2 + 26, 51, kPopupName);
    if (!st.bought && !st.inUse) {
        const int a = toInt(*r, colPriceA), b = toInt(*r, colPriceB);
        put(ui::sprite(a != 0 || b == 0 ? "koban01.png" : "koban02.png"), w / 2 - 18, h / 2 + 8, 51, kPopupCoin);
        put(label(priceText(a != 0 ? a : b), 12, engine::Color3B(255, 0, 0)), w / 2 + 10, h / 2 + 8, 51, kPopupPrice);
    }
    std::string about = field(*r, colAbout);
    Util::strReplace(about, "/", "\n");
    put(label(about, 12), w / 2, h / 2 - 25, 51, kPopupAbout);
    const char* question = st.inUse ? "是否解除设置？" : st.bought ? "是否设置？" : "是否购入？";
    put(label(question, 12), w / 2, h / 2 - 60, 51, kPopupQuestion);
    auto* yes = ui::button("buttonA_01.png", [this](engine::Ref* s) { buyItem(s); }, i + kYesBase);
    auto* no = ui::button("buttonA_02.png", [this](engine::Ref* s) { closeControl(s); }, colNo);
    std::vector<engine::MenuItem*> items;
    if (yes) items.push_back(yes);
    if (no) items.push_back(no);
    if (!items.empty()) {
        auto* menu = engine::Menu::createWithArray(items);
        menu->alignItemsHorizontallyWithPadding(10);
        put(menu, w / 2, h / 2 - 85, 51, kPopupMenu);
    }
    popupOpen_ = true;
}

void FacilityLayer::releaseGroup(int b, std::vector<Util::FacilityState>& after) const {
    if (b == 5) return;
    for (const auto& r : rows_) {
        const int no = toInt(r, colNo);
        const bool inGroup = b <= 4 ? no <= 4 : no >= 6;
        if (inGroup && toInt(r, colIsUse) != 0) after.push_back({no, toInt(r, colIsBuy) != 0, false});
    }
}

int FacilityLayer::act(int b, std::string* message) {
    const Util::Row* r = rowOf(b);
    if (!r) return -1;
    const State st = stateOf(b);
    std::vector<Util::FacilityState> after;
    const char* sound = "button.mp3";
    bool buying = false;
    if (st.inUse) {
        *message = "设置已解除。";
        after.push_back({b, true, false});
        sound = "cancel.mp3";
    } else {
        releaseGroup(b, after);
        after.push_back({b, true, true});
        buying = !st.bought;
        *message = buying ? "已购入。" : "已设置。";
        if (buying) sound = "register.mp3";
    }
    const int priceA = toInt(*r, colPriceA), priceB = toInt(*r, colPriceB);
    Wallet& wallet = Wallet::instance();
    if (buying)
        if (const auto refusal = wallet.canSpend(priceA, priceB); refusal != Wallet::Result::ok)
            return Wallet::errorCode(refusal);

    // The rows change first, all at once; the flag for the yard is saved
    // with the payment (or alone), and the rows go back when it cannot be.
    std::vector<Util::FacilityState> before;
    for (const auto& change : after)
        if (const Util::Row* old = rowOf(change.no))
            before.push_back({change.no, toInt(*old, colIsBuy) != 0, toInt(*old, colIsUse) != 0});
    if (!Util::updateFacilityData(after)) return MyErrorLayer::kStorageError;
    keys::set(keys::isFacilityUpdate, true);
    const int code = buying ? Wallet::errorCode(wallet.trySpend(priceA, priceB))
                            : keys::flush() ? 0 : MyErrorLayer::kStorageError;
    if (code != 0) {
        Util::updateFacilityData(before);
        return code;
    }
    ui::playSe(sound);
    return 0;
}

void FacilityLayer::buyItem(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // Done already: the message is up (two taps in one frame act once).
    if (!node || getChildByTag(kMessage)) return;
    std::string message;
    const int code = act(node->getTag() - kYesBase, &message);
    if (code < 0) return;
    if (code > 0) {
        MyErrorLayer::show(this, code, 0, kError, kError);
        return;
    }
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* modal = ModalLayer::create();
    addChild(modal, kMessage, kMessage);
    if (auto* panel = ui::sprite("popup002.png")) {
        panel->setPosition(w / 2, h / 2 + 20);
        modal->addChild(panel, 50, 700);
    }
    auto* text = label(message, 12);
    text->setPosition(w / 2, h / 2 + 30);
    modal->addChild(text, 51, 750);
    if (auto* ok = ui::button("buttonA_03.png", [this](engine::Ref* s) { endBuyItem(s); }, kMessageOk)) {
        auto* menu = engine::Menu::create(ok);
        menu->setPosition(w / 2, h / 2 - 10);
        modal->addChild(menu, 51, 650);
    }
}

void FacilityLayer::endBuyItem(engine::Ref*) { removeFromParent(); }

void FacilityLayer::delItemAbout() {
    for (int t = 1100; t <= 1110; ++t) removeChildByTag(t);
    for (int t = 1150; t <= 1160; ++t) removeChildByTag(t);
    for (int t = 460; t <= 470; ++t) removeChildByTag(t);
    removeChildByTag(kPopupMenu);
}

void FacilityLayer::closeControl(engine::Ref*) {
    delItemAbout();
    for (int k = 1; k <= 4 * kPages; ++k)
        if (auto* m = getChildByTag<engine::Menu>(k + kTileMenu)) m->setEnabled(true);
    // The extension's tile stays disabled once it is in use.
    if (extensionLock_)
        if (auto* m = getChildByTag<engine::Menu>(5 + kTileMenu)) m->setEnabled(false);
    popupOpen_ = false;
}
