// The catnip shop of the yard: four catnips in a grid, a confirmation card,
// the purchase (the bought catnip is set out with a full charge) and its
// notice. Grades A and B stay locked until the owner has reached them.
#include <cstdio>
#include <cstdlib>

#include "GameLayer.h"
#include "Keys.h"
#include "ModalLayer.h"
#include "MyErrorLayer.h"
#include "Ui.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

// Each value serves as both z-order and tag: the confirmation covers the shop, the notice covers
// both, and the close methods find their layer by the same number.
constexpr int kShop = 10994, kConfirm = 20994, kNotice = 30994;

// A missing column counts as 0, which priceOf would take as "no price in column 4".
int field(const Util::Row& row, std::size_t i) { return i < row.size() ? std::atoi(row[i].c_str()) : 0; }
// A missing column gives an empty string, so a short row still yields a label.
std::string text(const Util::Row& row, std::size_t i) { return i < row.size() ? row[i] : std::string(); }

// Price of a catnip and whether it is paid in gold.
int priceOf(const Util::Row& row, bool* gold) {
    *gold = field(row, 4) == 0;
    // Column 4 wins whenever it is not zero: 50 in column 4 gives 50 and not gold, while 0 in
    // column 4 and 3 in column 5 gives 3 in gold.
    return *gold ? field(row, 5) : field(row, 4);
}

// The index is the position in catnipList. Only the first two positions depend on a rank key;
// later ones are open from the start. pushCatCallItem makes the same two tests, so change both
// together.
bool locked(int index) {
    return (index == 0 && !keys::get(keys::isArank)) || (index == 1 && !keys::get(keys::isBrank));
}

engine::Label* label(const std::string& s, engine::Color3B colour) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", 12);
    l->setColor(colour);
    return l;
}

std::string priceText(int price) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d 枚", price);
    return buf;
}

// The pattern must hold exactly one integer conversion, and the result must fit in 31 characters:
// "itemA_%02d.png" with 1 gives "itemA_01.png".
std::string frame(const char* pattern, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// A null child is skipped, so a picture that could not be created leaves a gap while the rest of
// the layer is still built.
void addTo(engine::Node* parent, engine::Node* child, engine::Vec2 at, int z, int tag) {
    if (!child) return;
    child->setPosition(at);
    parent->addChild(child, z, tag);
}

} // namespace

void GameLayer::catCallItemView() {
    // The flag is set at the end of this method, so a second tap while it is set cannot stack
    // another shop. The three close methods at the end of the file remove only their layer and
    // leave the flag alone.
    if (popupBusy) return;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* shop = ModalLayer::create();
    addChild(shop, kShop, kShop);

    const float titleY = h / 2 + 150;
    addTo(shop, ui::sprite("tittlebar002.png"), {w / 2, titleY}, 30, 300);
    if (auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { closeControl(s); }, 240)) {
        auto* menu = engine::Menu::create(close);
        addTo(shop, menu, {w / 2 + 95, titleY}, 31, 230);
    }

    for (int j = 0; j < 4 && j < static_cast<int>(catnipList.size()); ++j) {
        const Util::Row& row = catnipList[j];
        // Even positions go left and odd ones right, with the first two in the upper row: j = 2
        // lands 60 left of and 65 below the centre.
        const engine::Vec2 c(w / 2 + (j % 2 == 0 ? -60.0f : 60.0f), h / 2 + (j < 2 ? 65.0f : -65.0f));
        // The tag carries the position: pushCatCallItem subtracts 260 to get j back.
        auto* cell = ui::button("popup001.png", [this](engine::Ref* s) { pushCatCallItem(s); }, 260 + j);
        if (cell) addTo(shop, engine::Menu::create(cell), c, 30, 250 + j);
        auto* picture = ui::sprite(frame("itemA_%02d.png", j + 1));
        addTo(shop, picture, c + engine::Vec2(0, 18), 31, 301 + j);
        // A locked cell is greyed and covered with a lock but keeps its callback, so a tap on it
        // still reaches pushCatCallItem, which answers with a message.
        if (locked(j)) {
            addTo(shop, ui::sprite("rock.png"), c + engine::Vec2(0, 10), 35, 320 + j);
            if (picture) picture->setColor(engine::Color3B::gray());
            if (cell) {
                cell->setColor(engine::Color3B::gray());
                if (auto* n = cell->getNormalImage()) n->setColor(engine::Color3B::gray());
                if (auto* s = cell->getSelectedImage()) s->setColor(engine::Color3B::gray());
            }
        }
        addTo(shop, label(text(row, 2), engine::Color3B::black()), c - engine::Vec2(0, 24), 31, 350 + j);
        addTo(shop, ui::sprite(frame("koban%02d.png", j == 3 ? 2 : 1)), c + engine::Vec2(-18, -40), 31, 310 + j);
        bool gold = false;
        const int price = priceOf(row, &gold);
        addTo(shop, label(priceText(price), {255, 0, 0}), c + engine::Vec2(10, -42), 31, 360 + j);
    }
    myLayerControl(shop);
    popupBusy = true;
}

