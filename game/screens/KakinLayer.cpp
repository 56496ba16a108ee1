/*
 * Swaps silver for gold, or gold for silver, at a fixed rate of 100 to 1. A direction button opens
 * a question modal, its arrows change the amount, and its yes button runs the exchange through the
 * Wallet and puts up a result modal. The direction and both amounts are members shared by all
 * these steps, so the direction has to be set before the arrows or the yes button read them.
 * Declining the question or confirming the result closes what is open and puts the amounts back to
 * one gold.
 */
#include "KakinLayer.h"

#include <string>
#include <vector>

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

engine::Label* label(const std::string& s, float size, engine::Color3B colour = engine::Color3B::black()) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size, engine::Size(0, 0), engine::TextHAlignment::Center);
    l->setColor(colour);
    return l;
}

std::string pieces(int n) { return std::to_string(n) + "枚"; }

// Gives -1 for a null sender or one that is not a node, because the cast then yields null.
int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : -1;
}

} // namespace

// Returns null when init fails. Otherwise the layer is already in the autorelease pool, so the
// caller must add it to a parent or retain it to keep it.
KakinLayer* KakinLayer::create() {
    auto* layer = new KakinLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool KakinLayer::init() {
    setColor(engine::Color3B(200, 120, 120));
    setOpacity(0);
    const engine::Size vs = ui::visibleSize();
    setContentSize(vs);
    const float w = vs.width, h = vs.height;
    resetAmount();

    // The two directions, one under the other; each label sits on the plate
    // at the right of its button.
    auto* toGold = ui::button("buttonC_02_05.png", [this](engine::Ref* s) { pushExchangeBtn(s); }, kToGold);
    auto* toSilver = ui::button("buttonC_02_06.png", [this](engine::Ref* s) { pushExchangeBtn(s); }, kToSilver);
    // Either button may be null, so the menu is built from those that exist and left out when
    // there are none.
    std::vector<engine::MenuItem*> items;
    if (toGold) items.push_back(toGold);
    if (toSilver) items.push_back(toSilver);
    if (!items.empty()) {
        auto* menu = engine::Menu::createWithArray(items);
        menu->alignItemsVerticallyWithPadding(0);
        // Centred between the two label rows (h/2 − 66 and h/2 − 116).
        menu->setPosition(w / 2, h / 2 - 91);
        addChild(menu, 31, kDirectionMenu);
    }
    auto* silverToGold = label("100 → 1", 10, engine::Color3B::white());
    silverToGold->setPosition(w / 2 + 54, h / 2 - 66);
    addChild(silverToGold, 50);
    auto* goldToSilver = label("1 → 100", 10, engine::Color3B::white());
    goldToSilver->setPosition(w / 2 + 54, h / 2 - 116);
    addChild(goldToSilver, 50);

    // Nothing beneath the screen reacts while it is open.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // Scene graph priority offers a touch first to nodes drawn above this layer, so its own menus
    // still work although the listener claims every touch that reaches it.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// The smallest exchange, which is also the state each new question starts from: pushExchangeBtn
// shows these amounts without setting them itself.
void KakinLayer::resetAmount() {
    silverAmount_ = 100;
    goldCount_ = 1;
    goldToSilver_ = false;
}

void KakinLayer::pushExchangeBtn(engine::Ref* sender) {
    // One question at a time (a second tap in the same frame opens nothing).
    if (getChildByTag(kQuestion)) return;
    ui::playSe("button.mp3");
    // Set before the checks because they depend on it. If one of them fails the value stays
    // changed, which does no harm: no question is open and the next tap sets it again.
    goldToSilver_ = tagOf(sender) == kToSilver;
    const int silver = Wallet::instance().silver();
    const int gold = Wallet::instance().gold();
    if (goldToSilver_ && gold <= 0) {
        MyErrorLayer::show(this, 8, 0, kError, kError);
        return;
    }
    // One gold costs 100 silver, so 99 silver cannot pay for even the smallest exchange.
    if (!goldToSilver_ && silver <= 99) {
        MyErrorLayer::show(this, 7, 0, kError, kError);
        return;
    }

    const engine::Size vs = ui::visibleSize();
    const float px = vs.width / 2, py = vs.height / 2 + 20;
    auto* modal = ModalLayer::create();
    addChild(modal, kQuestion, kQuestion);
    // Skips null nodes, so a picture that cannot be loaded leaves the rest of the question intact.
    auto put = [modal](engine::Node* n, float x, float y, int z, int tag = -1) {
        if (!n) return;
        n->setPosition(x, y);
        modal->addChild(n, z, tag);
    };
    put(ui::sprite("popup004.png"), px, py, 1, kPanel);
    put(label(goldToSilver_ ? "兑换银小判" : "兑换金小判", 14), px, py + 86, 20);
    // Both arrows use the same picture, turned by 180 degrees for down. The tag is what tells
    // pushUpDownBtn which one was tapped.
    auto arrow = [this, &put](int tag, int menuTag, float x, float y, float rotation) {
        auto* b = ui::button("sankaku01.png", [this](engine::Ref* s) { pushUpDownBtn(s); }, tag);
        if (!b) return;
        b->setScale(0.6f);
        b->setRotation(rotation);
        put(engine::Menu::create(b), x, y, 24, menuTag);
    };
    arrow(kDown, kDownMenu, px - 60, py + 50, 180);
    arrow(kUp, kUpMenu, px + 60, py + 50, 0);

    // The paying currency above, the received one below.
    const float ys = goldToSilver_ ? 0 : 50, yg = goldToSilver_ ? 50 : 0;
    put(ui::sprite("koban01.png"), px - 24, py + ys, 21);
    auto* silverLabel = label(pieces(silverAmount_), 14);
    silverLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    put(silverLabel, px - 14, py + ys, 20, kSilverLabel);
    put(label("↓", 16), px, py + 24, 20);
    put(ui::sprite("koban02.png"), px - 24, py + yg, 21);
    auto* goldLabel = label(pieces(goldCount_), 14);
    goldLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    put(goldLabel, px - 14, py + yg, 20, kGoldLabel);
    put(label("是否兑换？", 16), px, py - 46, 20);

    auto* yes = ui::button("buttonA_01.png", [this](engine::Ref* s) { doExchange(s); }, kYes);
    auto* no = ui::button("buttonA_02.png", [this](engine::Ref* s) { doExchange(s); }, kNo);
    std::vector<engine::MenuItem*> answers;
    if (yes) answers.push_back(yes);
    if (no) answers.push_back(no);
    if (!answers.empty()) {
        auto* menu = engine::Menu::createWithArray(answers);
        menu->alignItemsHorizontallyWithPadding(10);
        put(menu, px, py - 76, 51, kAnswerMenu);
    }
}

// Steps the amount by one gold per tap, keeps it between 1 and what the wallet can pay for, and
// rewrites both labels in the open question.
void KakinLayer::pushUpDownBtn(engine::Ref* sender) {
    // The limit is in gold for both directions. Integer division drops the part that buys nothing:
    // 250 silver gives a limit of 2. It is read from the wallet on each tap.
    const int most = goldToSilver_ ? Wallet::instance().gold() : Wallet::instance().silver() / 100;
    const int tag = tagOf(sender);
    const int before = goldCount_;
    if (tag == kDown && goldCount_ > 1) --goldCount_;
    else if (tag == kUp && goldCount_ < most) ++goldCount_;
    if (goldCount_ != before) ui::playSe("button.mp3");
    // Derived from the gold count rather than stepped separately, so the two amounts cannot drift
    // from the 100 to 1 rate.
    silverAmount_ = 100 * goldCount_;
    if (auto* modal = getChildByTag(kQuestion)) {
        if (auto* l = dynamic_cast<engine::Label*>(modal->getChildByTag(kSilverLabel))) l->setString(pieces(silverAmount_));
        if (auto* l = dynamic_cast<engine::Label*>(modal->getChildByTag(kGoldLabel))) l->setString(pieces(goldCount_));
    }
}

// Serves both answers of the question. No closes it and resets the amounts; a sender with neither
// tag is ignored.
void KakinLayer::doExchange(engine::Ref* sender) {
    if (tagOf(sender) == kNo) {
        removeChildByTag(kQuestion);
        resetAmount();
        return;
    }
    if (tagOf(sender) != kYes) return;
    // Exchanged already: the result is up (two taps in one frame pay once).
    if (getChildByTag(kResult)) return;
    Wallet& wallet = Wallet::instance();
    keys::set(keys::isCoinUpdate, true);  // saved with the exchange
    // The first two arguments are the silver and gold paid, the last two the silver and gold
    // received. For a count of 3 that is 0, 3, 300, 0 towards silver and 300, 0, 0, 3 towards
    // gold.
    const auto result = goldToSilver_ ? wallet.trySpend(0, goldCount_, silverAmount_, 0)
                                      : wallet.trySpend(silverAmount_, 0, 0, goldCount_);
    // On failure the question stays open with the chosen amount, so the player can lower it or
    // decline.
    if (result != Wallet::Result::ok) {
        MyErrorLayer::show(this, Wallet::errorCode(result, 7, 8), 0, kError, kError);
        return;
    }
    ui::playSe("register.mp3");

    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* modal = ModalLayer::create();
    // The question is left in place under its own tag until endExchange. This node also marks the
    // exchange as done, so it has to be added in the same call that pays.
    addChild(modal, kResult, kResult);
    if (auto* panel = ui::sprite("popup002.png")) {
        panel->setPosition(w / 2, h / 2 + 20);
        modal->addChild(panel, 50, 700);
    }
    auto* text = label("兑换结束", 12);
    text->setPosition(w / 2, h / 2 + 30);
    modal->addChild(text, 51, 750);
    if (auto* ok = ui::button("buttonA_03.png", [this](engine::Ref* s) { endExchange(s); }, kResultOk)) {
        auto* menu = engine::Menu::create(ok);
        menu->setPosition(w / 2, h / 2 - 10);
        modal->addChild(menu, 51, 650);
    }
}

// Removes both modals together: with only the result gone, the question's yes button could pay a
// second time.
void KakinLayer::endExchange(engine::Ref*) {
    removeChildByTag(kQuestion);
    removeChildByTag(kResult);
    resetAmount();
}
