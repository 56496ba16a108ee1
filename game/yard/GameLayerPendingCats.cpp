// Hand-overs of other topics that the cat rules call, not built by their
// owners yet. Each does as little as keeps the yard consistent; the owning
// topic replaces it.
#include "GameLayer.h"

// Departure (Menu): nobody's stay is over yet.
bool GameLayer::catBye2Check(int) { return false; }
void GameLayer::catBye2Going(int) {}
void GameLayer::catBye2Waiting(int) {}

// Visitors (Menu): they never come, so their door flags stay false.
bool GameLayer::tvCatComePermission() { return false; }
void GameLayer::tvCatComeWindow() {}
bool GameLayer::salesCatComePermission() { return false; }
void GameLayer::salesCatComeWindow() {}
void GameLayer::popTvView() {}
void GameLayer::tvCatComeIn() {}
void GameLayer::tvCatGoodBye() {}
void GameLayer::popSalesView() {}
void GameLayer::salesCatComeIn() {}
void GameLayer::salesCatGoodBye() {}

// Shared screen opening and closing (Menu): the menu bar copy is not there
// yet; closing handles the catnip shop's buttons (240, 660) and the modal
// popup, and frees the yard for taps again.
void GameLayer::myLayerControl(engine::Node*) {}
void GameLayer::closeControl(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    const int tag = node ? node->getTag() : 0;
    if (tag == 240 || tag == 660) {
        closeCatCallItemView();
        closeCatCallItemView2();
        closeCatCallItemView3();
    }
    removeChildByTag(kStatusPopup);
    if (tag >= 2050) removeChildByTag(kModal);
    popupBusy = false;
}

// Bowls, items and the storage drawer (Life): nothing under the finger yet.
bool GameLayer::bowlTouchBegan(const engine::Vec2&) { return false; }
bool GameLayer::itemTouchBegan(const engine::Vec2&, bool) { return false; }
void GameLayer::objectTouchMoved(const engine::Vec2&) {}
void GameLayer::objectTouchEnded() {}
void GameLayer::pushStorageTab() {}
void GameLayer::storageTouchBegan(const engine::Vec2&) {}
void GameLayer::storageTouchMoved(const engine::Vec2&) {}
void GameLayer::storageTouchEnded(const engine::Vec2&) {}
bool GameLayer::bowlBeingEaten(int) { return false; }
bool GameLayer::itemInStorage(int) { return false; }
