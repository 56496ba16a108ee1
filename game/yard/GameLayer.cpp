#include "yard/GameLayer.h"

#include <cstdlib>
#include <ctime>

#include "boot/ErrorLayer.h"
#include "data/Keys.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/GameClock.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"
#include "ui/Ui.h"
#include "yard/Cat.h"

engine::Scene* GameLayer::createScene() {
    auto* scene = engine::Scene::create();
    if (auto* layer = GameLayer::create()) scene->addChild(layer);
    return scene;
}

void GameLayer::wireParts() {
    hud_.setHooks({[this] { menu_.openRankings(); }, [this] { menu_.openExchange(); }});
    departures_.setHooks({
        [this] { hud_.refreshSatisfaction(); },
        [this] { menu_.askReview(); },
    });
    objects_.setHooks({[this](engine::Ref* s) { menu_.close(s); }, [this] { drawer_.refresh(1); }});
    for (Visitor* v : {&tvCat_, &salesCat_})
        v->setHooks({[this](engine::Ref* s) { menu_.close(s); }, [this](int silver, int gold) { hud_.pay(silver, gold); }});
    catnip_.setHooks({
        [this](engine::Ref* s) { hud_.push(s); },
        [this](engine::Node* screen) { menu_.addMenuBar(screen); },
        [this](engine::Ref* s) { menu_.close(s); },
        [this] {
            // A cat still waiting outside was lured by the old catnip: it
            // goes. A cat already let in (its record written) keeps its
            // picture and card.
            arrivals_.turnAway();
            scheduleOnce([this](float dt) { arrivalUpdate(dt); }, 3.0f, "catComeAfterPurchase");
        },
    });
}

bool GameLayer::init() {
    wireParts();
    // 1. Cat wandering uses the 48-bit generator; everything else Util's draws.
    srand48(static_cast<long>(engine::GameClock::instance().now()));
    (void)lrand48();

    // 2. Geometry.
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    geometry_.tallScreen = vs.height == 568;
    geometry_.dy = geometry_.tallScreen ? 0 : 44;

    // 3. Analytics.
    Analytics::sendEventId("toppage");

    // 4. Weather of the day.
    geometry_.weatherNo = keys::get(keys::weather_no);
    if (geometry_.weatherNo == 0) geometry_.weatherNo = 1;

    // 5. Music.
    if (keys::get(keys::isSound)) engine::AudioEngine::get().playBackgroundMusic("BGM.mp3", true);

    // 6. Constants and the number of cats the yard admits.
    geometry_.foodSlotCount = 6;
    geometry_.maxCats = 3 + (keys::get(keys::isGradeB) ? 1 : 0) + (keys::get(keys::isGradeA) ? 1 : 0);

    // 7. Cats and catnip from the records. Stamps later than now (the clock
    // went back) count from now. Koban of a departure, and prices of
    // purchases, left unpaid by a stop between the two stores are paid now.
    const bool stampsStored = keys::pullBackFutureStamps() && Util::pullBackFutureRecords();
    roster_.load();
    catnip_.load();
    const bool paymentSettled = Departures::settlePendingPayment();
    const bool chargesSettled = Wallet::instance().settleCharges();
    // A share asked for by a sales cat of an earlier run (the game closed
    // with its dialog open) no longer counts for anyone.
    if (keys::get(keys::salesCatMode)) {
        keys::set(keys::salesCatMode, false);
        keys::flush();
    }

    // 8. The yard node.
    auto* yard = engine::Sprite::create("bg01.png");
    if (!yard) yard = engine::Sprite::create();
    yard->setPosition(w / 2 + 160, h / 2 - geometry_.dy);
    addChild(yard, -100, kYardNode);

    // 9. Facilities; the extension admits one more cat.
    scenery_.setFacility();
    if (geometry_.extensionOwned) geometry_.maxCats += 1;

    // 10. HUD, menu bar, part-time job.
    hud_.build();
    menu_.build();
    jobNotice_.show();

    // 11. Bonuses.
    const bool newYear = gifts_.newYearBonusDue();
    if (newYear) gifts_.showNewYearBonus();
    const bool loginBonus = gifts_.loginBonusDue();
    if (loginBonus && !newYear) gifts_.showLoginBonus();

    // 12–13. Weather pictures (and the first rainy day's page).
    scenery_.addWeather();
    if (geometry_.weatherNo == 3 && !loginBonus && !keys::get(keys::isFirstRain) && keys::get(keys::step_no) > 24) {
        guide_.show(39);
        keys::set(keys::isFirstRain, true);
        keys::flush();
    }

    // 14. Bowls, items, the cats already staying, the storage drawer.
    objects_.loadBowls();
    objects_.loadItems();
    seatStayingCats();
    drawer_.build();
    guide_.resume();

    // 15. Touch and back-key listeners.
    listen();

    // What could not be settled stays noted for the next start.
    if (!paymentSettled) context_.showError(ErrorLayer::kPaymentDeferred);
    else if (!chargesSettled || !stampsStored) context_.showError(ErrorLayer::kStorageError);

    // 16. Timers.
    schedule([this](float dt) { catUpdate(dt); }, 0.5f, "catUpdate");
    arrivalUpdate(0);
    schedule([this](float dt) { arrivalUpdate(dt); }, 35.0f, "catComeUpdate");
    schedule([this](float dt) { objects_.update(dt); }, 0.1f, "objectUpdate");
    scheduleUpdate();
    return true;
}

