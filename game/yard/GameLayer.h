#pragma once
// The yard: the game's main screen. One layer holding the yard node (the
// background sprite, tag 10000) whose children are the cats, bowls, items,
// scenery and visitors; popups and screens are children of the layer under
// fixed tags. Four timers drive it: the per-frame update (per-cat loop, the
// flag bus, the end of a rewarded video), the cat tick every 0.5 s, the
// arrival timer every 35 s (and once at creation) and the object update
// every 0.1 s.
//
// The class is large by design (one class per screen); its operations are
// spread over files by topic: GameLayer.cpp (frame), GameLayerScenery.cpp
// (facilities), and one group of files per topic of the yard's rules.
#include <string>
#include <vector>

#include "CatRoster.h"
#include "CatLife.h"
#include "CatPlay.h"
#include "CatnipShop.h"
#include "Arrivals.h"
#include "Departures.h"
#include "Hud.h"
#include "YardMenu.h"
#include "Gifts.h"
#include "Guide.h"
#include "VisitorDescriptions.h"
#include "JobNotice.h"
#include "Scenery.h"
#include "StorageDrawer.h"
#include "YardObjects.h"
#include "YardContext.h"
#include "YardTags.h"
#include "rules/CatRules.h"
#include "rules/Perspective.h"
#include "Util.h"
#include "Wallet.h"
#include "engine/Node.h"

namespace engine {
class Sprite;
class Touch;
class Event;
}
class Cats;

class GameLayer : public engine::Layer, public YardTags {
public:

    static engine::Scene* createScene();
    static GameLayer* create();
    const char* className() const override { return "GameLayer"; }

    // ---- shared state of the yard's rules
    bool doorHeld = false;
    float scrollOffset = 0;

    // ---- lists, rebuilt from the database each time the yard is created

    engine::Sprite* yardNode() const;
    Cats* catByTag(int tag) const;
    // The staying cats' records, slot i for tag i + 1.
    CatRoster& roster() { return roster_; }
    const CatRoster& roster() const { return roster_; }

    // ---- frame
    void initStatusSet();
    void update(float dt) override;
    void catUpdate(float dt);
    // Flags of the flag bus handled in the last frame, in order (for tests
    // and the play-script dump).
    const std::vector<std::string>& lastFlagsHandled() const { return lastFlags_; }

    // ---- facilities and scenery
    void setFacility() { scenery_.setFacility(); }

    // ---- the yard's rules. Each topic owns one GameLayer<Topic>.cpp; a
    // topic not built yet keeps do-little versions in GameLayerPending<Topic>.cpp.
    // Topics add further members of their own in GameLayer<Topic>.inc, which
    // is included in the class body below.

    // Cats: states, perspective, arrival, touches, catnip (GameLayerCats*.cpp)
    void initCatSet();
    void catNotBump(int tag) { life_.notBump(tag); }
    void catScaleAdjust(int tag) { life_.scaleAdjust(tag); }
    void catZorderAdjust(int tag) { life_.zOrderAdjust(tag); }
    // The single way a cat changes state and animation (CatLife's table).
    void catStatusChange(int tag, int code) { life_.statusChange(tag, code); }
    void catChangeStart() { life_.changeStart(); }
    void catChangeStop() { life_.changeStop(); }
    void catComeUpdate(float dt);
    void setMatatabiObj() { catnip_.showObject(); }
    void delMatatabiObj() { catnip_.removeObject(); }
    void onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    // Yard life: bowls, items, eating, stroking, bubbles, status popup, play,
    // moving toys, storage drawer (GameLayerLife*.cpp)
    void initFoodSet() { objects_.loadBowls(); }
    void initItemSet() { objects_.loadItems(); }
    void setNewFood() { objects_.placeNewBowl(); }
    void setNewItem() { objects_.placeNewItem(); }
    YardObjects& objects() { return objects_; }
    void setStorage() { drawer_.build(); }
    StorageDrawer& drawer() { return drawer_; }
    void catSearchFoods(int tag) { life_.searchFoods(tag); }
    void catStroking(int tag) { life_.stroking(tag); }
    void setStatusPop(int catNo) { life_.setStatusPop(catNo); }
    void setFukidashi(int tag, int bubble) { life_.setFukidashi(tag, bubble); }
    void delFukidashi(int tag) { life_.delFukidashi(tag); }
    CatLife& life() { return life_; }
    CatPlay& play() { return play_; }
    Arrivals& arrivals() { return arrivals_; }
    Departures& departures() { return departures_; }

    // The guide's pages and arrows (Guide)
    void setTutorial(int page) { guide_.show(page); }
    void setArrow(int step) { guide_.arrow(step); }
    void delArrow(int step) { guide_.passArrow(step); }
    Guide& guide() { return guide_; }

