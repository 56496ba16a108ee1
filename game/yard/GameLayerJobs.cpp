// The part-time job seen from the yard: while a job runs the owner is away,
// so a dimmed notice covers the whole yard (HUD and menu bar included) with
// only the job picture responding, and a clock above it counts the time
// worked. A job whose booked time is over is settled by the job screen as
// soon as the yard sees it.
#include <cstdio>
#include <cstdlib>

#include "ByteLayer.h"
#include "GameLayer.h"
#include "ModalLayer.h"
#include "Ui.h"
#include "engine/Label.h"
#include "engine/Menu.h"

namespace {

const Util::Row* runningJob(const Util::Rows& rows) {
    const Util::Row* r = ByteLayer::runningRow(rows);
    return r && r->size() > 9 ? r : nullptr;
}

engine::Label* whiteLabel(const std::string& text, float size) {
    auto* l = engine::Label::createWithSystemFont(text, "Helvetica", size, engine::Size(0, 0),
                                                  engine::TextHAlignment::Center);
    l->setColor(engine::Color3B::white());
    return l;
}

} // namespace

engine::Node* GameLayer::createByteLayer() {
    auto* jobs = ByteLayer::create();
    if (jobs) jobs->byteView(1);
    return jobs;
}

void GameLayer::setByte() {
    auto* coinPanel = getChildByTag(kHudCoinPanel);
    if (!coinPanel) return;
    const Util::Rows rows = Util::getAllByteAbout();
    const Util::Row* job = runningJob(rows);
    if (!job) return;
    const int no = std::atoi((*job)[0].c_str());
    const double duration = Util::pastTimeCheck2Days((*job)[8], (*job)[9]);
    const double elapsed = Util::pastTimeCheck2Days((*job)[8], Util::nowDateStr());

    if (elapsed >= duration) {
        if (getChildByTag(kJobs)) return;  // the job screen is settling it already
        auto* screen = ByteLayer::create();
        if (!screen) return;
        addChild(screen, 1991, kJobs);
        screen->endByteView(no);
        return;
    }

    // Shown again (a second booking signal): one notice, one clock.
    removeChildByTag(kAbsenceNotice);
    removeChildByTag(kJobText);
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto* notice = ModalLayer::create();
    notice->setOpacity(120);
    addChild(notice, 1900, kAbsenceNotice);
    auto* title = whiteLabel("〜主人不在〜", 16);
    title->setPosition(w / 2, h / 2 + 30);
    notice->addChild(title, 5, kJobText);
    auto* line = whiteLabel("打工结束后可归来", 12);
    line->setPosition(w / 2, h / 2);
    notice->addChild(line, 5, kJobText);

    char picture[32];
    std::snprintf(picture, sizeof picture, "baito02_%d.png", no);
    auto* button = ui::button(picture, [this](engine::Ref* s) { endByte(s); }, kJobButton);
    const engine::Vec2 p = coinPanel->getPosition();
    const engine::Vec2 at(p.x + 30, p.y - 46);
    if (button) {
        auto* menu = engine::Menu::create(button);
        menu->setPosition(at);
        notice->addChild(menu, coinPanel->getLocalZOrder(), kJobMenu);
    }
    auto* clock = engine::Label::createWithSystemFont("", "Helvetica", 12, engine::Size(0, 0),
                                                      engine::TextHAlignment::Center);
    clock->setColor(engine::Color3B::black());
    clock->setPosition(at.x + 14, at.y - 5);
    addChild(clock, coinPanel->getLocalZOrder() + 2000, kJobText);

    byteStartCache_.clear();
    changeByteTimer(0);
    schedule([this](float dt) { changeByteTimer(dt); }, 10.0f, "changeByteTimer");
}

void GameLayer::changeByteTimer(float) {
    auto* clock = getChildByTag<engine::Label>(kJobText);
    if (!clock) return;
    if (byteStartCache_.empty()) {
        const Util::Rows rows = Util::getAllByteAbout();
        const Util::Row* job = runningJob(rows);
        if (!job) return;
        byteStartCache_ = (*job)[8];
    }
    long long s = static_cast<long long>(Util::pastTimeCheck(byteStartCache_));
    if (s < 0) s = 0;  // a clock set back before the start shows no time worked
    s -= s % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(s / 3600), static_cast<int>((s / 60) % 60));
    clock->setString(text);
}

void GameLayer::endByte(engine::Ref*) {
    if (getChildByTag(kJobs)) return;  // opened already by a second tap
    auto* screen = ByteLayer::create();
    if (!screen) return;
    addChild(screen, 1991, kJobs);
    screen->calByteView();
}

void GameLayer::delByte() {
    // Settling rewarded the cats in the records: take their new satisfaction.
    roster_.reloadSatisfaction();
    removeChildByTag(kAbsenceNotice);
    removeChildByTag(kJobText);
}
