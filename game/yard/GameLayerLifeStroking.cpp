// Stroking a cat, the speech bubbles over cats, and opening the status popup.
#include <cstdio>
#include <cstdlib>

#include "Cats.h"
#include "GameLayer.h"
#include "Keys.h"
#include "MyErrorLayer.h"
#include "StatusLayer.h"
#include "Ui.h"
#include "engine/Action.h"

// ---- stroking

void GameLayer::catStroking(int tag) {
    Cats* cat = catByTag(tag);
    // The flag stays set from the completed stroke until the sequence in catStrokingEnd ends, so
    // frames in between are not counted.
    if (!cat || cat->occupied) return;
    cat->strokeCount += 1;
    if (cat->strokeCount > 20) {  // the 21st counted frame completes the stroke
        catStrokingEnd(tag);
        cat->occupied = true;
    }
}

void GameLayer::catStrokingEnd(int tag) {
    Cats* cat = catByTag(tag);
    const CatRecord* record = roster_.at(tag);
    if (!cat || !record) return;
    // Everything the rule needs is read before roster_.stroke runs, so the outcome rests on the
    // state before this stroke.
    const int satisfaction = record->satisfaction;
    const Util::Row about = Util::getAbout(record->kind);
    const int L = std::atoi(about[9].c_str());
    const std::string& strokeDate = record->strokeDate;
    // A date shorter than 10 characters is not parsed; the elapsed value is then taken as 3600.
    const double e = strokeDate.size() < 10 ? 3600 : Util::pastTimeCheck(strokeDate);
    // A -1 in the kind's row skips the draw and passes a roll of 0.
    const int roll = L == -1 ? 0 : lifeDraw(20);
    const Outcome out = rules::strokeOutcome(L, e, satisfaction, roll);
    // An outcome that is not recorded writes nothing, and a failed write shows the error but still
    // lets the reaction play.
    if (out.recorded && !roster_.stroke(tag, out.gain))
        MyErrorLayer::show(this, MyErrorLayer::kStorageError, 0, MyErrorLayer::kReplyZ, kError);
    cat->touched = false;

    engine::RefPtr<Cats> keep(cat);
    const int bubble = out.bubble;
    // Counted from the end of the stroke, the bubble appears after 0.4 + 0.2 = 0.6 s, goes after
    // 1.9 s, and the cat is released after 2.9 s. The captured keep holds the cat in memory until
    // then, even if it has left the yard.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.4f), engine::CallFunc::create([this, tag, bubble, keep] {
        catStatusChange(tag, 8);
        catStatusChange(tag, 21);
        runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                           engine::CallFunc::create([this, tag, bubble] { setFukidashi(tag, bubble); })));
        runAction(engine::Sequence::create(
            engine::DelayTime::create(1.5f), engine::CallFunc::create([this, tag] {
                catStatusChange(tag, 22);
                delFukidashi(tag);
                if (!keys::get(keys::isFirstMofu2Success)) {
                    setTutorial(15);
                    keys::set(keys::isFirstMofu2Success, true);
                    keys::flush();
                }
            }),
            engine::DelayTime::create(1.0f), engine::CallFunc::create([keep] {
                keep->occupied = false;
                // Without this reset the count would still be above 20, and the next frame would
                // complete another stroke.
                keep->strokeCount = 0;
            })));
    })));
}

// ---- speech bubbles

void GameLayer::setFukidashi(int tag, int n) {
    Cats* cat = catByTag(tag);
    auto* yard = yardNode();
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
    // The offsets shrink with the cat: at scale 0.5 and height 80, an unflipped cat gets its
    // bubble 5 to the left and 20 + 5 = 25 up.
    const float d = cat->isFlippedX() ? 10 * s : -10 * s;
    bubble->setPosition(cat->getPositionX() + d, cat->getPositionY() + cat->getContentSize().height * s / 2 + 10 * s);
    yard->addChild(bubble, 300, bubbleTag);
}

void GameLayer::delFukidashi(int tag) {
    Cats* cat = catByTag(tag);
    auto* yard = yardNode();
    if (!cat || !yard) return;
    // The second bubble goes first, so a cat showing two needs two calls to lose both.
    if (cat->secondBubble) {
        cat->secondBubble = false;
        yard->removeChildByTag(kSecondBubbleBase + tag);
    } else {
        yard->removeChildByTag(kBubbleBase + tag);
    }
}

// ---- status popup

void GameLayer::setStatusPop(int no) {
    // A request made while a popup is open is dropped, even if it asks for a different no.
    if (getChildByTag(kStatusPopup)) return;
    auto* popup = StatusLayer::create();
    if (!popup) return;
    addChild(popup, kStatusPopup, kStatusPopup);
    popup->viewPopup(no);
}

void GameLayer::delStatusPop() {
    removeChildByTag(3050);
    removeChildByTag(3060);
}
