// Cats leaving the yard.
#include "yard/Departures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "boot/ErrorLayer.h"
#include "boot/LoadingLayer.h"
#include "data/Keys.h"
#include "data/Wallet.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "online/Online.h"
#include "rules/DepartureRules.h"
#include "ui/BackKey.h"
#include "ui/NumberRoll.h"
#include "ui/Ui.h"
#include "yard/Cat.h"
#include "yard/CatLife.h"
#include "yard/CatRoster.h"
#include "yard/Gifts.h"
#include "yard/Guide.h"

namespace {

int field(const Util::Row& row, std::size_t i) { return i < row.size() ? std::atoi(row[i].c_str()) : 0; }
std::string text(const Util::Row& row, std::size_t i) { return i < row.size() ? row[i] : std::string(); }

engine::Label* label(const std::string& s, float size, engine::Vec2 anchor = {0.5f, 0.5f},
                     engine::Color3B colour = engine::Color3B::black()) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size, engine::Size(0, 0),
                                                  engine::TextHAlignment::Center);
    l->setColor(colour);
    l->setAnchorPoint(anchor);
    return l;
}

const engine::Color3B kBlue(0, 0, 255);
const engine::Color3B kRed(255, 0, 0);

// Shown after a delay: hidden now, shown by an action of the node itself.
void showAfter(engine::Node* n, float delay) {
    if (!n) return;
    n->setVisible(false);
    n->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create()));
}

} // namespace

// ---- the stay and the door queue

bool Departures::stayOver(int tag) const {
    const CatRecord* cat = yard_.roster().at(tag);
    if (!cat) return false;
    // A kind missing from the catalogue has no stay to measure.
    const std::string lifeSpan = text(Util::catalogueKind(cat->kind), 2);
    if (lifeSpan.empty()) return false;
    // The span is in hours and may have a fraction: "1.5" means 5400 seconds, and the stay is over
    // only beyond that.
    return Util::secondsSince(cat->arrival) > std::atof(lifeSpan.c_str()) * 3600;
}

namespace {
// Place 0 is 20 left of the middle and each further one 38 to the right, so place 2 is 56 right of
// it.
engine::Vec2 queuePlace(int q, float dy) {
    const engine::Size vs = ui::visibleSize();
    return {vs.width / 2 - 20 + 38.0f * static_cast<float>(q), vs.height / 2 + 136 + dy};
}
} // namespace

// Sends a cat to the end of the door queue. The count takes in each other leaving cat that is not
// occupied, whatever its tag, while waitAtDoor() counts lower tags only; the walk therefore ends
// behind the others and the queue is put in tag order afterwards.
void Departures::goToDoor(int tag) {
    Cat* cat = yard_.cat(tag);
    if (!cat) return;
    int q = 0;
    for (int i = 0; i < yard_.roster().slots(); ++i) {
        const int t = i + 1;
        Cat* other = t == tag ? nullptr : yard_.cat(t);
        if (other && other->leaving && !other->occupied) ++q;
    }
    const engine::Vec2 to = queuePlace(q, yard_.geometry().dy);
    cat->setFlippedX(to.x > cat->getPositionX());
    leavingAtDoor_ = true;
    life_.statusChange(tag, cat->asleep ? 3 : cat->resting ? 4 : cat->running ? 5 : cat->stroked ? 8 : 0);
    cat->changeAnimation(17, tag, life_.kindOf(tag) ? life_.kindOf(tag) : cat->kind());
    cat->runAction(engine::Spawn::create(engine::MoveTo::create(1.5f, to), engine::ScaleTo::create(1.5f, 0.64f)));
    // Fires as the 1.5 s move ends; change both times together. The callback keeps the tag instead
    // of the pointer, and the loop looks each cat up again, so one that has gone meanwhile is
    // skipped.
    yard_.later(1.5f, [this, tag] {
        life_.statusChange(tag, 5);
        for (int i = 0; i < yard_.roster().slots(); ++i) {
            const int t = i + 1;
            Cat* c = yard_.cat(t);
            if (c && c->leaving && !c->occupied) waitAtDoor(t);
        }
    });
}

