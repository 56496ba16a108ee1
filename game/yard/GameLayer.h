#pragma once
// The yard: the game's main screen. One layer holding the yard node (the
// background sprite, tag 10000) whose children are the cats, bowls, items,
// scenery and visitors; popups and screens are children of the layer under
// fixed tags (YardTags).
//
// The layer makes the parts of the yard, wires their hand-overs, routes each
// touch to the part that takes it and runs the four timers: the per-frame
// update (per-cat loop, the flag bus, the end of a rewarded video), the cat
// tick every 0.5 s, the arrival timer every 35 s (and once at creation) and
// the object update every 0.1 s. Each rule lives in one part; the parts know
// each other only through what they are handed here (see README.md).
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "yard/Arrivals.h"
#include "yard/CatLife.h"
#include "yard/CatPlay.h"
#include "yard/CatRoster.h"
#include "yard/CatnipShop.h"
#include "yard/Departures.h"
#include "yard/Gifts.h"
#include "yard/Guide.h"
#include "yard/Hud.h"
#include "yard/JobNotice.h"
#include "yard/Scenery.h"
#include "yard/SlidingDoor.h"
#include "yard/StorageDrawer.h"
#include "yard/Visitor.h"
#include "yard/VisitorDescriptions.h"
#include "yard/YardContext.h"
#include "yard/YardMenu.h"
#include "yard/YardObjects.h"
#include "yard/YardTags.h"

namespace engine {
class Sprite;
class Touch;
class Event;
}
class Cat;

class GameLayer : public engine::Layer, public YardTags {
public:
    static engine::Scene* createScene();
    static GameLayer* create() { return engine::makeRef<GameLayer>(); }
    const char* className() const override { return "GameLayer"; }

    engine::Sprite* yardNode() const { return context_.yardNode(); }
    Cat* catByTag(int tag) const { return context_.cat(tag); }

    // ---- the timers' steps
    void update(float dt) override;
    // The cat tick: depth, random changes, wandering.
    void catUpdate(float dt);
    // The arrival timer: a cat or a visitor may come, cats whose stay is
    // over go to the door.
    void arrivalUpdate(float dt);
    // Flags of the flag bus handled in the last frame, in order (for tests
    // and the play-script dump).
    const std::vector<std::string>& lastFlagsHandled() const { return lastFlags_; }

    // ---- touches: each goes to the first part that takes it
    void onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    // ---- the parts (tests arrange and inspect the yard through them)
    YardContext& context() { return context_; }
    CatRoster& roster() { return roster_; }
    const CatRoster& roster() const { return roster_; }
    Guide& guide() { return guide_; }
    Gifts& gifts() { return gifts_; }
    CatnipShop& catnip() { return catnip_; }
    YardObjects& objects() { return objects_; }
    StorageDrawer& drawer() { return drawer_; }
    CatLife& life() { return life_; }
    CatPlay& play() { return play_; }
    Arrivals& arrivals() { return arrivals_; }
    Departures& departures() { return departures_; }
    SlidingDoor& door() { return door_; }
    Hud& hud() { return hud_; }
    YardMenu& menu() { return menu_; }
    Visitor& tvCat() { return tvCat_; }
    Visitor& salesCat() { return salesCat_; }

private:
    GameLayer() = default;
    bool init();
    template <class T, class... A>
    friend T* engine::makeRef(A&&...);
    // The hand-overs between the parts.
    void wireParts();
    void listen();
    // Puts the staying cats back when the yard opens.
    void seatStayingCats();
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
    SlidingDoor door_{context_};
    Hud hud_{context_, catnip_};
    YardMenu menu_{context_, catnip_};
    Visitor tvCat_{context_, tvCatDescription()};
    Visitor salesCat_{context_, salesCatDescription()};
};
