// Hungry cats find bowls and eat: the hunger value, the search, the meal.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Cats.h"
#include "Food.h"
#include "GameLayer.h"
#include "Keys.h"
#include "MyErrorLayer.h"
#include "Ui.h"
#include "engine/Action.h"

namespace {

// A function-local static, so one source is shared by every GameLayer and stays empty until
// setLifeDrawSource fills it.
std::function<int(double)>& drawSource() {
    static std::function<int(double)> source;
    return source;
}

// Whether the space-separated list holds the number (whole-number match).
bool listHolds(const std::string& list, int number) {
    // Whole entries are compared, so "1 12" does not hold 2. Empty entries are skipped because
    // atoi would turn them into 0.
    for (const std::string& entry : Util::split(list, ' '))
        if (!entry.empty() && std::atoi(entry.c_str()) == number) return true;
    return false;
}

} // namespace

// A source that has been set replaces the random draw completely, which makes results repeatable.
int GameLayer::lifeDraw(double n) {
    if (drawSource()) return drawSource()(n);
    return Util::retRandumNum(n);
}

// Passing an empty function brings the random draw back.
void GameLayer::setLifeDrawSource(std::function<int(double)> source) { drawSource() = std::move(source); }

// Ends the first state that applies, with sleep checked first. Without one, code 0 returns the cat
// to its base scale. Playing and pausing are not handled because catSearchFoods turns such cats
// away beforehand.
void GameLayer::endActivityForEpisode(int tag, Cats* cat) {
    const int c = cat->asleep ? 3 : cat->resting ? 4 : cat->running ? 5 : cat->stroked ? 8 : 0;
    catStatusChange(tag, c);
}

// ---- hunger

double GameLayer::eatWantIndex(int tag) {
    // The 1.0 returned without a record lies above the 0.7 limit in catSearchFoods, where lower
    // values mean a hungrier cat.
    const CatRecord* cat = roster_.at(tag);
    if (!cat) return 1.0;  // no record: treat as not hungry
    const Util::Row about = Util::getAbout(cat->kind);
    return rules::hungerValueOf(cat->lastEat, std::atoi(about[7].c_str()));
}

// ---- finding a bowl

void GameLayer::catSearchFoods(int tag) {
    Cats* cat = catByTag(tag);
    if (!cat) return;
    if (cat->playing || cat->running || cat->stroked || cat->pausing || cat->asleep || cat->occupied ||
        cat->withFavourite)
        return;
    // Sized by baseScale and not the drawn scale, so a running scale animation does not change how
    // far the cat reaches.
    const engine::Size cs = cat->getContentSize() * cat->baseScale;
    const engine::Vec2 c = cat->getPosition();
    const engine::Rect reach(c.x - cs.width / 2, c.y - cs.height / 2, cs.width, cs.height);
    bool hungerKnown = false;
    double hunger = 1;
    Util::Row about;
    for (int k = 0; k < foodSlotCount; ++k) {
        Food* bowl = objects_.bowlAt(k);
        // An eater of 0 marks a free bowl. The cat's eating flag is tested for each bowl because
        // catEatStart sets it inside this loop, which keeps one cat from claiming two.
        if (!bowl || !bowl->ready || bowl->eater != 0 || cat->eating || cat->running) continue;
        if (!bowl->getBoundingBox().intersectsRect(reach)) continue;
        if (!hungerKnown) {  // read the records only when a bowl is in reach
            const CatRecord* record = roster_.at(tag);
            if (!record) return;
            about = Util::getAbout(record->kind);
            hunger = rules::hungerValueOf(record->lastEat, std::atoi(about[7].c_str()));
            hungerKnown = true;
        }
        if (hunger >= 0.7) continue;
        // An empty list in column 6 means the cat eats every type.
        if (about[6].empty() || listHolds(about[6], bowl->type)) {
            // The claim must come before catEatStart, which finds the bowl by looking for this tag
            // as its eater.
            bowl->eater = tag;
            bowl->eating = true;
            catEatStart(tag);
        } else if (!cat->grumbling) {
            setFukidashi(tag, 2);
            // Stops the bubble from being started again during its half second. The kept reference
            // lets the flag be cleared even if the cat has left the yard.
            cat->grumbling = true;
            engine::RefPtr<Cats> keep(cat);
            runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this, tag, keep] {
                                                   delFukidashi(tag);
                                                   keep->grumbling = false;
                                               })));
        }
    }
}

// ---- the meal

