// Cats coming to the yard.
#include "yard/Arrivals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "boot/ErrorLayer.h"
#include "data/Keys.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "rules/ArrivalRules.h"
#include "rules/Perspective.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"
#include "yard/Cat.h"
#include "yard/CatRoster.h"
#include "yard/CatnipShop.h"
#include "yard/Guide.h"

namespace {

// A column that is absent, empty or not a number reads as 0, so the code below cannot tell these
// from a stored 0.
int field(const Util::Row& row, std::size_t i) { return i < row.size() ? std::atoi(row[i].c_str()) : 0; }

// Kind 7 with frame 2 gives "cat007_02.png". Frame 1 serves as the silhouette, the seated cat and
// the card's portrait, and frame 2 as the jumping cat.
std::string catFrame(int kind, int frame) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "cat%03d_%02d.png", kind, frame);
    return buf;
}

// A kind can only be shown when all of its pictures exist.
bool kindHasFrames(int kind) {
    auto* frames = engine::Director::getInstance()->getSpriteFrameCache();
    for (int f = 1; f <= 14; ++f)
        if (!frames->getSpriteFrameByName(catFrame(kind, f))) return false;
    return true;
}

// A full date alone takes 10 characters, so an empty or shorter value counts as no arrival. comeIn
// stores the time once a record exists, and from then on this is false.
bool neverArrived() { return keys::get(keys::lastArrival).size() < 10; }

} // namespace

// ---- the permission and the kind

bool Arrivals::permission() const {
    // The random draw comes last, after the conditions that rule out a cat for certain. Nothing is
    // reserved here: the door counts as taken only once call sets atDoor_.
    if (static_cast<unsigned>(yard_.roster().occupied()) >= yard_.geometry().maxCats) return false;
    if (atDoor_ || inProgress_) return false;
    if (catnip_.inUse() < 0) return false;
    const std::string last = keys::get(keys::lastArrival);
    if (last.size() < 10) return true;
    if (Util::secondsSince(last) >= 1800) return true;
    return Util::randomBelow(29) > 9;
}

// Narrows the catalogue by catnip grade and experience, lets the arrival rules pick the matches,
// then draws one of them.
int Arrivals::chooseKind() const {
    const int grade = catnip_.grade();
    const bool experienced = Util::successfulDepartures(0) > 9;
    Util::Rows candidates = Util::catalogueKindsForCatnip(grade, experienced);
    // A kind without pictures cannot be shown: it is no candidate at all.
    std::erase_if(candidates, [](const Util::Row& c) { return !kindHasFrames(field(c, 0)); });
    // The draws are made here and handed over as plain numbers, together with the weather, the
    // month and the kinds already present.
    const int n = Util::randomBelow(29);
    const int weather = yard_.geometry().weatherNo;
    // The second draw is made only for grade 1 or 2 in weather 4; in other cases the rules receive
    // 0.
    const int snowDraw = (grade == 1 || grade == 2) && weather == 4 ? Util::randomBelow(5) : 0;
    const std::vector<int> present = yard_.roster().kindsInSlots();
    // The month sits at offsets 5–6 of "YYYY-MM-DD hh:mm:ss".
    const std::string now = Util::nowText();
    // The two digits "03" become 3, and a text too short to hold a month gives 0.
    const int month = now.size() >= 7 ? std::atoi(now.substr(5, 2).c_str()) : 0;

    std::vector<int> matches = rules::arrivalMatches(candidates, grade, n, snowDraw, weather, month, present);
    // Filtered again so that the final draw can only land on a kind with pictures, whatever the
    // rules return.
    std::erase_if(matches, [](int k) { return !kindHasFrames(k); });
    // The very first cat is always the same, whatever the draws found.
    if (neverArrived()) return kindHasFrames(1) ? 1 : 0;
    if (matches.empty()) return 0;  // nobody comes this time
    return matches[static_cast<std::size_t>(Util::randomBelow(static_cast<double>(matches.size())))];
}

