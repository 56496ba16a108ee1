/*
 * Builds the column of option buttons and sends every tap through one handler that switches on the
 * tag of the pressed button. What is open is read from the node tree: a child under kSubScreen,
 * kRankingChoice or kRanking means that screen is showing, and no separate flag is kept. Help,
 * history and settings replace the column and return through pushMenuBtn, while the ranking choice
 * and the ranking above it have close handlers of their own. Opening a sub-screen or the choice
 * hides the column, and closing it shows the column again.
 */
#include "screens/OptionLayer.h"

#include <string>
#include <vector>

#include "boot/ModalLayer.h"
#include "engine/Menu.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "online/Online.h"
#include "screens/OwnerRankingLayer.h"
#include "screens/PlayInfoLayer.h"
#include "screens/SettingsLayer.h"
#include "screens/VisitHistoryLayer.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {

// A null sender, or one that is not a Node, makes the cast yield null and gives INVALID_TAG
// instead of a crash.
int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : engine::Node::INVALID_TAG;
}

// The vector is taken by value so that buttons that could not be made (null) can be dropped from
// it. With none left the result is null, so callers test it before placing the menu.
engine::Menu* menuOf(std::vector<engine::MenuItem*> items) {
    std::erase(items, nullptr);
    if (items.empty()) return nullptr;
    return engine::Menu::createWithArray(items);
}

// Title bars of the screens opened here sit at this height, their close
// buttons 95 points right of the centre.
float titleY() { return ui::visibleSize().height / 2 + 175; }

} // namespace

bool OptionLayer::init() {
    const engine::Size vs = ui::visibleSize();
    setColor(engine::Color3B::black());
    setOpacity(100);
    setContentSize(vs);
    ui::swallowTouches(this);

    std::vector<engine::MenuItem*> items;
    char name[32];
    // Picture number and tag run in step: k = 0 gives buttonB_01.png with tag 2060, k = 7 gives
    // buttonB_08.png with tag 2067. Skipping k = 4 leaves a gap in both and does not renumber the
    // later buttons, so the cases in pushMenuBtn still match.
    for (int k = 0; k < 8; ++k) {
        // The fifth button (2064) has no action: it is left out, and the
        // column of the other seven fits between the title and the menu bar.
        if (kFirstButton + k == kNoAction) continue;
        std::snprintf(name, sizeof name, "buttonB_%02d.png", k + 1);
        items.push_back(ui::button(name, [this](engine::Ref* s) { pushMenuBtn(s); }, kFirstButton + k));
    }
    if (auto* menu = menuOf(items)) {
        // The negative padding lets neighbouring pictures overlap by 10 points.
        menu->alignItemsVerticallyWithPadding(-10);
        menu->setPosition(vs.width / 2, vs.height / 2 + 14);
        addChild(menu, 31, kOptionMenu);
    }
    return true;
}

void OptionLayer::addSubScreen(engine::Node* screen, const char* titleBar) {
    const float w = ui::visibleSize().width;
    removeChildByTag(kSubScreen);
    // The sub-screen takes the options' place; its close button brings them back.
    if (auto* menu = getChildByTag(kOptionMenu)) menu->setVisible(false);
    addChild(screen, 40, kSubScreen);
    if (auto* title = ui::sprite(titleBar)) {
        title->setPosition(w / 2, titleY());
        screen->addChild(title, 30);
    }
    // This button reports to pushMenuBtn with tag 1066. The open sub-screen is removed there
    // before the switch, which has no case for 1066, so closing needs no further code.
    auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { pushMenuBtn(s); }, kClose);
    if (auto* menu = menuOf({close})) {
        menu->setPosition(w / 2 + 95, titleY());
        screen->addChild(menu, 31, kCloseMenu);
    }
    ui::backPresses(screen, close);
}