void GameLayer::catEatStart(int tag) {
    Cats* cat = catByTag(tag);
    if (!cat) {
        // The cat is gone, so its claim is released; otherwise the bowl would stay taken with
        // nobody eating from it.
        for (int k = 0; k < foodSlotCount; ++k)
            if (Food* b = objects_.bowlAt(k); b && b->eater == tag) {
                b->eater = 0;
                b->eating = false;
            }
        return;
    }
    endActivityForEpisode(tag, cat);
    cat->eating = true;
    // Eating ends after 6 seconds, but occupied stays set for another 2.5, until the reaction is
    // over, so the cat does not look for food for 8.5 seconds in all.
    cat->occupied = true;

    Food* bowl = nullptr;
    for (int k = 0; k < foodSlotCount && !bowl; ++k)
        if (Food* b = objects_.bowlAt(k); b && b->eater == tag) bowl = b;
    if (!bowl) {
        // No bowl names this cat: the episode ends here.
        catStatusChange(tag, 12);
        cat->eating = false;
        cat->occupied = false;
        return;
    }
    const CatRecord* record = roster_.at(tag);
    // Copied now because the bowl or the cat may be gone when the delayed steps run; those look
    // the bowl up again by number.
    const int no = bowl->no, type = bowl->type, catNo = record ? record->no : 0;
    const float s = cat->baseScale;
    cat->setFlippedX(bowl->getPositionX() > cat->getPositionX());
    cat->changeCatImage(17, tag, cat->kind());
    // The cat stops slightly below the bowl, by 8 times its scale: 4 units at a scale of 0.5.
    cat->runAction(engine::MoveTo::create(1.0f, {bowl->getPositionX(), bowl->getPositionY() - 8 * s}));

    engine::RefPtr<Cats> keep(cat);
    // Fires as the one-second walk ends: code 5 stops the walking picture before code 11 starts
    // the eating one.
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([this, tag, no, keep] {
        catStatusChange(tag, 5);
        catStatusChange(tag, 11);
        for (int k = 0; k < foodSlotCount; ++k)
            if (Food* b = objects_.bowlAt(k); b && b->no == no) {
                // Places the bowl 5 behind the cat in drawing order, so the cat bends over it.
                if (auto* yard = yardNode()) yard->reorderChild(b, keep->getLocalZOrder() - 5);
                break;
            }
        ui::playSe("eat.mp3");
    })));
    // Counted from the start of the walk, so the eating itself lasts five seconds.
    runAction(engine::Sequence::create(engine::DelayTime::create(6.0f), engine::CallFunc::create([this, tag, no, type, catNo, keep] {
        catStatusChange(tag, 12);
        const Util::Row food = Util::getFoodAbout(type);
        // The food's own value in column 4 plus a draw: 30 and a draw of 12 give 42, from which
        // mealOutcome derives the gain and the bubble.
        const int score = std::atoi(food[4].c_str()) + lifeDraw(20);
        const Outcome out = rules::mealOutcome(score);

        // The bowl is used up and the cat fed, in one write; when it cannot
        // be stored the bowl stays and the meal does not count.
        const CatRecord* eater = roster_.at(tag);
        // The tag may belong to another cat by now, so the record number is compared. If it
        // differs, only the bowl is removed and nobody is credited with the meal.
        const bool fed = eater && eater->no == catNo ? roster_.meal(tag, no, type, out.gain)
                                                     : Util::deleFoodPosiData(no);
        if (fed) {
            objects_.bowlUsedUp(no);
        } else {
            // The bowl was not used up, so its claim is released and a cat can choose it again.
            for (int k = 0; k < foodSlotCount; ++k)
                if (Food* b = objects_.bowlAt(k); b && b->no == no) {
                    b->eater = 0;
                    b->eating = false;
                }
        }
        if (!fed) MyErrorLayer::show(this, MyErrorLayer::kStorageError, 0, MyErrorLayer::kReplyZ, kError);
        // Code 21 holds the cat in a pause while its bubble shows, from 0.2 to 1.5 seconds after
        // the meal; code 22 then ends the pause.
        catStatusChange(tag, 21);
        const int bubble = out.bubble;
        runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                           engine::CallFunc::create([this, tag, bubble] { setFukidashi(tag, bubble); })));
        runAction(engine::Sequence::create(
            engine::DelayTime::create(1.5f), engine::CallFunc::create([this, tag] {
                catStatusChange(tag, 22);
                delFukidashi(tag);
            }),
            engine::DelayTime::create(1.0f), engine::CallFunc::create([keep] { keep->occupied = false; })));
        // The key is stored before the three-second wait, so another meal ending in that time does
        // not start the tutorial step twice.
        if (!keys::get(keys::isFirstEat)) {
            keys::set(keys::isFirstEat, true);
            keys::flush();
            runAction(engine::Sequence::create(engine::DelayTime::create(3.0f),
                                               engine::CallFunc::create([this] { setTutorial(8); })));
        }
    })));
}