// Puts a cat at the door without storing anything; the record is made in comeIn. Passing 0 asks
// chooseKind, and a second 0 leaves the state untouched.
bool Arrivals::call(int kind) {
    if (kind == 0) kind = chooseKind();
    if (kind == 0) return false;
    // This must be asked before comeIn stores the first arrival time. comeIn later passes the
    // arrow of the same guide step, 5.
    if (neverArrived()) yard_.guide().show(5);
    kind_ = kind;
    atDoor_ = true;

    auto* yard = yard_.yardNode();
    auto* wing = yard ? yard->getChildByTag(kDoorWing) : nullptr;
    // The silhouette is the seated picture tinted black and placed relative to the door wing. Its
    // tag matters as much as its look: comeIn lets a cat in only if it finds a node tagged
    // kDoorCat.
    if (auto* shadow = ui::sprite(catFrame(kind, 1)); shadow && wing) {
        shadow->setScale(0.4f);
        shadow->setColor(engine::Color3B::black());
        shadow->setPosition(wing->getPositionX() + 52, wing->getPositionY() - 27);
        // Any earlier door picture goes first, so that a lookup by this tag finds the new one.
        yard->removeChildByTag(kDoorCat);
        yard->addChild(shadow, 2, kDoorCat);  // behind the door (z 3 and 4)
    }
    return true;
}

// With atDoor_ cleared, permission may let another cat come. Once inProgress_ is set a record
// exists, so the cat is left alone.
void Arrivals::turnAway() {
    if (!atDoor_ || inProgress_) return;
    if (auto* yard = yard_.yardNode()) yard->removeChildByTag(kDoorCat);
    atDoor_ = false;
}

// ---- coming in

void Arrivals::comeIn() {
    auto* yard = yard_.yardNode();
    // Only a cat still waiting outside comes in; a second opening while the
    // first arrival runs records nothing.
    if (!yard || !atDoor_ || inProgress_ || !yard->getChildByTag(kDoorCat)) return;
    const std::string last = keys::get(keys::lastArrival);
    // An opening less than 10 seconds after the last arrival is ignored, and the cat stays at the
    // door for a later one.
    if (last.size() > 10 && Util::secondsSince(last) < 10) return;
    if (last.size() < 10 && yard_.layer().getChildByTag(kTutorialArrow)) yard_.guide().passArrow(5);

    const std::string now = Util::nowText();
    // Without its record the cat cannot stay: it waits at the door, and the
    // player learns why.
    catNo_ = yard_.roster().arrive(now, kind_, catnip_.nextCharge());
    // On failure atDoor_ stays true and the last arrival time is unchanged, so the next opening
    // can try again.
    if (catNo_ == 0) {
        yard_.showError(ErrorLayer::kStorageError);
        return;
    }
    keys::set(keys::lastArrival, now);
    keys::flush();
    // From here until closeCard clears it, this flag makes permission, turnAway and a second
    // comeIn refuse.
    inProgress_ = true;

    catnip_.refresh();  // one charge less

    // The position is read now because the first step of jump removes the silhouette. The check at
    // the top of this method made sure that it was there.
    auto* shadow = yard->getChildByTag(kDoorCat);
    jump(kind_, static_cast<float>(static_cast<int>(shadow->getPositionX())),
                     shadow->getPositionY());
}

