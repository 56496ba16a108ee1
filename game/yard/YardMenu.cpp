// The yard's menu bar and the screens it opens.
#include "yard/YardMenu.h"

#include "boot/ErrorLayer.h"
#include "boot/ModalLayer.h"
#include "data/Keys.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "online/Online.h"
#include "rules/HudRules.h"
#include "screens/AlbumLayer.h"
#include "screens/CameraLayer.h"
#include "screens/ExchangeLayer.h"
#include "screens/FacilityLayer.h"
#include "screens/FoodLayer.h"
#include "screens/ItemLayer.h"
#include "screens/JobLayer.h"
#include "screens/ListLayer.h"
#include "screens/OptionLayer.h"
#include "screens/OwnerRankingLayer.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"
#include "yard/CatnipShop.h"
#include "yard/Guide.h"

namespace {

// Height of the menu bar picture (0 when it is missing).
float menuBarHeight() {
    auto* s = ui::sprite("menubg.png");
    return s ? s->getBoundingBox().size.height : 0;
}

// Builds a menu from the buttons that exist. Null entries are dropped first, and a list with
// nothing left gives nullptr, which is why callers test the result before placing it.
engine::Menu* menuOf(std::vector<engine::MenuItem*> items) {
    std::erase(items, nullptr);
    if (items.empty()) return nullptr;
    return engine::Menu::createWithArray(items);
}

int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A null sender or one that is not a node ends up here as nullptr, because dynamic_cast gives
    // nullptr for both. Handlers can then switch on INVALID_TAG without a check of their own.
    return node ? node->getTag() : engine::Node::INVALID_TAG;
}

engine::Label* blackText(const std::string& s, float size) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size, engine::Size(0, 0), engine::TextHAlignment::Center);
    l->setColor(engine::Color3B::black());
    return l;
}

} // namespace

// ---- the menu bar

void YardMenu::build() {
    const engine::Size vs = ui::visibleSize();
    const float b = menuBarHeight();
    // Picture and buttons are separate children of the layer, so camera mode has to hide and show
    // kMenuBarBg and kMenuBar together.
    if (auto* bg = ui::sprite("menubg.png")) {
        bg->setPosition(vs.width / 2, b / 2 + 55);
        yard_.layer().addChild(bg, 20, kMenuBarBg);
    }
    addMenuBar(&yard_.layer());
}

// Gives a layer its own copy of the five bar buttons. The yard calls it for itself and again for
// each screen or popup that should keep the bar usable; all copies lead to push().
void YardMenu::addMenuBar(engine::Node* layer) {
    if (!layer) return;
    const engine::Size vs = ui::visibleSize();
    const float b = menuBarHeight();
    std::vector<engine::MenuItem*> items;
    char name[32];
    for (int k = 1; k <= 5; ++k) {
        std::snprintf(name, sizeof name, "menubutton%03d.png", k);
        // The tag follows the picture number: k = 1 gives kMenuFood and k = 5 gives kMenuFood + 4.
        // The five tags must therefore stay consecutive and in picture order, since push() chooses
        // the screen by tag alone.
        items.push_back(ui::button(name, [this](engine::Ref* s) { push(s); }, kMenuFood - 1 + k));
    }
    if (auto* menu = menuOf(items)) {
        menu->alignItemsHorizontallyWithPadding(0);
        menu->setPosition(vs.width / 2, b / 2 + 55 + 13);
        layer->addChild(menu, 21, kMenuBar);
    }
}

void YardMenu::addScreenTitle(engine::Node* screen, const char* frame, float titleY, bool rankingClose, int titleZ) {
    const float w = ui::visibleSize().width;
    if (auto* title = ui::sprite(frame)) {
        title->setPosition(w / 2, titleY);
        screen->addChild(title, titleZ);
    }
    // A ranking closes by removing just itself, which leaves the ranking choice standing. Other
    // screens send kMenuClose through push(), whose first step removes them and whose switch then
    // opens nothing.
    auto close = rankingClose ? engine::MenuItem::Callback([this](engine::Ref* s) { closeRankingScreen(); })
                              : engine::MenuItem::Callback([this](engine::Ref* s) { push(s); });
    auto* button = ui::button("closebutton.png", close, kMenuClose);
    if (auto* menu = menuOf({button})) {
        menu->setPosition(w / 2 + 95, titleY);
        screen->addChild(menu, 31, kMenuBar);
    }
    ui::backPresses(screen, button);
}

