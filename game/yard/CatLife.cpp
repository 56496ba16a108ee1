/*
 * Drives what the cats in the yard do from moment to moment: resting, waking, running off, eating,
 * being stroked or lifted, and the bubbles and popup that go with it. statusChange pairs a flag on
 * the cat with its animation, and the flags then decide which rule may act next. Longer episodes
 * are timed sequences on the yard layer; their callbacks find the cat again by slot tag and hold a
 * reference where they must clear a flag later. Touch handlers record the gesture in flags, and
 * strokeFrame turns those into a completed or timed-out stroke.
 */
#include "yard/CatLife.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "boot/ErrorLayer.h"
#include "data/Keys.h"
#include "engine/Action.h"
#include "rules/CatRules.h"
#include "rules/Perspective.h"
#include "screens/StatusLayer.h"
#include "ui/Ui.h"
#include "yard/Cat.h"
#include "yard/CatRoster.h"
#include "yard/Food.h"
#include "yard/Guide.h"
#include "yard/YardObjects.h"

namespace {

// Whether the space-separated list holds the number (whole-number match).
bool listHolds(const std::string& list, int number) {
    // Comparing numbers keeps 1 from matching 12. Empty entries are skipped because atoi turns
    // them into 0, which would match a search for 0.
    for (const std::string& entry : Util::split(list, ' '))
        if (!entry.empty() && std::atoi(entry.c_str()) == number) return true;
    return false;
}

} // namespace


// Cats whose scale or depth a breathing or pose animation owns.
bool poseOwnsScale(const Cat* c) {
    return c->asleep || c->resting || c->stroked || c->pausing || c->playing || c->treading;
}


int CatLife::kindOf(int tag) const {
    const CatRecord* c = yard_.roster().slot(tag);
    return c ? c->kind : 0;
}

void CatLife::statusChange(int tag, int code) {
    Cat* cat = yard_.cat(tag);
    if (!cat) return;
    int k = kindOf(tag);
    if (k == 0) k = cat->kind();
    auto walk = [&](int c) { cat->changeAnimation(c, tag, k); };
    // An odd code given to walk starts a named animation, an even one stops the current animation
    // and goes back to walking. Codes 7 and 15 show the same pose but set different flags, so an
    // episode has to be closed with the code that clears its own flag.
    switch (code) {
    case 1:
        cat->asleep = false;
        walk(4);
        // Waking this way passes straight into gentle breathing, whereas code 3 stops the deep
        // breathing and leaves the cat at its base scale.
        cat->startBreathing(30, 31);
        hideSpeechBubble(tag);
        break;
    case 2: cat->resting = false; walk(2); break;
    case 3:
        cat->asleep = false;
        walk(4);
        cat->startBreathing(0, 31);
        hideSpeechBubble(tag);
        break;
    case 4: cat->resting = false; walk(2); break;
    case 5:
        if (cat->running) cat->running = false;
        walk(18);
        break;
    case 6:
        cat->asleep = true;
        walk(3);
        cat->startBreathing(31, 30);
        showSpeechBubble(tag, 1);
        break;
    case 7: cat->stroked = true; walk(7); break;
    case 8: cat->stroked = false; walk(8); break;
    case 9: cat->playing = true; walk(9); break;
    case 10: cat->playing = false; walk(10); break;
    case 11: cat->eating = true; walk(5); break;
    case 12: cat->eating = false; walk(6); break;
    case 13: cat->playing = true; walk(19); break;
    case 14: cat->playing = false; walk(20); break;
    case 15: cat->playing = true; walk(7); break;
    case 16: cat->playing = false; walk(8); break;
    case 17: cat->perched = true; walk(1); break;
    case 18: cat->perched = false; walk(2); break;
    case 19: cat->playing = true; walk(11); break;
    case 20: cat->playing = false; walk(12); break;
    case 21: cat->pausing = true; walk(1); break;
    case 22: cat->pausing = false; walk(2); break;
    case 23:
        // Same sleeping pose, breathing and bubble as code 6, held under the pausing flag instead.
        // It needs code 24 to end: 22 clears the flag but leaves the deep breathing and the bubble
        // in place.
        cat->pausing = true;
        walk(3);
        cat->startBreathing(31, 30);
        showSpeechBubble(tag, 1);
        break;
    case 24:
        cat->pausing = false;
        walk(4);
        cat->startBreathing(0, 31);
        hideSpeechBubble(tag);
        break;
    case 25: walk(13); break;
    case 26: walk(14); break;
    default: cat->startBreathing(0, 30); break;  // back to the base scale
    }
}