void GameLayer::pushCatCallItem(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    ui::playSe("button.mp3");
    const int j = node->getTag() - 260;
    // Guards the list access below against a sender whose tag is not one of the cells'.
    if (j < 0 || j >= static_cast<int>(catnipList.size())) return;
    // Each locked grade has its own message code, 4 for the first position and 5 for the second,
    // so the two tests stay separate.
    if (j == 0 && !keys::get(keys::isArank)) {
        MyErrorLayer::show(this, 4, 0, 40000, 40000);
        return;
    }
    if (j == 1 && !keys::get(keys::isBrank)) {
        MyErrorLayer::show(this, 5, 0, 40000, 40000);
        return;
    }
    // At most one confirmation card stays up: choosing another catnip replaces the former card.
    removeChildByTag(kConfirm);
    const Util::Row& row = catnipList[j];
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* card = ModalLayer::create();
    addChild(card, kConfirm, kConfirm);
    addTo(card, ui::sprite("popup004.png"), {w / 2, h / 2}, 40, 500);
    addTo(card, ui::sprite(frame("itemA_%02d.png", j + 1)), {w / 2, h / 2 + 75}, 41, 501);
    addTo(card, label(text(row, 2), engine::Color3B::black()), {w / 2, h / 2 + 33}, 41, 550);
    addTo(card, ui::sprite(frame("koban%02d.png", j == 3 ? 2 : 1)), {w / 2 - 18, h / 2 + 17}, 41, 502);
    bool gold = false;
    addTo(card, label(priceText(priceOf(row, &gold)), {255, 0, 0}), {w / 2 + 10, h / 2 + 15}, 41, 551);
    std::string about = text(row, 3);
    // Descriptions are stored on one line with "/" where a line break belongs.
    Util::strReplace(about, "/", "\n");
    auto* desc = engine::Label::createWithSystemFont(about, "Helvetica", 12, engine::Size(180, 0),
                                                     engine::TextHAlignment::Left);
    desc->setColor(engine::Color3B::black());
    // With the anchor on its top edge the text grows downwards from the centre of the card,
    // however many lines it has.
    desc->setAnchorPoint({0.5f, 1});
    addTo(card, desc, {w / 2, h / 2}, 41, 552);
    addTo(card, label("是否购入？", engine::Color3B::black()), {w / 2, h / 2 - 60}, 41, 553);
    // The buy button's tag is the cell's tag plus 200, from which buyCatCallItem subtracts 459:
    // the third cell has 262, its button 462, and the catnip number is 3. This relies on row j of
    // catnipList carrying number j + 1 in column 0.
    auto* buy = ui::button("buttonA_01.png", [this](engine::Ref* s) { buyCatCallItem(s); }, 200 + node->getTag());
    auto* cancel = ui::button("buttonA_02.png", [this](engine::Ref*) { closeCatCallItemView2(); }, 470);
    if (buy && cancel) {
        auto* menu = engine::Menu::create(buy, cancel);
        menu->alignItemsHorizontallyWithPadding(10);
        addTo(card, menu, {w / 2, h / 2 - 85}, 41, 450);
    }
}