void Departures::waitAtDoor(int tag) {
    Cat* cat = yard_.cat(tag);
    if (!cat) return;
    int q = 0;
    // With tags 2, 5 and 7 waiting the places are 0, 1 and 2. Once 2 is marked occupied, calling
    // this again for 5 moves it to place 0.
    for (int t = 1; t < tag; ++t)
        if (Cat* other = yard_.cat(t); other && other->leaving && !other->occupied) ++q;
    cat->setPosition(queuePlace(q, yard_.geometry().dy));
    life_.scaleAdjust(tag);
    life_.zOrderAdjust(tag);
    life_.statusChange(tag, 21);
    cat->startBreathing(30, 30);
    leavingAtDoor_ = true;
    if (!keys::get(keys::isFirstDepartureWaiting)) {
        yard_.guide().show(18);
        keys::set(keys::isFirstDepartureWaiting, true);
        keys::flush();
    }
}

// ---- percentage and payment

Departures::Departure Departures::departureOf(const Util::Row& cat, const Util::Row& about) {
    // Combines the visit's row with its kind's row from the catalogue and stores nothing. leave()
    // calls this once and the result is handed on by value, so the amounts reported, noted and
    // shown come from one calculation.
    Departure d;
    d.no = field(cat, 0);
    d.arrival = text(cat, 2);
    d.kind = field(cat, 5);
    const rules::Payment pay = rules::departurePayment(
        field(cat, 9), field(about, 3), Util::isFavouritesEaten(text(about, 6), text(cat, 7)), field(about, 4),
        field(about, 5));
    d.percent = pay.percent;
    d.silver = pay.silver;
    d.gold = pay.gold;
    return d;
}

// ---- leaving

void Departures::leave() {
    // One departure at a time: a second door release while one is on its way
    // (or its card is up) finds nobody.
    engine::Layer& layer = yard_.layer();
    if (inFlight_ || layer.getChildByTag(kLoading) || layer.getChildByTag(kCard)) return;
    auto* yard = yard_.yardNode();
    if (!yard) return;
    int tag = 0;
    // Stops at the lowest tag that qualifies. The stay is measured again, so the leaving flag
    // alone does not let a cat out.
    for (int i = 0; i < yard_.roster().slots() && tag == 0; ++i) {
        const int t = i + 1;
        Cat* c = yard_.cat(t);
        if (c && c->leaving && stayOver(t)) tag = t;
    }
    if (tag == 0) return;
    Cat* cat = yard_.cat(tag);
    const int no = yard_.roster().at(tag)->no;
    // The satisfaction gathered so far is in the record (matched by number,
    // never by position: freed slots make positions differ).
    Util::Row record;
    for (const auto& r : Util::catRecords(true))
        if (field(r, 0) == no) record = r;
    if (record.empty()) return;
    // Set after the last early return, so a call that finds nobody does not block the door. From
    // here closeCard() or backToDoor() has to clear it.
    inFlight_ = true;
    cat->occupied = true;  // departing: out of the door queue, which counts only free cats
    const Departure d = departureOf(record, Util::catalogueKind(field(record, 5)));

    // It runs out through the door.
    engine::Vec2 out = cat->getPosition();
    if (auto* door = yard->getChildByTag(kSlidingDoor)) out = door->getPosition() + engine::Vec2(66, -27);
    cat->setFlippedX(true);
    cat->changeAnimation(17, tag, d.kind);
    cat->runAction(engine::Spawn::create(engine::MoveTo::create(0.5f, out), engine::ScaleTo::create(0.5f, 0.5f)));
    // Holds the cat alive until the timer fires, even if the yard drops the node before that.
    engine::RefPtr<Cat> keep(cat);
    // Transparent rather than only hidden: the per-frame loop shows hidden
    // cats again.
    yard_.later(0.4f, [keep] {
        keep->setOpacity(0);
        keep->setVisible(false);
    });

    if (auto* loading = LoadingLayer::create()) {
        layer.addChild(loading, LoadingLayer::kTag, LoadingLayer::kTag);
        loading->showPopup();
    }
    // Waits until the run to the door, also 0.5 s, has ended.
    yard_.later(0.5f, [this, d] { report(d); });
}