void CatLife::maybeStartRest() {
    for (int i = 0; i < yard_.roster().slots(); ++i) {
        const int tag = i + 1;
        Cat* cat = yard_.cat(tag);
        if (!cat) continue;
        // The pass ends at the first engaged cat: at most one cat of those
        // before it changes per tick.
        if (cat->isEngaged()) return;
        // Values 1 to 3 start sleep, 4 to 10 a rest and 11 to 20 a run; the others, 0 included,
        // leave the cat as it is.
        const int n = Util::randomBelow(50);
        const int k = kindOf(tag) ? kindOf(tag) : cat->kind();
        if (n >= 1 && n <= 3) {
            statusChange(tag, 6);
        } else if (n >= 4 && n <= 10) {
            cat->resting = true;
            cat->changeAnimation(1, tag, k);
            cat->startBreathing(30, 30);
        } else if (n >= 11 && n <= 20) {
            cat->running = true;
            cat->changeAnimation(17, tag, k);
            runaway(tag);
        }
    }
}

void CatLife::maybeWake() {
    for (int i = 0; i < yard_.roster().slots(); ++i) {
        const int tag = i + 1;
        Cat* cat = yard_.cat(tag);
        if (!cat) continue;
        // m runs from 0 to 99. A resting cat gets up on 1 to 4, about four calls in a hundred, and
        // a sleeping one wakes on 0, about one in a hundred.
        const int m = static_cast<int>(static_cast<double>(lrand48()) / 2147483648.0 * 100);
        if (m >= 1 && m <= 4 && cat->resting) statusChange(tag, 2);
        if (m == 0 && cat->asleep) statusChange(tag, 1);
    }
}

engine::Vec2 CatLife::randomSpot() const {
    // With draws of 0 to 8 this is a grid of 30-point steps, x from 30 to 270 and y from 120 to
    // 360; draws of 4 and 2 give (150, 180). An owned extension moves some of the spots 300 to the
    // right.
    const int x = 30 + 30 * Util::randomBelow(9);
    const int y = 120 + 30 * Util::randomBelow(9);
    const int extra = yard_.geometry().extensionOwned && Util::randomBelow(2) == 1 ? 300 : 0;
    return {static_cast<float>(x + extra), static_cast<float>(y)};
}

void CatLife::runaway(int tag) {
    Cat* cat = yard_.cat(tag);
    if (!cat) return;
    const engine::Vec2 to = randomSpot();
    cat->setFlippedX(to.x > cat->getPositionX());
    cat->runAction(engine::MoveTo::create(2, to));
    // The delay equals the length of the move, so the running flag clears as the cat arrives. It
    // runs on the layer and looks the cat up by tag, so nothing happens if the slot has no cat by
    // then.
    yard_.layer().runAction(engine::Sequence::create(engine::DelayTime::create(2),
                                       engine::CallFunc::create([this, tag] { statusChange(tag, 5); })));
}

void CatLife::scaleAdjust(int tag) {
    Cat* cat = yard_.cat(tag);
    if (!cat) return;
    const rules::Perspective p = rules::catPerspective(cat->getPositionY());
    // Base scale and depth are refreshed even while a pose owns the scale, so bubbles and steps
    // sized from them follow the cat's position. The visible scale is held back then, since
    // setting it would fight the breathing action.
    cat->baseScale = p.scale;
    cat->depth = p.depth;
    if (!poseOwnsScale(cat)) cat->setScale(p.scale);
}

void CatLife::zOrderAdjust(int tag) {
    Cat* cat = yard_.cat(tag);
    if (!cat || poseOwnsScale(cat)) return;
    // Uses the depth scaleAdjust stored, so that has to run first after a move. Reordering is
    // skipped when nothing changed.
    if (auto* yard = yard_.yardNode(); yard && cat->getLocalZOrder() != cat->depth) yard->reorderChild(cat, cat->depth);
}