// Plays the arrival in four steps: the leap starts at 0 s, the cat turns at 0.4 s, lands at 0.8 s
// and its card opens at 1.2 s. The sequence runs on the layer, not on the sprite, because the
// sprite is replaced on landing.
void Arrivals::jump(int kind, float x, float y) {
    engine::RefPtr<engine::Sprite> jumper;
    auto start = [this, kind, x, y, jumper]() mutable {
        auto* yard = yard_.yardNode();
        if (!yard) return;
        yard->removeChildByTag(kDoorCat);
        auto* s = ui::sprite(catFrame(kind, 2));
        if (!s) return;
        s->setScale(0.4f);
        s->setFlippedX(true);
        s->setPosition(x, y - 5);
        yard->addChild(s, 4, kDoorCat);
        // The curve swings 30 points to the right and back while dropping from y - 5 to y - 60. It
        // lasts 0.8 s, so the turn at 0.4 s falls halfway, where the cat starts back to the left.
        const std::vector<engine::Vec2> path{{x, y - 5},      {x + 10, y - 15}, {x + 20, y - 25}, {x + 30, y - 35},
                                             {x + 20, y - 45}, {x + 10, y - 50}, {x, y - 60}};
        s->runAction(engine::Spawn::create(engine::CardinalSplineTo::create(0.8f, path, 0.5f),
                                           engine::ScaleTo::create(0.8f, 0.6f)));
    };
    auto turn = [this] {
        if (auto* yard = yard_.yardNode())
            if (auto* s = yard->getChildByTag<engine::Sprite>(kDoorCat)) s->setFlippedX(false);
    };
    auto land = [this, kind, x, y] {
        auto* yard = yard_.yardNode();
        if (!yard) return;
        // Finds the first free slot for the animation only; the slot the cat really takes comes
        // from seat in closeCard. The roster counts from 1, so with slots 1 and 2 taken the loop
        // stops at i = 2 and 3 is passed on. If none is free, slots() + 1 is passed.
        int slot = yard_.roster().slots();
        for (int i = 0; i < yard_.roster().slots(); ++i)
            if (!yard_.roster().at(i + 1)) {
                slot = i;
                break;
            }
        if (Cat* cat = Cat::create(kind)) {
            cat->setPosition(x, y);
            cat->setTag(kNewCat);
            cat->changeAnimation(0, slot + 1, kind);
            // The real cat waits hidden under kNewCat while a seated picture is shown in its
            // place, until closeCard gives it a slot.
            cat->setVisible(false);
            // Breathing scales around the base scale: give the newcomer its
            // own before it starts (a zero base would shrink it away).
            const rules::Perspective p = rules::catPerspective(y);
            cat->baseScale = p.scale;
            cat->depth = p.depth;
            cat->setScale(p.scale);
            yard->addChild(cat, 1, kNewCat);
            cat->startBreathing(30, 0);
        }
        yard->removeChildByTag(kDoorCat);
        // Placed where the curve ended and at the scale it grew to, so the change of sprite shows
        // no jump in place or size.
        if (auto* seated = ui::sprite(catFrame(kind, 1))) {
            seated->setScale(0.6f);
            seated->setFlippedX(true);
            seated->setPosition(x, y - 60);
            yard->addChild(seated, 4, kDoorCat);
        }
    };
    auto card = [this, kind, x, y] {
        showCard(kind, x, y);
        ui::playSound("toujou.mp3");
    };
    yard_.layer().runAction(engine::Sequence::create(engine::CallFunc::create(start), engine::DelayTime::create(0.4f),
                                       engine::CallFunc::create(turn), engine::DelayTime::create(0.4f),
                                       engine::CallFunc::create(land), engine::DelayTime::create(0.4f),
                                       engine::CallFunc::create(card)));
}