// Sends the figures and closes no record; showResult() does that after an Ok reply.
void Departures::report(const Departure& d) {
    online::DepartureReport report;
    report.catNo = d.no;
    report.arrival = d.arrival;
    report.kind = d.kind;
    report.priceA = d.silver;
    report.priceB = d.gold;
    report.percent = d.percent;
    online::sendDeparture(
        report, keys::get(keys::ownerNo),
        [this, d](const online::DepartureResult& r) {
            if (r.outcome != online::Outcome::Ok) {
                // The loading popup stays beneath; OK starts over at the boot
                // scene, where the cat, still staying in the records, waits
                // at the door again.
                ErrorLayer::show(&yard_.layer(), r.outcome == online::Outcome::Refused ? 102 : 100, 1, ErrorLayer::kReplyZ,
                                   kError);
                return;
            }
            // Saved with the departure's record (the result card).
            keys::set(keys::totalSatisfaction, r.totalSatisfaction);
            LoadingLayer::closeIn(&yard_.layer());
            showResult(d);
        },
        yard_.layer().lifeToken());
}

// The note is three numbers: visit, silver and gold. "12 30 2" pays 30 silver and 2 gold if visit
// 12 has closed; if it is still open or the text does not parse, the note is cleared unpaid. An
// empty note counts as settled.
bool Departures::settlePendingPayment() {
    const std::string noted = keys::get(keys::pendingPayment);
    if (noted.empty()) return true;
    int no = 0, silver = 0, gold = 0;
    const bool wellFormed = std::sscanf(noted.c_str(), "%d %d %d", &no, &silver, &gold) == 3 && no > 0;
    bool closed = false;
    if (wellFormed)
        for (const auto& row : Util::catRecords(false))
            if (field(row, 0) == no) closed = true;
    keys::set(keys::pendingPayment, "");
    // One flush writes the koban and clears the note together; when it
    // fails the note stays for the next try.
    if (closed) return Wallet::instance().credit(std::max(silver, 0), std::max(gold, 0));
    return keys::flush();
}

// The order protects the koban: settle the old note, store the new one, then close the visit. A
// true result means that the visit is closed and its slot freed; the payment itself follows later
// from showResult().
bool Departures::recordDeparture(const Departure& d) {
    // An older note is paid first, so a new one never overwrites it.
    if (!settlePendingPayment()) return false;
    // The payment is noted before the record closes: a stop or a failure
    // between the two stores is settled by the next yard. Without the note
    // stored the visit stays open.
    if (d.percent >= 100)
        keys::set(keys::pendingPayment,
                  std::to_string(d.no) + " " + std::to_string(d.silver) + " " + std::to_string(d.gold));
    // The flush runs for a failed visit too, which has no note, and stores the total satisfaction
    // set in report().
    if (!keys::flush()) return false;
    if (yard_.roster().depart(d.no, d.percent)) return true;
    // Still open: the note is void (and dropped by the next settling).
    settlePendingPayment();
    return false;
}

// Takes back what leave() did to the cat: the actions, the occupied mark and the transparency. Its
// leaving flag was not touched, so the next leave() can find it.
void Departures::backToDoor(const Departure& d) {
    inFlight_ = false;
    if (const int tag = yard_.roster().tagOf(d.no)) {
        Cat* cat = yard_.cat(tag);
        if (!cat) return;
        cat->stopAllActions();
        cat->occupied = false;
        cat->setOpacity(255);
        cat->setVisible(true);
        waitAtDoor(tag);
    }
}