void CatLife::keepApart(int tag) {
    Cat* cat = yard_.cat(tag);
    if (!cat) return;
    const engine::Rect bb = cat->getBoundingBox();
    const int bw = static_cast<int>(bb.size.width * cat->baseScale);
    const int bh = static_cast<int>(bb.size.height * cat->baseScale);
    const bool rides = cat->riddenItem != 0;
    // Both boxes are built from this cat's size, also the one around the other cat. With bw = 100
    // a cat on foot is tested as 60 points wide around its position, a riding one as 20.
    const float r = rides ? 0.1f : 0.3f, m = rides ? 0.2f : 0.6f;
    auto box = [&](engine::Vec2 at) { return engine::Rect(at.x - r * bw, at.y - r * bh, m * bw, m * bh); };
    const engine::Rect mine = box(cat->getPosition());
    for (int i = 0; i < yard_.roster().slots(); ++i) {
        const int other = i + 1;
        if (other == tag) continue;
        Cat* o = yard_.cat(other);
        if (!o || !mine.intersectsRect(box(o->getPosition()))) continue;
        if (o->playing || o->perched || o->pausing || o->eating) continue;
        // The other cat is the one that moves, by 5% of this cat's width per call, so a deep
        // overlap is undone over several calls. A rider also shifts it vertically, up when it goes
        // left and down when it goes right.
        const float v = rides ? 5 * o->baseScale : 0;
        // This cat not right of the other (exactly on top included): push it right.
        if (cat->getPositionX() > o->getPositionX())
            o->setPosition(o->getPositionX() - 0.05f * bw, o->getPositionY() + v);
        else
            o->setPosition(o->getPositionX() + 0.05f * bw, o->getPositionY() - v);
    }
}

void CatLife::endActivityForEpisode(int tag, Cat* cat) {
    // One code is chosen in this order even if several flags are set. With none set, 0 reaches the
    // default case, which stops gentle breathing and restores the base scale.
    const int c = cat->asleep ? 3 : cat->resting ? 4 : cat->running ? 5 : cat->stroked ? 8 : 0;
    statusChange(tag, c);
}

// ---- finding a bowl

void CatLife::searchFoods(int tag) {
    Cat* cat = yard_.cat(tag);
    if (!cat) return;
    if (cat->playing || cat->running || cat->stroked || cat->pausing || cat->asleep || cat->occupied ||
        cat->withFavourite)
        return;
    const engine::Size cs = cat->getContentSize() * cat->baseScale;
    const engine::Vec2 c = cat->getPosition();
    const engine::Rect reach(c.x - cs.width / 2, c.y - cs.height / 2, cs.width, cs.height);
    bool hungerKnown = false;
    double hunger = 1;
    Util::Row about;
    for (int k = 0; k < objects_.bowlSlotCount(); ++k) {
        Food* bowl = objects_.bowlAt(k);
        if (!bowl || !bowl->ready || bowl->eater != 0 || cat->eating || cat->running) continue;
        if (!bowl->getBoundingBox().intersectsRect(reach)) continue;
        if (!hungerKnown) {  // read the records only when a bowl is in reach
            const CatRecord* record = yard_.roster().at(tag);
            if (!record) return;
            about = Util::catalogueKind(record->kind);
            hunger = rules::hungerValueOf(record->lastEat, std::atoi(about[7].c_str()));
            hungerKnown = true;
        }
        // A value of 0.7 or more means no meal. It is worked out once per call, so the remaining
        // bowls are passed over too.
        if (hunger >= 0.7) continue;
        if (about[6].empty() || listHolds(about[6], bowl->type)) {
            // The bowl must carry the cat's tag before eatStart, which finds it by that tag.
            // eatStart sets the cat's eating flag, so the check at the top of the loop skips the
            // other bowls.
            bowl->eater = tag;
            bowl->eating = true;
            eatStart(tag);
        } else if (!cat->grumbling) {
            showSpeechBubble(tag, 2);
            // The flag keeps later calls from adding another bubble during the half second this
            // one is up.
            cat->grumbling = true;
            engine::RefPtr<Cat> keep(cat);
            yard_.layer().runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this, tag, keep] {
                                                   hideSpeechBubble(tag);
                                                   keep->grumbling = false;
                                               })));
        }
    }
}

// ---- the meal