// Adds a title and a close button to a popup. closeTag decides what the button closes, because
// close() hands it to closeByTag(): 241 takes down the rankings, 242 the coin exchange, and 2050
// or more the modal popup.
void YardMenu::addPopupTitle(engine::Node* popup, const char* frame, float titleY, int closeTag, int menuTag) {
    const float w = ui::visibleSize().width;
    if (auto* title = ui::sprite(frame)) {
        title->setPosition(w / 2, titleY);
        popup->addChild(title, 1);
    }
    auto* button = ui::button("closebutton.png", [this](engine::Ref* s) { close(s); }, closeTag);
    if (auto* menu = menuOf({button})) {
        menu->setPosition(w / 2 + 95, titleY);
        popup->addChild(menu, 31, menuTag);
    }
    ui::backPresses(popup, button);
}

void YardMenu::push(engine::Ref* sender) {
    // Read the tag before anything is closed: the sender may sit in the menu bar of the very popup
    // that closeModal() removes.
    const int tag = tagOf(sender);
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;

    // 1. Close every screen of the menu.
    closeModal();
    // Must be noted before the loop below removes the catalogue. Leaving the catalogue at step 21
    // moves the tutorial on, and isFirstList makes that happen once.
    const bool catalogueWasOpen = yard_.layer().getChildByTag(kCatalogue) != nullptr;
    for (int t : {kFoodShop, kItemShop, kCatalogue, kOptions, kFacilityShop, kJobs}) yard_.layer().removeChildByTag(t);
    if (catalogueWasOpen && !keys::get(keys::isFirstList) && keys::get(keys::step_no) == 21) {
        keys::set(keys::isNewTutorial, true);
        keys::set(keys::isFirstList, true);
        keys::flush();
        yard_.guide().arrow(21);
    }
    // 2. The catnip views, the rankings and the coin exchange close by
    // their own close logic, as a callback action.
    yard_.layer().runAction(engine::CallFunc::create([this] {
        // These tags are all below 2050, so closeByTag() leaves the modal popup alone and a shop
        // choice opened by step 4 of this same call is not closed. Each call also removes the cat
        // status popup and clears the popup-busy flag.
        closeByTag(240);
        closeByTag(241);
        closeByTag(242);
    }));

    // 3. The tutorial decides which buttons work yet.
    const int step = keys::get(keys::step_no);
    // The menu's screens are already closed here, so a refused button still clears them and then
    // shows error 9 over the yard.
    if (rules::menuRefused(step, tag)) {
        yard_.showError(9);
        return;
    }

    // 4. Open the chosen screen.
    switch (tag) {
    case kMenuFood: {
        ui::playSound("button.mp3");
        auto* shop = FoodLayer::create();
        if (!shop) break;
        yard_.layer().addChild(shop, kFoodShop, kFoodShop);
        // Step 7 is passed only while its arrow is on show; opening the food shop without the
        // arrow leaves the tutorial where it is.
        if (step == 7 && yard_.layer().getChildByTag(kTutorialArrow)) yard_.guide().passArrow(7);
        addScreenTitle(shop, "tittlebar001.png", h / 2 + 150, false);
        addMenuBar(shop);
        break;
    }
    case kMenuShops: {
        ui::playSound("button.mp3");
        auto* popup = ModalLayer::create();
        yard_.layer().addChild(popup, kModal, kModal);
        const float titleY = h / 2 + 140;
        // The close button shares tag 2060 with the first shop button below. They stay apart by
        // their callbacks: this one goes to close(), where 2060 just closes the modal popup, the
        // other to pushShop(), where it opens the item shop.
        addPopupTitle(popup, "tittlebar008.png", titleY, 2060, 2050);
        if (auto* panel = ui::sprite("popup004.png")) {
            panel->setPosition(w / 2, h / 2);
            popup->addChild(panel, 1, 2100);
        }
        auto choose = [this](engine::Ref* s) { pushShop(s); };
        if (auto* menu = menuOf({ui::button("buttonD_01.png", choose, 2060), ui::button("buttonD_02.png", choose, 2061),
                                 ui::button("buttonD_03.png", choose, 2062)})) {
            menu->alignItemsVerticallyWithPadding(10);
            menu->setPosition(w / 2, h / 2);
            popup->addChild(menu, 31, 2050);
        }
        if (step == 9) yard_.guide().passArrow(9);
        addMenuBar(popup);
        break;
    }
    case kMenuCatalogue: {
        auto* list = ListLayer::create();
        if (!list) break;
        ui::playSound("button.mp3");
        yard_.layer().addChild(list, kCatalogue, kCatalogue);
        if (step == 20) yard_.guide().passArrow(20);
        addMenuBar(list);
        break;
    }
    case kMenuCamera: {
        // The camera works on the yard node, so without one nothing is opened and the yard's state
        // stays untouched. All checks come before the first change for that reason.
        auto* yard = yard_.yardNode();
        auto* camera = yard ? CameraLayer::create(yard) : nullptr;
        if (!camera) break;
        ui::playSound("button.mp3");
        // Entering camera mode changes three things outside the container: the two HUD menus are
        // disabled, touches are locked and the menu bar is hidden. The kMenuBackToYard case undoes
        // each of them, so a change added here needs its counterpart there.
        for (int t : {kHudSatisfactionMenu, kHudCatnipMenu})
            if (auto* m = yard_.layer().getChildByTag<engine::Menu>(t)) m->setEnabled(false);
        yard_.setTouchLock(true);
        yard_.layer().removeChildByTag(kCameraContainer);
        auto* container = engine::Node::create();
        container->addChild(camera, 22);
        yard_.layer().addChild(container, 994, kCameraContainer);
        for (int t : {kMenuBarBg, kMenuBar})
            if (auto* n = yard_.layer().getChildByTag(t)) n->setVisible(false);
        setCameraMenu(container, 7, kMenuAlbum);
        if (step == 32) yard_.guide().passArrow(32);
        break;
    }
    case kMenuOptions: {
        auto* options = OptionLayer::create();
        if (!options) break;
        ui::playSound("button.mp3");
        yard_.layer().addChild(options, kOptions, kOptions);
        addScreenTitle(options, "tittlebar007.png", h / 2 + 175, false, 1);
        addMenuBar(options);
        break;
    }
    case kMenuBackToYard:
        // Leaves camera mode or the album. Removing the container is enough for either, as both
        // stand under kCameraContainer.
        for (int t : {kHudSatisfactionMenu, kHudCatnipMenu})
            if (auto* m = yard_.layer().getChildByTag<engine::Menu>(t)) m->setEnabled(true);
        yard_.setTouchLock(false);
        yard_.layer().removeChildByTag(kCameraContainer);
        for (int t : {kMenuBarBg, kMenuBar})
            if (auto* n = yard_.layer().getChildByTag(t)) n->setVisible(true);
        break;
    case kMenuAlbum: {
        auto* album = AlbumLayer::create();
        if (!album) break;
        ui::playSound("button.mp3");
        // The album replaces the camera under the same tag. Only the touch lock is lifted; the HUD
        // menus and the yard's menu bar stay as camera mode left them until kMenuBackToYard
        // restores them.
        yard_.setTouchLock(false);
        yard_.layer().removeChildByTag(kCameraContainer);
        yard_.layer().addChild(album, 994, kCameraContainer);
        setCameraMenu(album, 4, kMenuCamera);
        break;
    }
    default: break;  // the close button: step 1 closed everything
    }
}