void GameLayer::listen() {
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* touch = engine::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
        onTouchBegan(t, e);
        return true;  // the yard claims every touch
    };
    touch->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    touch->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode code, engine::Event*) {
        if (code == engine::KeyCode::Back) menu_.back();
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
}

// ---- per-frame update

void GameLayer::update(float) {
    perCatLoop();
    runFlagBus();
    tvCat_.update();
}

void GameLayer::perCatLoop() {
    for (int t = 1; t <= roster_.slots(); ++t) {
        Cat* cat = catByTag(t);
        if (!cat) continue;
        if (!cat->isVisible()) cat->setVisible(true);
        if (!cat->lifted && !cat->leaving) {
            life_.keepApart(t);
            play_.searchItems(t);
            life_.searchFoods(t);
            const engine::Vec2 p = geometry_.onFloor(cat->getPosition());
            if (p != cat->getPosition()) cat->setPosition(p);
        }
        life_.strokeFrame(t);
        life_.scaleAdjust(t);
        life_.followBubble(t);
    }
}

void GameLayer::runFlagBus() {
    lastFlags_.clear();
    auto raised = [&](keys::BoolKey key) {
        if (!keys::get(key)) return false;
        lastFlags_.emplace_back(key.name);
        return true;
    };
    auto clear = [&](keys::BoolKey key) {
        keys::set(key, false);
        keys::flush();
    };

    if (raised(keys::isNewFood)) {
        objects_.placeNewBowl();  // clears the flag
        hud_.refreshCoins();
    }
    if (raised(keys::isNewItem)) {
        objects_.placeNewItem();  // clears the flag
        hud_.refreshCoins();
        if (!keys::get(keys::isFirstItem)) {
            keys::set(keys::isFirstItem, true);
            keys::flush();
            guide_.show(10);
            removeChildByTag(kItemShop);
        }
    }
    if (raised(keys::isFacilityUpdate)) {
        scenery_.setFacility();  // clears the flag
        hud_.refreshCoins();
    }
    if (raised(keys::isCoinUpdate)) {
        hud_.refreshCoins();
        clear(keys::isCoinUpdate);
    }
    if (raised(keys::isJobUpdate)) {
        jobNotice_.show();
        clear(keys::isJobUpdate);
    }
    if (raised(keys::isJobEnd)) {
        jobNotice_.hide();
        hud_.refreshCoins();
        clear(keys::isJobEnd);
    }
    if (raised(keys::isCatShareUpdate)) {
        if (keys::get(keys::isShareSuccess) && salesCat_.inYard()) {
            salesCat_.markRewardDue();
            scheduleOnce([this](float) { salesCat_.giveUp(); }, 0.1f, "salesCatCryingBye2");
        }
        keys::set(keys::salesCatMode, false);
        keys::set(keys::isShareSuccess, false);
        keys::set(keys::isCatShareUpdate, false);
        keys::flush();
    }
    if (raised(keys::isNewYearUpdate)) {
        hud_.refreshCoins();
        if (gifts_.loginBonusDue()) gifts_.showLoginBonus();
        clear(keys::isNewYearUpdate);
    }
    if (raised(keys::isNewTutorial)) {
        const int n = keys::get(keys::step_no);
        if (n == 13 && guide_.showAfterLesson()) {
        } else if (n == 4 || n == 5 || n == 7 || n == 9 || n == 13 || n == 20 || n == 24) guide_.arrow(n);
        else if (n == 21 || n == 25) guide_.show(n);
        else if (n != 12) guide_.show(n + 1);
        clear(keys::isNewTutorial);
        guide_.setLessonPending(false);
    }
}