void CatLife::eatStart(int tag) {
    Cat* cat = yard_.cat(tag);
    if (!cat) {
        for (int k = 0; k < objects_.bowlSlotCount(); ++k)
            if (Food* b = objects_.bowlAt(k); b && b->eater == tag) {
                b->eater = 0;
                b->eating = false;
            }
        return;
    }
    endActivityForEpisode(tag, cat);
    cat->eating = true;
    // Occupied outlasts eating: it is cleared 8.5 seconds after the start, once the pause and
    // bubble that follow the meal are over, and until then it blocks a new search and stroke
    // counting.
    cat->occupied = true;

    Food* bowl = nullptr;
    for (int k = 0; k < objects_.bowlSlotCount() && !bowl; ++k)
        if (Food* b = objects_.bowlAt(k); b && b->eater == tag) bowl = b;
    if (!bowl) {
        // No bowl names this cat: the episode ends here.
        statusChange(tag, 12);
        cat->eating = false;
        cat->occupied = false;
        return;
    }
    const CatRecord* record = yard_.roster().at(tag);
    // Copied now because the callbacks run seconds later, when the bowl may be gone or the slot
    // may hold another cat.
    const int no = bowl->no, type = bowl->type, catNo = record ? record->no : 0;
    const float s = cat->baseScale;
    const bool facingRight = bowl->getPositionX() > cat->getPositionX();
    cat->setFlippedX(facingRight);
    cat->changeAnimation(17, tag, cat->kind());
    // The eating pose holds the head low in front of the body (13.5 points
    // ahead of and below the picture's middle): the cat stands just behind
    // the bowl with its face over the food, not with the bowl on its back.
    const engine::Vec2 head(13.5f * s * (facingRight ? 1 : -1), -13.5f * s);
    const engine::Vec2 food(bowl->getPositionX(), bowl->getPositionY() + 9 * s);
    // For s = 1 and a bowl at (100, 200) to the cat's right, head is (13.5, -13.5) and food (100,
    // 209), so the cat aims for (86.5, 222.5) before onFloor is applied.
    cat->runAction(engine::MoveTo::create(1.0f, yard_.geometry().onFloor(food - head)));

    engine::RefPtr<Cat> keep(cat);
    yard_.layer().runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([this, tag, no, keep] {
        statusChange(tag, 5);
        statusChange(tag, 11);
        for (int k = 0; k < objects_.bowlSlotCount(); ++k)
            if (Food* b = objects_.bowlAt(k); b && b->no == no) {
                // In front of the cat, under its head.
                if (auto* yard = yard_.yardNode()) yard->reorderChild(b, keep->getLocalZOrder() + 1);
                break;
            }
        ui::playSound("eat.mp3");
    })));
    yard_.layer().runAction(engine::Sequence::create(engine::DelayTime::create(6.0f), engine::CallFunc::create([this, tag, no, type, catNo, keep] {
        statusChange(tag, 12);
        const Util::Row food = Util::catalogueFood(type);
        const int score = std::atoi(food[4].c_str()) + YardContext::draw(20);
        const rules::Outcome out = rules::mealOutcome(score);

        // The bowl is used up and the cat fed, in one write; when it cannot
        // be stored the bowl stays and the meal does not count.
        const CatRecord* eater = yard_.roster().at(tag);
        // The meal is credited if the slot still holds the cat that began it; otherwise just the
        // bowl is deleted. Either way a false result leaves the bowl standing.
        const bool fed = eater && eater->no == catNo ? yard_.roster().meal(tag, no, type, out.gain)
                                                     : Util::deleteBowl(no);
        if (fed) {
            objects_.bowlUsedUp(no);
        } else {
            for (int k = 0; k < objects_.bowlSlotCount(); ++k)
                if (Food* b = objects_.bowlAt(k); b && b->no == no) {
                    b->eater = 0;
                    b->eating = false;
                }
        }
        if (!fed) yard_.showError(ErrorLayer::kStorageError);
        statusChange(tag, 21);
        const int bubble = out.bubble;
        yard_.layer().runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                           engine::CallFunc::create([this, tag, bubble] { showSpeechBubble(tag, bubble); })));
        yard_.layer().runAction(engine::Sequence::create(
            engine::DelayTime::create(1.5f), engine::CallFunc::create([this, tag] {
                statusChange(tag, 22);
                hideSpeechBubble(tag);
            }),
            engine::DelayTime::create(1.0f), engine::CallFunc::create([keep] { keep->occupied = false; })));
        if (!keys::get(keys::isFirstEat)) {
            keys::set(keys::isFirstEat, true);
            keys::flush();
            yard_.layer().runAction(engine::Sequence::create(engine::DelayTime::create(3.0f),
                                               engine::CallFunc::create([this] { yard_.guide().show(8); })));
        }
    })));
}