void Departures::showResult(const Departure& d) {
    const bool success = d.percent >= 100;
    // Looked up before recording, because depart() frees the slot and tagOf() would then give 0.
    const int tag = yard_.roster().tagOf(d.no);
    if (!recordDeparture(d)) {
        // Nothing was recorded: the cat waits at the door again and leaves
        // at the next opening.
        backToDoor(d);
        yard_.showError(ErrorLayer::kStorageError);
        return;
    }
    // Cleared for the cat that left; closeCard() raises it again through waitAtDoor() when others
    // are over their stay.
    leavingAtDoor_ = false;
    if (auto* yard = yard_.yardNode(); yard && tag != 0) yard->removeChildByTag(tag);

    const float delay = rules::resultDelay(d.percent);
    auto later = [this](float t, std::function<void()> fn) { yard_.later(t, std::move(fn)); };
    if (success) {
        // The noted koban are paid as the card shows them.
        later(2.5f, [this] {
            if (!settlePendingPayment())
                yard_.showError(ErrorLayer::kPaymentDeferred);
        });
        later(1.7f, [] { ui::playSound("result_succeed.mp3"); });
    } else {
        later(delay + 0.2f, [] { ui::playSound("result_failure.mp3"); });
    }
    later(2.5f, [this] { hooks_.satisfactionChanged(); });
    addResultCard(d, success ? 1 : 2, delay);

    // Asked after the visit was recorded, so the departure just made can count towards the bonus.
    if (d.kind == 501) {
        if (const int n = rules::eventBonusFor(Util::successfulDepartures(501), keys::get(keys::cat_501_sum)))
            later(1.8f, [this, n] { gifts_.showEventBonus(n); });
    }
}