    // HUD, menu bar, bonuses, jobs and visitors
    Hud& hud() { return hud_; }
    YardMenu& menu() { return menu_; }
    Gifts& gifts() { return gifts_; }
    void setByte() { jobNotice_.show(); }
    void delByte() { jobNotice_.hide(); }
    bool checkNewYearBonus() { return gifts_.checkNewYearBonus(); }
    bool checkLoginBonus() { return gifts_.checkLoginBonus(); }
    void loginBonusBody() { gifts_.loginBonusBody(); }
    void showNewYearBonus() { gifts_.showNewYearBonus(); }
    void salesCatCryingBye2() { salesCat_.cryingBye2(); }

    // ---- cross-topic hand-overs: declared once here, called by one topic and
    // implemented by another (named on each group). Until the owner builds
    // one, a do-little version stands in a GameLayerPending*.cpp file.
    // Visitors (Menu): the arrival timer and the door.
    bool tvCatComePermission() const { return tvCat_.comePermission(); }
    void tvCatComeWindow() { tvCat_.comeWindow(); }
    bool salesCatComePermission() const { return salesCat_.comePermission(); }
    void salesCatComeWindow() { salesCat_.comeWindow(); }
    void popTvView() { tvCat_.popView(); }
    void tvCatComeIn() { tvCat_.comeIn(); }
    void tvCatGoodBye() { tvCat_.goodBye(); }
    void popSalesView() { salesCat_.popView(); }
    void salesCatComeIn() { salesCat_.comeIn(); }
    void salesCatGoodBye() { salesCat_.goodBye(); }
    Visitor& tvCat() { return tvCat_; }
    Visitor& salesCat() { return salesCat_; }
    // The catnip shop (Cats), opened by the HUD and closed by closeControl.
    void catCallItemView() { catnip_.open(); }
    void closeCatCallItemView() { catnip_.closeShop(); }
    void closeCatCallItemView2() { catnip_.closeConfirm(); }
    void closeCatCallItemView3() { catnip_.closeNotice(); }
    CatnipShop& catnip() { return catnip_; }
    // A popup of the yard is up: a tap on a cat does not open its status.
    bool popupBusy() const { return context_.popupBusy(); }
    // What the parts share (tests arrange the yard's state through it).
    YardContext& context() { return context_; }
    // Bowls, items and the storage drawer under the finger (Life), called
    // by the touch handlers (Cats). The began steps return whether they took
    // the touch; with the drawer open the caller asks only for touches right
    // of the drawer.

#include "GameLayerCats.inc"
#include "GameLayerLife.inc"

protected:
    GameLayer() = default;
    bool init();
    // The hand-overs between the parts.
    void wireParts();
    void perCatLoop();
    void runFlagBus();

    std::vector<std::string> lastFlags_;
    // The parts of the yard, in the order they are made.
    YardGeometry geometry_;
    CatRoster roster_;
    YardContext context_{*this, roster_, geometry_, guide_};
    Guide guide_{context_};
    Gifts gifts_{context_};
    JobNotice jobNotice_{context_};
    CatnipShop catnip_{context_};
    YardObjects objects_{context_};
    StorageDrawer drawer_{context_, objects_};
    Scenery scenery_{context_};
    CatLife life_{context_, objects_};
    CatPlay play_{context_, life_, objects_};
    Arrivals arrivals_{context_, catnip_};
    Departures departures_{context_, life_, gifts_};
    Hud hud_{context_, catnip_};
    YardMenu menu_{context_, catnip_};

    // Shorthands of the geometry for the code not yet moved into a part.
    bool& tallScreen{geometry_.tallScreen};
    float& dy{geometry_.dy};
    float& lowestY{geometry_.lowestY};
    float& highestY{geometry_.highestY};
    float& leftmostX{geometry_.leftmostX};
    float& rightmostX{geometry_.rightmostX};
    bool& extensionOwned{geometry_.extensionOwned};
    int& weatherNo{geometry_.weatherNo};
    int& foodSlotCount{geometry_.foodSlotCount};
    unsigned& maxCats{geometry_.maxCats};
    float& touchStartX{context_.gesture().startX};
    float& touchStartY{context_.gesture().startY};
    bool& touchReleased{context_.gesture().released};
    bool& objectTouched{context_.gesture().objectTouched};
    bool& itemDragged{context_.gesture().itemDragged};
    float& lastStrokeX{context_.gesture().lastStrokeX};
    float& lastStrokeY{context_.gesture().lastStrokeY};
    Visitor tvCat_{context_, tvCatDescription()};
    Visitor salesCat_{context_, salesCatDescription()};
};
