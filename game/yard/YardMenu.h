#pragma once
// The menu bar near the bottom of the yard and the screens it opens: the
// food shop, the shop choice (item shop, facility shop, part-time jobs), the
// catalogue, camera mode and album, the options; the rankings choice and the
// coin exchange the HUD opens; the close logic every screen and popup
// shares; the back key's quit question; the review request.
#include "yard/YardContext.h"

class CatnipShop;

class YardMenu : private YardTags {
public:
    YardMenu(YardContext& yard, CatnipShop& catnip) : yard_(yard), catnip_(catnip) {}

    // The menu bar of the yard.
    void build();
    // The menu bar's buttons on a screen (each screen carries its own).
    void addMenuBar(engine::Node* screen);
    // A button of the menu bar, the camera menu or a screen's close button.
    void push(engine::Ref* sender);
    // A choice of the shop choice or the rankings choice.
    void pushShop(engine::Ref* sender);
    void openRankings();
    void openExchange();

    // The close logic of the popups (the sender's tag says which).
    void close(engine::Ref* sender);
    void closeModal();
    void closeRankingScreen();

    // The back key: the topmost open screen or popup closes as its close,
    // "no" or "cancel" button would; on the bare yard the quit question.
    void back();
    void askReview();

private:
    void closeByTag(int tag);
    void closeExchange();
    void askQuit();
    void answerQuit(engine::Ref* sender);
    void answerReview(engine::Ref* sender);
    // The title bar (z titleZ) and the close button (tag 1066) of a screen.
    void addScreenTitle(engine::Node* screen, const char* frame, float titleY, bool rankingClose, int titleZ = 30);
    // The title bar (z 1) and the close button (closeTag, closed by close())
    // of a popup, the button in a menu under menuTag.
    void addPopupTitle(engine::Node* popup, const char* frame, float titleY, int closeTag, int menuTag);
    void setCameraMenu(engine::Node* container, int secondImage, int secondTag);

    YardContext& yard_;
    CatnipShop& catnip_;
};