// ---- stroking

void CatLife::stroking(int tag) {
    Cat* cat = yard_.cat(tag);
    if (!cat || cat->occupied) return;
    cat->strokeCount += 1;
    if (cat->strokeCount > 20) {  // the 21st counted frame completes the stroke
        strokingEnd(tag);
        // Occupied shuts off the counting; otherwise each further rubbed frame, with the count
        // still above 20, would complete the stroke again. The sequence in strokingEnd clears both
        // about 2.9 seconds later.
        cat->occupied = true;
    }
}

void CatLife::strokingEnd(int tag) {
    Cat* cat = yard_.cat(tag);
    const CatRecord* record = yard_.roster().at(tag);
    if (!cat || !record) return;
    const int satisfaction = record->satisfaction;
    const Util::Row about = Util::catalogueKind(record->kind);
    const int L = std::atoi(about[9].c_str());
    const std::string& strokeDate = record->strokeDate;
    const double e = strokeDate.size() < 10 ? 3600 : Util::secondsSince(strokeDate);
    const int roll = L == -1 ? 0 : YardContext::draw(20);
    const rules::Outcome out = rules::strokeOutcome(L, e, satisfaction, roll);
    if (out.recorded && !yard_.roster().stroke(tag, out.gain))
        yard_.showError(ErrorLayer::kStorageError);
    cat->touched = false;

    engine::RefPtr<Cat> keep(cat);
    const int bubble = out.bubble;
    // Times from here: the stroke ends and the pause begins at 0.4 s, the bubble comes at 0.6, the
    // pause is over at 1.9, and the cat is free for the next stroke at 2.9.
    yard_.layer().runAction(engine::Sequence::create(engine::DelayTime::create(0.4f), engine::CallFunc::create([this, tag, bubble, keep] {
        statusChange(tag, 8);
        statusChange(tag, 21);
        yard_.layer().runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                           engine::CallFunc::create([this, tag, bubble] { showSpeechBubble(tag, bubble); })));
        yard_.layer().runAction(engine::Sequence::create(
            engine::DelayTime::create(1.5f), engine::CallFunc::create([this, tag] {
                statusChange(tag, 22);
                hideSpeechBubble(tag);
                if (!keys::get(keys::isFirstStrokeSuccess)) {
                    if (keys::get(keys::isFirstStroke)) yard_.guide().showLessonThen(15);
                    else yard_.guide().show(15);
                    keys::set(keys::isFirstStrokeSuccess, true);
                    keys::flush();
                }
            }),
            engine::DelayTime::create(1.0f), engine::CallFunc::create([keep] {
                keep->occupied = false;
                keep->strokeCount = 0;
            })));
    })));
}

// ---- speech bubbles

void CatLife::showSpeechBubble(int tag, int n) {
    Cat* cat = yard_.cat(tag);
    auto* yard = yard_.yardNode();
    if (!cat || !yard) return;
    char name[32];
    std::snprintf(name, sizeof name, "manzoku%02d.png", n);
    auto* bubble = ui::sprite(name);
    if (!bubble) return;
    int bubbleTag = kBubbleBase + tag;
    if (yard->getChildByTag(kBubbleBase + tag)) {
        bubbleTag = kSecondBubbleBase + tag;
        // A further bubble replaces the second one rather than piling up
        // nodes that no removal would reach.
        yard->removeChildByTag(bubbleTag);
        cat->secondBubble = true;
    }
    const float s = cat->baseScale;
    bubble->setScale(s);
    // The bubble sits on the side the cat faces, flipped being right. With height 60 and scale 0.5
    // it stands 20 points above the cat's position and 5 to the side.
    const float d = cat->isFlippedX() ? 10 * s : -10 * s;
    bubble->setPosition(cat->getPositionX() + d, cat->getPositionY() + cat->getContentSize().height * s / 2 + 10 * s);
    yard->addChild(bubble, 300, bubbleTag);
}

