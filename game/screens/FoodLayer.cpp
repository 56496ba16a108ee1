#include "FoodLayer.h"

#include <cstdio>
#include <cstdlib>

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

int toInt(const Util::Row& row, std::size_t i) { return i < row.size() ? std::atoi(row[i].c_str()) : 0; }

engine::Label* label(const std::string& s, float size, engine::Color3B colour = engine::Color3B::black()) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size, engine::Size(0, 0), engine::TextHAlignment::Center);
    l->setColor(colour);
    return l;
}

std::string priceText(int price) { return std::to_string(price) + " 枚"; }

// The price is centred at its place, but never over the coin before it: a
// long price (four digits and more) moves right just enough.
void placePrice(engine::Node* price, const engine::Node* coin, float x, float y) {
    price->setPosition(x, y);
    if (!coin) return;
    const float coinRight = coin->getPositionX() + coin->getContentSize().width / 2;
    const float left = x - price->getContentSize().width / 2;
    if (left < coinRight + 1) price->setPositionX(x + coinRight + 1 - left);
}

} // namespace

// ---- the pattern

bool ShopLayer::initShop(Util::Rows rows) {
    setColor(engine::Color3B(200, 120, 120));
    setOpacity(0);
    setContentSize(ui::visibleSize());
    rows_ = std::move(rows);
    // Swipes page, also while the popup is open; the layer keeps every
    // touch from the yard beneath.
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

int ShopLayer::priceOf(const Util::Row& r, bool* gold) {
    const int a = toInt(r, 5), b = toInt(r, 6);
    if (gold) *gold = a == 0 && b != 0;
    return a != 0 ? a : b;
}

const Util::Row* ShopLayer::row(int i) const {
    if (i < 1 || i > static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(i - 1)];
}

std::string ShopLayer::name(int i) const {
    const Util::Row* r = row(i);
    return r && r->size() > 2 ? (*r)[2] : std::string();
}

void ShopLayer::addTileName(int i, float cx, float cy) {
    auto* n = label(name(i), 12);
    n->setPosition(cx, cy - 24);
    addChild(n, 31, i + kName);
}

void ShopLayer::view(int page) {
    page_ = page;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    for (int i = 4 * page - 3; i <= 4 * page; ++i) {
        const Util::Row* r = row(i);
        if (!r) continue;  // a catalogue shorter than the pages: the tile stays empty
        const float cx = w / 2 + (i % 2 == 1 ? -60.0f : 60.0f);
        const float cy = h / 2 + ((i - 1) % 4 < 2 ? 65.0f : -65.0f);
        const bool locked = lockedCode(i) != 0;

        auto* tile = ui::button("popup001.png", [this](engine::Ref* s) { pushTile(s); }, i + kButton);
        if (tile) {
            auto* menu = engine::Menu::create(tile);
            menu->setPosition(cx, cy);
            addChild(menu, 19, i + kTileMenu);
        }
        if (auto* picture = ui::sprite(pictureName(i))) {
            picture->setPosition(cx, cy + 18);
            scalePicture(picture, i);
            addChild(picture, 20, i + kPicture);
            if (locked) picture->setColor(engine::Color3B::gray());
        }
        addTileName(i, cx, cy);
        bool gold = false;
        const int price = priceOf(*r, &gold);
        auto* coin = ui::sprite(gold ? "koban02.png" : "koban01.png");
        if (coin) {
            coin->setPosition(cx - 18, cy - 40);
            addChild(coin, 31, i + kCoinIcon);
        }
        auto* p = label(priceText(price), 12, engine::Color3B(255, 0, 0));
        placePrice(p, coin, cx + 10, cy - 42);
        addChild(p, 31, i + kPrice);

        if (locked) {
            if (tile) {
                tile->setColor(engine::Color3B::gray());
                if (auto* n = tile->getNormalImage()) n->setColor(engine::Color3B::gray());
                if (auto* s = tile->getSelectedImage()) s->setColor(engine::Color3B::gray());
            }
            if (auto* rock = ui::sprite("rock.png")) {
                rock->setPosition(cx, cy + 10);
                addChild(rock, 33, i + 410);
            }
        }
        // A tile drawn while the popup is open (a swipe) stays disabled.
        if (popupOpen_)
            if (auto* m = getChildByTag<engine::Menu>(i + kTileMenu)) m->setEnabled(false);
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
    if (page != pageCount()) arrow(kRightArrow, kRightArrowMenu, w - 30, h / 2, 0);
}

void ShopLayer::pageChange(bool next) {
    for (int i = 4 * page_ - 3; i <= 4 * page_; ++i) {
        for (int t : {kPicture, kTileMenu, kButton, kCoinIcon, kName, kPrice}) removeChildByTag(i + t);
        removeTileExtras(i);
    }
    for (int t : {kLeftArrow, kLeftArrowMenu, kRightArrow, kRightArrowMenu}) removeChildByTag(t);
    int page = page_ + (next ? 1 : -1);
    bool changed = true;
    if (page < 1) {
        page = 1;
        changed = false;
    } else if (page > pageCount()) {
        page = pageCount();
        changed = false;
    }
    view(page);
    if (changed) ui::playSe("button.mp3");
}

void ShopLayer::aboutPageSelect(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    pageChange(!(node && node->getTag() == kLeftArrow));
}

void ShopLayer::pushTile(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (popupOpen_ || !node) return;
    ui::playSe("button.mp3");
    const int i = node->getTag() - kButton;
    const Util::Row* r = row(i);
    if (!r) return;
    if (const int code = lockedCode(i)) {
        MyErrorLayer::show(this, code, 0, kError, kError);
        return;
    }
    for (int k = 1; k <= static_cast<int>(rows_.size()); ++k)
        if (auto* m = getChildByTag<engine::Menu>(k + kTileMenu)) m->setEnabled(false);

    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto put = [this](engine::Node* n, float x, float y, int z, int tag) {
        if (!n) return;
        n->setPosition(x, y);
        addChild(n, z, tag);
    };
    put(ui::sprite("popup004.png"), w / 2, h / 2, 50, kPopupPanel);
    if (auto* picture = ui::sprite(pictureName(i))) {
        scalePicture(picture, i);
        put(picture, w / 2, h / 2 + 70, 51, kPopupPicture);
    }
    put(label(name(i), popupNameSize()), w / 2, h / 2 + 26, 51, kPopupName);
    bool gold = false;
    const int price = priceOf(*r, &gold);
    auto* coin = ui::sprite(gold ? "koban02.png" : "koban01.png");
    put(coin, w / 2 - 18, h / 2 + 8, 51, kPopupCoin);
    auto* p = label(priceText(price), 12, engine::Color3B(255, 0, 0));
    addChild(p, 51, kPopupPrice);
    placePrice(p, coin, w / 2 + 10, h / 2 + 8);
    std::string about = r->size() > 3 ? (*r)[3] : std::string();
    Util::strReplace(about, "/", "\n");
    put(label(about, 12), w / 2, h / 2 - 18, 51, kPopupAbout);
    put(label("是否购入？", 12), w / 2, h / 2 - 60, 51, kPopupQuestion);
    auto* yes = ui::button("buttonA_01.png", [this](engine::Ref* s) { buy(s); }, i + kYesBase);
    auto* no = ui::button("buttonA_02.png", [this](engine::Ref* s) { closeControl(s); }, kNo);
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

int ShopLayer::purchase(int i) {
    const Util::Row* r = row(i);
    if (!r) return -1;
    if (const int code = limitCode()) return code;
    const int priceA = toInt(*r, 5), priceB = toInt(*r, 6);
    Wallet& wallet = Wallet::instance();
    if (const auto refusal = wallet.canSpend(priceA, priceB); refusal != Wallet::Result::ok)
        return Wallet::errorCode(refusal);
    // What is bought is stored before it is paid for, and taken back when
    // the payment cannot be stored: nothing is ever paid for and missing.
    const int no = record(i);
    if (no == 0) return MyErrorLayer::kStorageError;
    raiseFlag();  // saved together with the payment
    if (const auto result = wallet.trySpend(priceA, priceB); result != Wallet::Result::ok) {
        unrecord(no);
        return Wallet::errorCode(result);
    }
    return 0;
}

void ShopLayer::buy(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // Bought already: the message is up (two taps in one frame buy once).
    if (!node || getChildByTag(kBoughtMessage)) return;
    const int code = purchase(node->getTag() - kYesBase);
    if (code < 0) return;
    if (code > 0) {
        MyErrorLayer::show(this, code, 0, kError, kError);
        return;
    }
    ui::playSe("register.mp3");
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* message = ModalLayer::create();
    addChild(message, kBoughtMessage, kBoughtMessage);
    if (auto* panel = ui::sprite("popup002.png")) {
        panel->setPosition(w / 2, h / 2 + 20);
        message->addChild(panel, 50, 700);
    }
    auto* text = label("已购入。", 12);
    text->setPosition(w / 2, h / 2 + 30);
    message->addChild(text, 51, 750);
    if (auto* ok = ui::button("buttonA_03.png", [this](engine::Ref* s) { endBuy(s); }, kBoughtOk)) {
        auto* menu = engine::Menu::create(ok);
        menu->setPosition(w / 2, h / 2 - 10);
        message->addChild(menu, 51, 650);
    }
}

void ShopLayer::endBuy(engine::Ref*) { removeFromParent(); }

void ShopLayer::delAbout() {
    for (int t = 1100; t <= 1110; ++t) removeChildByTag(t);
    for (int t = 1150; t <= 1160; ++t) removeChildByTag(t);
    for (int t = 460; t <= 470; ++t) removeChildByTag(t);
    removeChildByTag(kPopupMenu);
}

void ShopLayer::closeControl(engine::Ref*) {
    delAbout();
    for (int k = 1; k <= static_cast<int>(rows_.size()); ++k)
        if (auto* m = getChildByTag<engine::Menu>(k + kTileMenu)) m->setEnabled(true);
    popupOpen_ = false;
}

// ---- the food shop

FoodLayer* FoodLayer::create() {
    auto* layer = new FoodLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool FoodLayer::init() {
    if (!initShop(Util::getAllFoodAbout())) return false;
    view(1);
    return true;
}

std::string FoodLayer::pictureName(int i) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "itemB_%02d.png", i);
    return buf;
}

int FoodLayer::limitCode() const {
    return Util::getAllFoodPosiData().size() >= static_cast<std::size_t>(Util::ReSetFoodLimit()) ? 1 : 0;
}

int FoodLayer::record(int i) { return Util::regFoodPosiData(i, 0, 0); }
void FoodLayer::unrecord(int no) { Util::deleFoodPosiData(no); }
void FoodLayer::raiseFlag() { keys::set(keys::isNewFood, true); }