void OptionLayer::pushMenuBtn(engine::Ref* sender) {
    // The tag is read before anything is removed, because the sender may be the close button
    // inside the sub-screen that goes away below.
    const int tag = tagOf(sender);
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;

    // A sub-screen open means its close button was pressed. The help screen
    // sounds the button itself when it opens.
    if (getChildByTag(kSubScreen)) removeChildByTag(kSubScreen);
    else if (tag != 2060) ui::playSound("button.mp3");
    // The column is shown for every tag first, and the cases that open a screen hide it again. If
    // a screen's create() returns null, the options therefore stay visible.
    if (auto* menu = getChildByTag(kOptionMenu)) menu->setVisible(true);

    switch (tag) {
    case 2060:
        if (auto* help = PlayInfoLayer::create()) addSubScreen(help, "tittlebar014.png");
        break;
    case 2061: {
        if (getChildByTag(kRankingChoice)) break;  // a second tap would stack a second choice
        // The choice takes the options' place until it is closed.
        if (auto* menu = getChildByTag(kOptionMenu)) menu->setVisible(false);
        auto* choice = ModalLayer::create();
        // The z orders stack the screens: sub-screens at 40, this choice at 45, a ranking at 50.
        // The choice stays in place beneath an open ranking, so closing the ranking leads back to
        // it.
        addChild(choice, 45, kRankingChoice);
        if (auto* title = ui::sprite("tittlebar010.png")) {
            title->setPosition(w / 2, titleY());
            choice->addChild(title, 1);
        }
        auto* close = ui::button("closebutton.png", [this](engine::Ref*) { closeRankingChoice(); }, kChoiceClose);
        if (auto* menu = menuOf({close})) {
            menu->setPosition(w / 2 + 95, titleY());
            choice->addChild(menu, 31, kChoiceCloseMenu);
        }
        ui::backPresses(choice, close);
        // The frame holds the column of three buttons, as on the yard.
        if (auto* frame = ui::sprite("popup002.png")) {
            frame->setPosition(w / 2, h / 2);
            frame->setScale(1.44f, 1.74f);
            choice->addChild(frame, 1, 2100);
        }
        // These three buttons reuse tags of the option column with other meanings: 2063 is the
        // settings screen in pushMenuBtn but a ranking in pushRankingBtn. The callback decides
        // which meaning holds, so the two handlers must not be swapped.
        auto open = [this](engine::Ref* s) { pushRankingBtn(s); };
        if (auto* menu = menuOf({ui::button("buttonC_03_01.png", open, 2063), ui::button("buttonC_03_02.png", open, 2064),
                                 ui::button("buttonC_03_03.png", open, 2065)})) {
            menu->alignItemsVerticallyWithPadding(10);
            menu->setPosition(w / 2, h / 2);
            // The tag is the same as the option column's, but this menu is a child of choice and
            // the column is a child of the layer, so the lookups made on the layer still refer to
            // the column.
            choice->addChild(menu, 31, kOptionMenu);
        }
        break;
    }
    case 2062:
        if (auto* history = VisitHistoryLayer::create()) addSubScreen(history, "tittlebar009.png");
        break;
    case 2063:
        if (auto* settings = SettingsLayer::create()) addSubScreen(settings, "tittlebar006.png");
        break;
    case 2065: engine::messageBox("notice_url", online::pageUrl("support.php")); break;
    case 2066: engine::messageBox("notice_url", online::pageUrl("credit.php")); break;
    case 2067: engine::messageBox("notice_url", online::pageUrl("rule.php")); break;
    default: break;  // 2064 and the close buttons
    }
}

// Opens a ranking on top of the choice. A tag that createFor does not know yields null and ends
// here, before any sound or change to the layer.
void OptionLayer::pushRankingBtn(engine::Ref* sender) {
    const int tag = tagOf(sender);
    auto* ranking = OwnerRankingLayer::createFor(tag);
    if (!ranking) return;
    ui::playSound("button.mp3");
    const float w = ui::visibleSize().width;
    // A ranking still open is dropped first, so at most one child carries kRanking.
    removeChildByTag(kRanking);
    addChild(ranking, 50, kRanking);
    if (auto* title = ui::sprite(OwnerRankingLayer::titleBarFor(tag))) {
        title->setPosition(w / 2, titleY());
        ranking->addChild(title, 30);
    }
    auto* close = ui::button("closebutton.png", [this](engine::Ref*) { closeRanking(); }, kClose);
    if (auto* menu = menuOf({close})) {
        menu->setPosition(w / 2 + 95, titleY());
        ranking->addChild(menu, 31, kCloseMenu);
    }
    ui::backPresses(ranking, close);
}

void OptionLayer::closeRankingChoice() {
    removeChildByTag(kRankingChoice);
    if (auto* menu = getChildByTag(kOptionMenu)) menu->setVisible(true);
}
// The option column stays hidden here, as the ranking choice underneath is still open;
// closeRankingChoice is what brings it back.
void OptionLayer::closeRanking() { removeChildByTag(kRanking); }