// Puts the two-button bar on the camera or the album: one button back to the yard, which the back
// key also presses, and one to the other of the two screens.
void YardMenu::setCameraMenu(engine::Node* container, int secondImage, int secondTag) {
    const engine::Size vs = ui::visibleSize();
    const float b = menuBarHeight();
    if (auto* bg = ui::sprite("menubg.png")) {
        bg->setPosition(vs.width / 2, b / 2 + 55);
        container->addChild(bg, 20, kCameraMenuBg);
    }
    char name[32];
    // Image 7 gives menubutton007.png, the way from camera to album; image 4 gives
    // menubutton004.png, the way back to the camera.
    std::snprintf(name, sizeof name, "menubutton%03d.png", secondImage);
    auto tap = [this](engine::Ref* s) { push(s); };
    auto* toYard = ui::button("menubutton006.png", tap, kMenuBackToYard);
    ui::backPresses(container, toYard);
    if (auto* menu = menuOf({toYard, ui::button(name, tap, secondTag)})) {
        menu->alignItemsHorizontallyWithPadding(60);
        menu->setPosition(vs.width / 2, b / 2 + 55 + 13);
        container->addChild(menu, 21, kCameraMenu);
    }
}

void YardMenu::pushShop(engine::Ref* sender) {
    // Serves two popups: tags 2060 to 2062 come from the shop choice and 2063 to 2065 from the
    // ranking choice. The tag is read first because closeModal() removes the shop choice together
    // with the button pressed.
    const int tag = tagOf(sender);
    const engine::Size vs = ui::visibleSize();
    const float h = vs.height;
    ui::playSound("button.mp3");
    closeModal();
    switch (tag) {
    case 2060:
        if (auto* shop = ItemLayer::create()) {
            yard_.layer().addChild(shop, kItemShop, kItemShop);
            addScreenTitle(shop, "tittlebar003.png", h / 2 + 150, false);
            addMenuBar(shop);
        }
        break;
    case 2061:
        if (auto* shop = FacilityLayer::create()) {
            yard_.layer().addChild(shop, kFacilityShop, kFacilityShop);
            addScreenTitle(shop, "tittlebar004.png", h / 2 + 150, false);
            addMenuBar(shop);
        }
        break;
    case 2062:
        if (auto* jobs = JobLayer::create()) {
            jobs->showJobs(1);
            yard_.layer().addChild(jobs, kJobs, kJobs);
            addScreenTitle(jobs, "tittlebar013.png", h / 2 + 150, false);
            // The guide's page 26 appears on the first visit to the jobs only. The flag is flushed
            // at once so that the visit is stored without waiting for another save.
            if (!keys::get(keys::isFirstJob)) {
                yard_.guide().show(26);
                keys::set(keys::isFirstJob, true);
                keys::flush();
            }
            addMenuBar(jobs);
        }
        break;
    case 2063:
    case 2064:
    case 2065:
        // The choice popup has its own tag, so closeModal() above did not remove it and it is
        // there again when the ranking closes. An earlier ranking is removed first, which keeps a
        // single one under kRankingScreen.
        if (auto* ranking = OwnerRankingLayer::createFor(tag)) {
            yard_.layer().removeChildByTag(kRankingScreen);
            yard_.layer().addChild(ranking, 989, kRankingScreen);
            const char* title = tag == 2063 ? "tittlebar011.png" : tag == 2064 ? "tittlebar012.png" : "tittlebar015.png";
            addScreenTitle(ranking, title, h / 2 + 175, true);
            addMenuBar(ranking);
        }
        break;
    default: break;
    }
}