// Builds the card at once and reveals parts of it in steps after delay: the marks at +0.1 s, the
// comment at +0.2, the koban at +0.3 and the button at +1.2. cls is 1 for success and 2 for
// failure; it picks the result pictures and becomes the button's tag, which closeCard() reads.
void Departures::addResultCard(const Departure& d, int cls, float delay) {
    yard_.layer().removeChildByTag(kCard);
    auto* card = ui::sprite("popup004.png");
    // An empty sprite takes the place of a missing picture, so the texts and the OK button still
    // have a parent. Without the button closeCard() would not run and inFlight_ would stay set.
    if (!card) card = engine::Sprite::create();
    const engine::Size vs = ui::visibleSize();
    card->setPosition(vs.width / 2, vs.height / 2 + 40);
    yard_.layer().addChild(card, 20, kCard);
    const float cw = card->getContentSize().width, ch = card->getContentSize().height;
    const bool success = cls == 1;
    // Gives the node back even when it is null, which lets showAfter() wrap the call; positions
    // are in the card's own coordinates.
    auto put = [card](engine::Node* n, float x, float y, int z, int tag = -1) {
        if (!n) return n;
        n->setPosition(x, y);
        card->addChild(n, z, tag);
        return n;
    };
    char name[32];
    std::snprintf(name, sizeof name, "result%02d_1.png", cls);
    showAfter(put(ui::sprite(name), cw / 2, ch - 20, 21), delay + 0.1f);
    std::snprintf(name, sizeof name, "cat%03d_01.png", d.kind);
    put(ui::sprite(name), cw / 2, ch / 2 + 55, 22);
    std::snprintf(name, sizeof name, "result%02d_2.png", cls);
    if (auto* mark = put(ui::sprite(name), cw / 2, ch / 2 + (success ? 35 : 50), 21)) {
        showAfter(mark, delay + 0.1f);
        if (success) {
            mark->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::ScaleTo::create(0.8f, 1.05f), engine::ScaleTo::create(0.8f, 0.95f))));
        } else {
            mark->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::MoveBy::create(0.5f, {2, 2}), engine::MoveBy::create(0.5f, {-2, -2}))));
        }
    }
    const auto& comments = rules::resultComments(d.percent);
    const std::string& said =
        comments[static_cast<std::size_t>(Util::randomBelow(static_cast<double>(comments.size()))) % comments.size()];
    showAfter(put(label(said, 12), cw / 2, ch / 2, 20), delay + 0.2f);
    put(label("满足度", 14), cw / 2 - 26, ch / 2 - 25, 20);
    auto* percent = put(label("0", 16, {1, 0.5f}), cw / 2 + 24, ch / 2 - 25, 20);
    // Satisfaction reads as a share of full; what lies beyond shows over the koban.
    if (d.percent != 0) ui::rollNumber(static_cast<engine::Label*>(percent), 0, std::min(d.percent, 100), delay);
    put(label("%", 16, {0, 0.5f}), cw / 2 + 26, ch / 2 - 25, 20);

    const float coinsAt = delay + 0.3f;
    if (success) {
        const Util::Row about = Util::catalogueKind(d.kind);
        // The card starts from the kind's plain prices; the count-up below leads to the amounts
        // that are paid.
        const int silverMoney = field(about, 4), goldMoney = field(about, 5);
        const float y = ch / 2 - 50;
        auto* silverIcon = ui::sprite("koban01.png");
        if (silverIcon) silverIcon->setAnchorPoint({0, 0.5f});
        showAfter(put(silverIcon, cw / 2 - 60, y, 21), coinsAt);
        auto* silver = put(label(std::to_string(silverMoney), 14, {1, 0.5f}), cw / 2 - 4, y, 20);
        showAfter(silver, coinsAt);
        showAfter(put(label("枚", 14, {0, 0.5f}), cw / 2 - 2, y, 20), coinsAt);
        auto* goldIcon = ui::sprite("koban02.png");
        if (goldIcon) goldIcon->setAnchorPoint({0, 0.5f});
        showAfter(put(goldIcon, cw / 2 + 15, y, 21), coinsAt);
        auto* gold = put(label(std::to_string(goldMoney), 14, {1, 0.5f}), cw / 2 + 58, y, 20);
        showAfter(gold, coinsAt);
        showAfter(put(label("枚", 10, {0, 0.5f}), cw / 2 + 64, y, 20), coinsAt);

        // The bonus beyond the target: the paid amounts count up from the
        // kind's prices, with the percentage rising over them.
        struct Up { engine::Node* number; int from, to, tag; };
        const Up ups[] = {{silver, silverMoney, d.silver, kResultUpSilver}, {gold, goldMoney, d.gold, kResultUpGold}};
        engine::RefPtr<engine::Sprite> keepCard(card);
        for (const Up& u : ups) {
            // With a price of 20 and a payment of 26 the number goes from 20 to 26; when both are
            // equal it stays as it is and gets no percentage.
            if (u.from == u.to || !u.number) continue;
            engine::RefPtr<engine::Node> number(u.number);
            const int from = u.from, to = u.to, tag = u.tag, p = d.percent;
            // Half a second after the koban appear the number starts to roll for 0.5 s, then turns
            // red; the second delay equals the roll's length.
            card->runAction(engine::Sequence::create(
                engine::DelayTime::create(coinsAt + 0.5f), engine::CallFunc::create([this, keepCard, number, from, to, tag, p] {
                    ui::rollNumber(static_cast<engine::Label*>(number.get()), from, to, 0.5f);
                    char up[32];
                    std::snprintf(up, sizeof up, "+%d%%", p - 100);  // the rise above the kind's price
                    auto* rise = label(up, 8, {0.5f, 0.5f}, kBlue);
                    const engine::Vec2 at = number->getPosition();
                    rise->setPosition(at.x, at.y + 8);
                    rise->setOpacity(0);
                    keepCard->addChild(rise, 51, tag);
                    rise->runAction(engine::Sequence::create(
                        engine::Spawn::create(engine::FadeIn::create(0.5f), engine::MoveTo::create(0.5f, {at.x, at.y + 12})),
                        engine::FadeOut::create(0.8f)));
                }),
                engine::DelayTime::create(0.5f),
                engine::CallFunc::create([number] { number->setColor(kRed); })));
        }
    } else {
        showAfter(put(label("下次再加油，\n让它更满足吧！", 12, {0.5f, 0.5f}, kBlue), cw / 2, ch / 2 - 50, 20), coinsAt);
    }

    if (auto* ok = ui::button("buttonA_05.png", [this](engine::Ref* s) { closeCard(s); }, cls)) {
        ui::backPresses(card, ok);
        auto* menu = engine::Menu::create(ok);
        showAfter(put(menu, cw / 2, ch / 2 - 85, 22), delay + 1.2f);
    }
}