// Returns 0 on success, -1 when no row has this number, and otherwise the error code to show. The
// number is compared with column 0 and is not a position in the list.
int GameLayer::purchaseCatnip(int no) {
    int index = -1;
    for (std::size_t i = 0; i < catnipList.size(); ++i)
        if (field(catnipList[i], 0) == no) index = static_cast<int>(i);
    if (index < 0) return -1;
    const Util::Row bought = catnipList[index];
    const int priceA = field(bought, 4), priceB = field(bought, 5);
    Wallet& wallet = Wallet::instance();
    // A refused purchase changes nothing.
    if (const auto refusal = wallet.canSpend(priceA, priceB); refusal != Wallet::Result::ok)
        return Wallet::errorCode(refusal);

    // The chosen catnip is set out (full charge) and every other one put
    // away, all at once; taken back when the payment cannot be stored.
    std::vector<Util::MatatabiState> before, after;
    // Both lists are built in one pass, so they cover the same catnips. The one put away keeps its
    // remaining charge, and only the bought one gets its limit, column 6, as its new charge.
    for (const auto& row : catnipList) {
        const int n = field(row, 0);
        before.push_back({n, field(row, 7), field(row, 8) != 0});
        after.push_back(n == no ? Util::MatatabiState{n, field(bought, 6), true}
                                : Util::MatatabiState{n, field(row, 7), false});
    }
    // The new state is written before the payment, so a failed write costs nothing; a payment
    // refused after it puts the former state back.
    if (!Util::updateMatatabiData(after)) return MyErrorLayer::kStorageError;
    if (const auto result = wallet.trySpend(priceA, priceB); result != Wallet::Result::ok) {
        Util::updateMatatabiData(before);
        return Wallet::errorCode(result);
    }
    // The list must be read again before the redraw, because setMatatabiObj takes the catnip in
    // use and its charge from catnipList.
    catnipList = Util::getAllMatatabiData();

    delMatatabiObj();
    setMatatabiObj();
    ui::playSe("register.mp3");

    // A cat still waiting outside was lured by the old catnip: it goes. A
    // cat already let in (its record written) keeps its picture and card.
    if (catAtDoor && !arrivalInProgress) {
        if (auto* yard = yardNode()) yard->removeChildByTag(kDoorCat);
        catAtDoor = false;
    }
    scheduleOnce([this](float dt) { catComeUpdate(dt); }, 3.0f, "catComeAfterPurchase");
    return 0;
}

void GameLayer::buyCatCallItem(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const int result = purchaseCatnip(node->getTag() - 459);
    // A positive result is an error code and goes to the message layer; -1 means an unknown number
    // and ends without a message.
    if (result > 0) {
        MyErrorLayer::show(this, result, 0, 40000, 40000);
        return;
    }
    if (result < 0) return;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    removeChildByTag(kNotice);
    auto* notice = ModalLayer::create();
    addChild(notice, kNotice, kNotice);
    addTo(notice, ui::sprite("popup002.png"), {w / 2, h / 2 + 20}, 50, 700);
    addTo(notice, label("已购入。", engine::Color3B::black()), {w / 2, h / 2 + 30}, 51, 750);
    if (auto* ok = ui::button("buttonA_03.png", [this](engine::Ref* s) { closeControl(s); }, 660))
        addTo(notice, engine::Menu::create(ok), {w / 2, h / 2 - 10}, 51, 650);
}

void GameLayer::closeCatCallItemView() { removeChildByTag(kShop); }
void GameLayer::closeCatCallItemView2() { removeChildByTag(kConfirm); }
void GameLayer::closeCatCallItemView3() { removeChildByTag(kNotice); }
