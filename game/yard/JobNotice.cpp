/*
 * Covers the yard while a job runs and counts the time worked, from job rows read afresh by show()
 * and by each tick. show() either settles a finished job at once or puts up the notice, the clock
 * and a 10-second timer. tick() redraws the clock and, when the booked time is over, stops the
 * timer and settles. Settling and viewing both open the job screen under one tag, which keeps a
 * second screen from opening. hide() clears the notice once the job is settled.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "boot/ModalLayer.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "screens/JobLayer.h"
#include "ui/Ui.h"
#include "yard/CatRoster.h"
#include "yard/JobNotice.h"

namespace {

// Columns 8 and 9 hold the start and the end of the job, so a shorter row counts as no running
// job.
const Util::Row* runningJob(const Util::Rows& rows) {
    const Util::Row* r = JobLayer::runningRow(rows);
    return r && r->size() > 9 ? r : nullptr;
}

engine::Label* whiteLabel(const std::string& text, float size) {
    auto* l = engine::Label::createWithSystemFont(text, "Helvetica", size, engine::Size(0, 0),
                                                  engine::TextHAlignment::Center);
    l->setColor(engine::Color3B::white());
    return l;
}

} // namespace

// The button and the clock are placed from the HUD's coin panel, so Hud::build() has to come
// first; without the panel not even a finished job is settled here.
void JobNotice::show() {
    auto* coinPanel = yard_.layer().getChildByTag(YardTags::kHudCoinPanel);
    if (!coinPanel) return;
    const Util::Rows rows = Util::catalogueJobs();
    const Util::Row* job = runningJob(rows);
    if (!job) return;
    const int no = std::atoi((*job)[0].c_str());
    if (workedOf(*job) >= bookedOf(*job)) {
        settle(no);
        return;
    }

    // Shown again (a second booking signal): one notice, one clock.
    yard_.layer().removeChildByTag(YardTags::kAbsenceNotice);
    yard_.layer().removeChildByTag(YardTags::kJobText);
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* notice = ModalLayer::create();
    notice->setOpacity(120);
    yard_.layer().addChild(notice, 1900, YardTags::kAbsenceNotice);
    auto* title = whiteLabel("～主人外出中～", 16);
    title->setPosition(w / 2, h / 2 + 30);
    // The two lines share the clock's tag but are children of the notice, so a lookup on the layer
    // finds only the clock.
    notice->addChild(title, 5, YardTags::kJobText);
    auto* line = whiteLabel("店员下班后就能回来了", 12);
    line->setPosition(w / 2, h / 2);
    notice->addChild(line, 5, YardTags::kJobText);

    char picture[32];
    std::snprintf(picture, sizeof picture, "baito02_%d.png", no);
    auto* button = ui::button(picture, [this](engine::Ref* s) { openJob(s); }, YardTags::kJobButton);
    const engine::Vec2 p = coinPanel->getPosition();
    const engine::Vec2 at(p.x + 30, p.y - 46);
    if (button) {
        auto* menu = engine::Menu::create(button);
        menu->setPosition(at);
        notice->addChild(menu, coinPanel->getLocalZOrder(), YardTags::kJobMenu);
    }
    auto* clock = engine::Label::createWithSystemFont("", "Helvetica", 12, engine::Size(0, 0),
                                                      engine::TextHAlignment::Center);
    clock->setColor(engine::Color3B::black());
    clock->setPosition(at.x + 14, at.y - 5);
    // The clock is a child of the layer, not of the notice. With the coin panel at z 20 it gets
    // 2020, which puts it above the notice at 1900.
    yard_.layer().addChild(clock, coinPanel->getLocalZOrder() + 2000, YardTags::kJobText);

    // Fills the empty label now instead of at the first timer call 10 seconds later.
    tick(0);
    yard_.layer().schedule([this](float dt) { tick(dt); }, 10.0f, "changeByteTimer");
}

void JobNotice::tick(float) {
    auto* clock = yard_.layer().getChildByTag<engine::Label>(YardTags::kJobText);
    // hide() removes the label, so a tick that comes after it ends here.
    if (!clock) return;
    const Util::Rows rows = Util::catalogueJobs();
    const Util::Row* job = runningJob(rows);
    if (!job) return;
    const double booked = bookedOf(*job);
    const double worked = workedOf(*job);
    // The booked time is over: the clock stops at the end and the job is
    // settled as the yard settles it when it opens.
    long long s = static_cast<long long>(std::min(worked, booked));
    s -= s % 60;
    char text[32];
    // Whole minutes only, rounded down: 3725 seconds worked become 3720 and show as "01:02".
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(s / 3600), static_cast<int>((s / 60) % 60));
    clock->setString(text);
    if (worked < booked) return;
    // Stopped before settling, so that the next tick does not ask for the settlement again.
    yard_.layer().unschedule("changeByteTimer");
    settle(std::atoi((*job)[0].c_str()));
}

double JobNotice::bookedOf(const Util::Row& job) { return Util::secondsBetween(job[8], job[9]); }

double JobNotice::workedOf(const Util::Row& job) {
    // A clock set back before the start shows no time worked.
    return std::max(0.0, Util::secondsBetween(job[8], Util::nowText()));
}

// The row's number picks the job to settle. Both show() and tick() end up here, and a job screen
// that is already open makes the call do nothing.
void JobNotice::settle(int no) {
    if (yard_.layer().getChildByTag(YardTags::kJobs)) return;  // the job screen is settling it already
    auto* screen = JobLayer::create();
    if (!screen) return;
    yard_.layer().addChild(screen, 1991, YardTags::kJobs);
    screen->endJob(no);
}

void JobNotice::openJob(engine::Ref*) {
    if (yard_.layer().getChildByTag(YardTags::kJobs)) return;  // opened already by a second tap
    auto* screen = JobLayer::create();
    if (!screen) return;
    yard_.layer().addChild(screen, 1991, YardTags::kJobs);
    screen->showRunningJob();
}

void JobNotice::hide() {
    // Settling rewarded the cats in the records: take their new satisfaction.
    yard_.roster().reloadSatisfaction();
    // The clock is not part of the notice, so each has to be removed by itself.
    yard_.layer().removeChildByTag(YardTags::kAbsenceNotice);
    yard_.layer().removeChildByTag(YardTags::kJobText);
}