void YardMenu::openRankings() {
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    // Removing an earlier choice first means that a repeated call leaves one popup, not two under
    // the same tag.
    yard_.layer().removeChildByTag(kRankingChoice);
    auto* popup = ModalLayer::create();
    yard_.layer().addChild(popup, kRankingChoice, kRankingChoice);
    const float titleY = h / 2 + 175;
    addPopupTitle(popup, "tittlebar010.png", titleY, 241, 230);
    if (auto* panel = ui::sprite("popup002.png")) {
        panel->setPosition(w / 2, h / 2 + 56);
        panel->setScale(1.44f, 1.74f);
        popup->addChild(panel, 1, 2100);
    }
    std::vector<engine::MenuItem*> items;
    const char* frames[] = {"buttonC_03_01.png", "buttonC_03_02.png", "buttonC_03_03.png"};
    // The tags run 2063, 2064, 2065 in the order of the frames, and pushShop() picks the ranking
    // and its title by them. Reordering the frames would open the wrong ranking.
    for (int i = 0; i < 3; ++i)
        if (auto* b = ui::button(frames[i], [this](engine::Ref* s) { pushShop(s); }, 2063 + i)) items.push_back(b);
    if (!items.empty()) {
        auto* menu = engine::Menu::createWithArray(items);
        menu->alignItemsVerticallyWithPadding(10);
        menu->setPosition(w / 2, h / 2 + 56);
        popup->addChild(menu, 31, 2050);
    }
    addMenuBar(popup);
}

void YardMenu::openExchange() {
    const float h = ui::visibleSize().height;
    auto* screen = ExchangeLayer::create();
    if (!screen) return;
    yard_.layer().addChild(screen, kCoinExchange, kCoinExchange);
    const float titleY = h / 2 + 175;
    addPopupTitle(screen, "tittlebar005.png", titleY, 242, 230);
    addMenuBar(screen);
    // Opening and closing the exchange are two tutorial steps with a flag each: isFirstExchange
    // for opening at step 24, isFirstExchange_ for closing at step 25.
    if (!keys::get(keys::isFirstExchange) && keys::get(keys::step_no) == 24) {
        yard_.guide().passArrow(24);
        keys::set(keys::isFirstExchange, true);
        keys::flush();
    }
}

// ---- closing

void YardMenu::close(engine::Ref* sender) { closeByTag(tagOf(sender)); }