void CatLife::hideSpeechBubble(int tag) {
    Cat* cat = yard_.cat(tag);
    auto* yard = yard_.yardNode();
    if (!cat || !yard) return;
    // The second bubble goes first, so with two on show it takes two calls to clear the cat.
    if (cat->secondBubble) {
        cat->secondBubble = false;
        yard->removeChildByTag(kSecondBubbleBase + tag);
    } else {
        yard->removeChildByTag(kBubbleBase + tag);
    }
}

// ---- status popup

void CatLife::showStatusPopup(int no) {
    if (yard_.layer().getChildByTag(kStatusPopup)) return;
    auto* popup = StatusLayer::create();
    if (!popup) return;
    yard_.layer().addChild(popup, kStatusPopup, kStatusPopup);
    popup->showPopup(no);
    // Any touch closes it; so does the back key.
    popup->setBackAction([popup] { popup->closePopup(); });
}

void CatLife::endSleepOrRest(int tag, Cat* cat) {
    statusChange(tag, cat->asleep ? 3 : cat->resting ? 4 : 0);
}

void CatLife::tapCheck(int tag) {
    Cat* cat = yard_.cat(tag);
    // Runs 0.3 seconds after the press, from touchBegan. A rub or lift has cleared selected by
    // then and a held press is not yet released, so it takes a short tap to open the popup.
    if (!cat || !cat->selected || !yard_.gesture().released || cat->leaving || yard_.popupBusy()) return;
    if (const CatRecord* c = yard_.roster().slot(tag)) showStatusPopup(c->no);
}


void CatLife::strokePulse(Cat* cat) {
    const float base = cat->baseScale;
    cat->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, base * 1.15f),
                                            engine::ScaleTo::create(0.2f, base)));
    cat->pulsing = true;
    engine::RefPtr<Cat> keep(cat);
    yard_.later(0.4f, [keep] { keep->pulsing = false; });
}


// ---- each frame of a stroke

void CatLife::strokeFrame(int t) {
    Cat* cat = yard_.cat(t);
    if (!cat || !cat->stroked) return;
    if (cat->strokeMotion) {
        // strokeMotion stays set until the next move or the release, so a single far enough move
        // can count on several frames.
        stroking(t);
        if (!cat->pulsing) strokePulse(cat);
    }
    // Counted per frame: 3.0 lasts 300 frames whatever the frame rate.
    if (cat->strokeTimer > 0 && !yard_.guide().lessonPending()) cat->strokeTimer -= 0.01f;
    if (cat->strokeTimer <= 0) {
        statusChange(t, 8);
        cat->touched = false;  // the press that rubbed ends with its stroke, as after a completed one
        if (keys::get(keys::isFirstStroke) && !keys::get(keys::isFirstStrokeSuccess)) {
            yard_.guide().showLessonThen(14);
            // Cleared so that the next stroke counts as the first again and the lesson can be
            // repeated; the success flag is what ends it.
            keys::set(keys::isFirstStroke, false);
            keys::flush();
            yard_.guide().setLessonPending(true);
        }
    }
}

void CatLife::followBubble(int t) {
    Cat* cat = yard_.cat(t);
    auto* yard = yard_.yardNode();
    if (!cat || !yard) return;
    if (auto* bubble = yard->getChildByTag(kBubbleBase + t)) {
        const float s = cat->baseScale;
        const float d = cat->isFlippedX() ? 10 * s : -10 * s;
        bubble->setPosition(cat->getPositionX() + d, cat->getPositionY() + cat->getContentSize().height * s / 2 + 10 * s);
    }
}

// ---- touches

