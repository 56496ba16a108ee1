// Do-little versions of the cross-topic hand-overs (GameLayer.h) whose owners
// have not built them yet. Each keeps the yard consistent; when the owning
// topic implements one, it deletes the stand-in here.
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

// Opening and closing (Menu): the menu bar copy is not there yet; closing
// handles the catnip shop's buttons (240, 660) and the modal popup, and
// frees the yard for taps again.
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
    if (tag >= 2050) delModalLayer();
    popupBusy = false;
}
void GameLayer::delModalLayer() { removeChildByTag(kModal); }

// The storage drawer (Life): nothing under the finger yet.
void GameLayer::pushStorageTab() {}
void GameLayer::storageTouchBegan(const engine::Vec2&) {}
void GameLayer::storageTouchMoved(const engine::Vec2&) {}
void GameLayer::storageTouchEnded(const engine::Vec2&) {}