// ---- cat tick, arrival timer, object update

void GameLayer::arrivalUpdate(float) {
    // The clock may go back while the yard is open. A failure here is tried
    // again on the next tick (the yard told the player at its creation).
    if (keys::pullBackFutureStamps() && Util::pullBackFutureRecords()) roster_.reloadStamps();
    if (arrivals_.permission() && !arrivals_.atDoor()) arrivals_.call();
    if (tvCat_.mayCome() && !arrivals_.atDoor() && !tvCat_.atDoor()) tvCat_.appearAtWindow();
    if (salesCat_.mayCome() && !arrivals_.atDoor() && !tvCat_.atDoor() && !salesCat_.atDoor() &&
        !salesCat_.leavingAtDoor())
        salesCat_.appearAtWindow();
    for (int i = 0; i < roster_.slots(); ++i) {
        const int tag = i + 1;
        Cat* cat = catByTag(tag);
        if (!cat || cat->leaving || cat->occupied || cat->running) continue;
        if (departures_.stayOver(tag)) {
            cat->leaving = true;
            departures_.goToDoor(tag);
        }
    }
    Util::stampLastLogin();
}

void GameLayer::seatStayingCats() {
    auto* yard = yardNode();
    if (!yard) return;
    for (int i = 0; i < roster_.slots(); ++i) {
        const int tag = i + 1;
        const int kind = roster_.slot(tag)->kind;
        Cat* cat = Cat::create(kind);
        if (!cat) continue;  // no pictures for this kind: the slot stays empty on screen
        cat->setPosition(life_.randomSpot());
        cat->setTag(tag);
        cat->changeAnimation(0, tag, kind);
        yard->addChild(cat, 1, tag);
        cat->setVisible(false);
        life_.scaleAdjust(tag);
        life_.zOrderAdjust(tag);
        cat->startBreathing(30, 0);
        if (departures_.stayOver(tag)) {
            cat->leaving = true;
            departures_.waitAtDoor(tag);
        } else {
            life_.statusChange(tag, 6);
        }
    }
}

void GameLayer::catUpdate(float) {
    for (int i = 0; i < roster_.slots(); ++i)
        if (catByTag(i + 1)) life_.zOrderAdjust(i + 1);
    if (auto* yard = yardNode()) {
        for (int k = 0; k < objects_.itemCount(); ++k) {
            auto* item = yard->getChildByTag(itemTag(k));
            if (item && item->isVisible()) objects_.scaleZorderAdjust(itemTag(k));
        }
    }
    life_.maybeStartRest();
    for (int i = 0; i < roster_.slots(); ++i) {
        Cat* cat = catByTag(i + 1);
        if (!cat) continue;
        if (!(cat->asleep || cat->resting || cat->running || cat->lifted || cat->stroked || cat->playing ||
              cat->eating || cat->perched || cat->pausing || cat->leaving || cat->withFavourite))
            cat->wanderStep();
    }
    life_.maybeWake();
}