// ---- closing the card

void Departures::closeCard(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A sender that is no node is treated as a failure.
    const bool success = node && node->getTag() == 1;
    bool shown = false;
    // Shows a guide page the first time only and marks this closing as used, which holds back the
    // review request and the tutorials further down.
    auto once = [&](keys::BoolKey key, int page) {
        if (keys::get(key)) return;
        yard_.guide().show(page);
        keys::set(key, true);
        keys::flush();
        shown = true;
    };
    if (success) once(keys::isFirstDepartureSuccess, 19);
    else once(keys::isFirstDepartureFailed, 22);

    // These figures are read after this departure was recorded, so the visit that reaches a
    // threshold opens its grade at once.
    const int s = Util::successfulDepartures(0);
    const int m = static_cast<int>(Util::departedKinds(true).size());
    const int a = Util::averageResultPercent();
    // Reached at ten successful departures. The key makes the extra place for a cat a one-time
    // gain, and it also unlocks the second catnip in the shop.
    if (s > 9 && !keys::get(keys::isGradeB)) {
        yard_.guide().show(28);
        yard_.geometry().maxCats += 1;
        keys::set(keys::isGradeB, true);
        keys::flush();
        shown = true;
    }
    // Needs 20 kinds and an average of 80 percent, and unlocks the first catnip. Both grades may
    // be reached in one closing, which adds two places.
    if (m >= 20 && a > 79 && !keys::get(keys::isGradeA)) {
        yard_.guide().show(30);
        yard_.geometry().maxCats += 1;
        keys::set(keys::isGradeA, true);
        keys::flush();
        shown = true;
    }
    // leave() refuses to run while the card is there or inFlight_ is set, so both go here.
    yard_.layer().removeChildByTag(kCard);
    inFlight_ = false;

    // Cats whose stay ran out meanwhile are placed in the queue directly, without the walk of
    // goToDoor(). Sleeping and occupied ones are passed over.
    for (int i = 0; i < yard_.roster().slots(); ++i) {
        const int t = i + 1;
        Cat* c = yard_.cat(t);
        if (!c || c->occupied || c->asleep || !stayOver(t)) continue;
        c->leaving = true;
        waitAtDoor(t);
    }

    // Needs a door with nobody waiting, so it must come after the loop above, which may set
    // leavingAtDoor_.
    if (s > 1 && !keys::get(keys::isReview) && !leavingAtDoor_ && a > 79 && !shown) {
        // shown is set whichever way the draw falls, so even without the request the tutorials are
        // kept for a later closing.
        if (Util::randomBelow(2) == 1) yard_.layer().scheduleOnce([this](float) { hooks_.askReview(); }, 3.0f, "reviewPop");
        shown = true;
    }
    if (!keys::get(keys::isCameraTutorial) && !keys::get(keys::isCameraTutorial_) && !shown) {
        yard_.layer().scheduleOnce(
            [this](float) {
                yard_.guide().show(32);
                yard_.guide().arrow(32);
            },
            2.0f, "cameraTutorial");
        // The key is stored when the page is scheduled, not when it appears 2 s later, so a second
        // closing in between does not schedule it again.
        keys::set(keys::isCameraTutorial_, true);
        keys::flush();
        shown = true;
    }
    // The first failure set shown through page 22, so this page waits for a later failure at which
    // nothing else came up.
    if (!success && !keys::get(keys::isSecondDepartureFailed) && !shown) {
        yard_.guide().show(40);
        keys::set(keys::isSecondDepartureFailed, true);
        keys::flush();
    }
}