void Arrivals::showCard(int kind, float x, float y) {
    yard_.layer().removeChildByTag(kCard);
    auto* panel = ui::sprite("popup005.png");
    if (!panel) return;
    const Util::Row about = Util::catalogueKind(kind);
    const int rare = field(about, 1);
    const float pw = panel->getContentSize().width, ph = panel->getContentSize().height;
    // Missing pictures are skipped, so the card still opens with a gap where one would be.
    auto put = [&](engine::Node* n, engine::Vec2 at, int z, int tag = -1) {
        if (!n) return;
        n->setPosition(at);
        panel->addChild(n, z, tag);
    };
    put(ui::sprite("raiten01_1.png"), {pw / 2, ph - 20}, 21);
    put(ui::sprite(catFrame(kind, 1)), {pw / 2, ph / 2 + 35}, 21);
    char name[32] = "";
    // Kind 501 gets mark 01 and other kinds from 500 up get 02. Otherwise a rarity of 3, 4 or at
    // least 5 picks picture 4, 3 or 2; below 3 the name stays empty and no mark is added.
    if (kind >= 500) std::snprintf(name, sizeof name, "genteimark_%02d.png", kind == 501 ? 1 : 2);
    else if (rare >= 3) std::snprintf(name, sizeof name, "raiten01_%d.png", rare == 3 ? 4 : rare == 4 ? 3 : 2);
    if (name[0]) put(ui::sprite(name), {pw / 2 + 50, ph / 2 + 55}, 21);

    auto line = [&](const std::string& s, float dy) {
        auto* l = engine::Label::createWithSystemFont(s, "Helvetica", 14);
        l->setColor(engine::Color3B::black());
        put(l, {pw / 2, ph / 2 + dy}, 20);
    };
    const int playLike = field(about, 11);
    // Column 11 holds the liking for play: 1 loves it, 0 plays now and then, and other values
    // dislike it. closeCard tests the same column for -1.
    line(playLike == 1 ? "爱玩" : playLike != 0 ? "不爱玩" : "偶尔玩玩", -35);
    // Column 6 lists foods separated by spaces, so "1 3 8" is shown as 3 kinds. An empty list
    // means that the cat eats everything.
    const std::string eatable = about.size() > 6 ? about[6] : std::string();
    if (eatable.empty()) {
        line("什么都爱吃", -52);
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "爱吃的食物有%lu种", static_cast<unsigned long>(Util::split(eatable, ' ').size()));
        line(buf, -52);
    }
    // Five marks, filled up to the rarity: with 3, the first three use list05 and the last two
    // list06. Their tags run from 4200 to 4204.
    for (int i = 1; i <= 5; ++i) {
        std::snprintf(name, sizeof name, "list%02d.png", i <= rare ? 5 : 6);
        put(ui::sprite(name), {pw / 2 - 20 + 10.0f * static_cast<float>(i - 1), ph / 2 - 15}, 20, 4199 + i);
    }
    if (auto* ok = ui::button("buttonA_05.png", [this](engine::Ref*) { closeCard(); })) {
        put(engine::Menu::create(ok), {pw / 2, ph / 2 - 80}, 22);
        ui::backPresses(panel, ok);
    }

    panel->setPosition(x, y - 60);
    panel->setScale(0.2f);
    yard_.layer().addChild(panel, 20, kCard);
    // The five scale steps add up to 1.1 s, so the bouncing ends together with the move.
    panel->runAction(engine::Spawn::create(
        engine::MoveTo::create(1.1f, {x, y - 120}),
        engine::Sequence::create(engine::ScaleTo::create(0.4f, 3.0f), engine::ScaleTo::create(0.2f, 0.8f),
                                 engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.15f, 0.9f),
                                 engine::ScaleTo::create(0.15f, 1.0f))));
}

// Clears the pictures first, then turns the hidden newcomer into a seated cat. Without an arrival
// in progress there is nothing to seat, so it stops after the clearing.
void Arrivals::closeCard() {
    if (auto* yard = yard_.yardNode()) yard->removeChildByTag(kDoorCat);
    yard_.layer().removeChildByTag(kCard);
    if (!inProgress_) return;

    const std::optional<CatRecord> arrived = CatRoster::stored(catNo_);
    Cat* cat = yard_.cat(kNewCat);
    if (!arrived || !cat) {
        // The record could not be read back: the newcomer cannot take a slot.
        if (cat) cat->removeFromParent();
        // Both flags must drop on this path too, or permission would go on refusing new cats.
        atDoor_ = false;
        inProgress_ = false;
        return;
    }
    // The new tag also frees kNewCat for the next arrival.
    cat->setTag(yard_.roster().seat(*arrived));  // visible from the next frame
    atDoor_ = false;
    inProgress_ = false;

    if (arrived->no == 1) yard_.guide().show(6);
    const Util::Row about = Util::catalogueKind(arrived->kind);
    // The hint is marked as seen when it is scheduled, not when it appears a second later, so it
    // is scheduled only once.
    if (field(about, 11) == -1 && !keys::get(keys::isFirstPlayHateCat)) {
        yard_.layer().scheduleOnce([this](float) { yard_.guide().show(38); }, 1.0f, "playHateCatTutorial");
        keys::set(keys::isFirstPlayHateCat, true);
        keys::flush();
    }
}