bool CatLife::touchBegan(engine::Vec2 p) {
    YardGesture& g = yard_.gesture();
    for (int tag = 1; tag <= yard_.roster().slots(); ++tag) {
        Cat* cat = yard_.cat(tag);
        if (!cat || !yard_.hitRect(cat).containsPoint(p)) continue;
        g.objectTouched = true;
        cat->touched = true;
        cat->selected = true;
        // A cat in one of these states cannot be rubbed or lifted, but it stays selected, so a tap
        // can still open its status popup.
        if (cat->playing || cat->pausing || cat->perched || cat->treading || cat->eating) cat->touched = false;
        if (g.startX == 0 && g.startY == 0) {
            g.startX = p.x;
            g.startY = p.y;
        }
        g.lastStrokeX = p.x;
        g.lastStrokeY = p.y;
        yard_.later(0.3f, [this, tag] { tapCheck(tag); });
        return true;
    }
    return false;
}

bool CatLife::touchMoved(engine::Vec2 p, engine::Vec2 q) {
    YardGesture& g = yard_.gesture();
    for (int t = 1; t <= yard_.roster().slots(); ++t) {
        Cat* cat = yard_.cat(t);
        if (!cat) continue;
        const int k = kindOf(t) ? kindOf(t) : cat->kind();
        if (cat->touched) {
            // A move counts as rubbing when p is over the cat and more than 20 points, across or
            // up and down, from the last counted point, which it then replaces. Jitter in place
            // does not count.
            cat->strokeMotion = false;
            if (yard_.hitRect(cat).containsPoint(p) &&
                (std::fabs(p.x - g.lastStrokeX) > 20 || std::fabs(p.y - g.lastStrokeY) > 20)) {
                cat->strokeMotion = true;
                g.lastStrokeX = p.x;
                g.lastStrokeY = p.y;
            }
            const float ax = std::fabs(g.startX - p.x), ay = std::fabs(g.startY - p.y);
            // Once a stroke is on, sideways gets 20 points of leeway: with ax = 10 and ay = 25 a
            // stroked cat is still rubbed (30 > 25), while another is lifted if the drag goes up.
            const float e = cat->stroked ? 20 : 0;
            if (ax + e > ay) {
                // A sideways rub.
                if (ax < 3) return false;
                if (cat->running || cat->leaving) {
                    cat->selected = false;
                    return false;
                }
                if (cat->withFavourite) return false;
                endSleepOrRest(t, cat);
                // Further moves of a stroke already under way stop here, so position and timer are
                // set once, at its start: the 3.0 is not topped up by rubbing.
                if (cat->stroked) return false;
                const bool fromRight = g.startX > p.x;
                cat->setFlippedX(!fromRight);
                cat->setPosition(q.x + (fromRight ? -25.0f : 25.0f), q.y);
                statusChange(t, 7);
                cat->strokeTimer = 3.0f;
                // The press stays on the cat: its further moves rub (a mouse
                // is rarely lifted between rubs). No status popup after it.
                cat->selected = false;
                g.rubbingCat = t;
                // The first lesson stroke: its page comes when it ends.
                if (!keys::get(keys::isFirstStroke) && keys::get(keys::step_no) > 11) {
                    keys::set(keys::isFirstStroke, true);
                    keys::flush();
                }
            } else if (g.startY < p.y && g.rubbingCat != t) {
                // An upward drag lifts the cat.
                if (ay < 5) return false;
                // Lifted takes over from touched: later moves skip the rub test and go straight to
                // the block below, which also places the cat on this same move.
                cat->lifted = true;
                cat->touched = false;
                cat->stroked = false;
            }
        }
        if (cat->lifted) {
            cat->selected = false;
            endSleepOrRest(t, cat);
            cat->setPosition(cat->isFlippedX() ? q.x + 25 : q.x - 25, q.y - 22);
            cat->changeAnimation(15, t, k);
        }
    }
    return true;
}

void CatLife::touchEnded() {
    // selected is left alone on release, because tapCheck may still be waiting to read it.
    for (int t = 1; t <= yard_.roster().slots(); ++t) {
        Cat* cat = yard_.cat(t);
        if (!cat) continue;
        const int k = kindOf(t) ? kindOf(t) : cat->kind();
        cat->strokeMotion = false;
        cat->strokeCount = 0;
        if (cat->lifted) {
            cat->changeAnimation(16, t, k);
            // A cat lifted in the middle of a run gets its run animation back, since code 16 has
            // just put it on walking; the delayed code 5 from runaway ends the run.
            if (cat->running) cat->changeAnimation(17, t, k);
            cat->lifted = false;
            cat->setScale(cat->baseScale);
        }
        cat->touched = false;
    }
}