// Common end of the close buttons, also run by push() for 240 to 242. The tag picks what else
// goes, but every call removes the status popup and clears the busy flag. Tag 2060, for example,
// matches no branch here and then closes the modal popup because it is at least 2050.
void YardMenu::closeByTag(int tag) {
    if (tag == 240 || tag == 660) {
        catnip_.closeShop();
        catnip_.closeConfirm();
        catnip_.closeNotice();
    } else if (tag == 241) {
        yard_.layer().removeChildByTag(kRankingChoice);
        yard_.layer().removeChildByTag(kRankingScreen);
    } else if (tag == 242) {
        closeExchange();
    }
    yard_.layer().removeChildByTag(kStatusPopup);
    if (tag >= 2050) closeModal();
    yard_.setPopupBusy(false);
}

// The shop choice, the quit question and the review request all stand under kModal, so this closes
// whichever is up. It relies on there being one at a time.
void YardMenu::closeModal() { yard_.layer().removeChildByTag(kModal); }

void YardMenu::closeExchange() {
    yard_.layer().removeChildByTag(kCoinExchange);
    // Both conditions are needed: the step limits this to the right point of the tutorial and the
    // flag keeps a later close from setting isNewTutorial again.
    if (!keys::get(keys::isFirstExchange_) && keys::get(keys::step_no) == 25) {
        keys::set(keys::isNewTutorial, true);
        keys::set(keys::isFirstExchange_, true);
        keys::flush();
    }
}

void YardMenu::closeRankingScreen() { yard_.layer().removeChildByTag(kRankingScreen); }

// ---- the back key

void YardMenu::back() {
    // An open screen gets the key first, through the button it registered with ui::backPresses.
    // The quit question is the last resort.
    if (ui::goBack(&yard_.layer())) return;
    // A popup shown under the modal tag with no back action of its own keeps
    // the key: a second one under the same tag would be closed in its place.
    if (yard_.layer().getChildByTag(kModal)) return;
    askQuit();
}

void YardMenu::askQuit() {
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* popup = ModalLayer::create();
    // Above every screen and popup: it is asked only when nothing else is open.
    yard_.layer().addChild(popup, kQuitZ, kModal);
    const engine::Vec2 c(w / 2, h / 2 + 56);
    if (auto* panel = ui::sprite("popup002.png")) {
        panel->setPosition(c);
        popup->addChild(panel, 1, 2100);
    }
    auto* title = blackText("结束游戏", 14);
    title->setPosition(c.x, c.y + 20);
    popup->addChild(title, 51, 1151);
    auto* question = blackText("确定要退出吗？", 12);
    question->setPosition(c.x, c.y - 5);
    popup->addChild(question, 51, 1153);
    auto answer = [this](engine::Ref* s) { answerQuit(s); };
    // Tag 2100 is shared with the panel, but the panel is a child of the popup and the button a
    // child of the menu, so lookups by tag do not mix them up. The back key presses this button
    // and so answers no.
    auto* no = ui::button("buttonA_02.png", answer, 2100);
    if (auto* menu = menuOf({ui::button("buttonA_01.png", answer, 460), no})) {
        menu->alignItemsHorizontallyWithPadding(10);
        menu->setPosition(c.x, c.y - 30);
        popup->addChild(menu, 51, 480);
    }
    ui::backPresses(popup, no);
}

void YardMenu::answerQuit(engine::Ref* sender) {
    closeModal();
    if (tagOf(sender) == 460) engine::Director::getInstance()->end();
}

// ---- the review request

void YardMenu::askReview() {
    if (yard_.layer().getChildByTag(kModal)) return;  // never two popups under one tag
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* popup = ModalLayer::create();
    yard_.layer().addChild(popup, kModal, kModal);
    if (auto* panel = ui::sprite("gm_01.png")) {
        panel->setPosition(w / 2, h / 2);
        popup->addChild(panel, 1, 2100);
    }
    auto answer = [this](engine::Ref* s) { answerReview(s); };
    auto* no = ui::button("gm_03.png", answer, 2100);
    // Makes the back key decline, the same as pressing the second button.
    ui::backPresses(popup, no);
    if (auto* menu = menuOf({ui::button("gm_02.png", answer, 460), no})) {
        // The negative padding lets the two button pictures overlap by 10 points.
        menu->alignItemsVerticallyWithPadding(-10);
        menu->setPosition(w / 2, h / 2 - 146);
        popup->addChild(menu, 51, 480);
    }
}

void YardMenu::answerReview(engine::Ref* sender) {
    // Tag 460 is the yes button. isReview is set once the store address has been shown, whether or
    // not a review follows; declining leaves the key as it was.
    if (tagOf(sender) == 460) {
        engine::messageBox("notice_url", online::storeUrl());
        keys::set(keys::isReview, true);
        keys::flush();
    }
    closeModal();
}
