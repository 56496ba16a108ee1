/*
 * Books a job for one to eight hours and settles it at the end, with a wage to pay and
 * satisfaction shared among the cats. A tile opens the request popup, whose slider sets the hours;
 * startJob stores the booking, and while a job runs a tile offers to end it instead. endJob works
 * out the figures, stores them and shows them. runningJob_ is the booked job's number, or 0, and
 * blocks a second booking. rows_ is the screen's own copy of the catalogue, so it has to be read
 * again after the stored rows change.
 */
#include "screens/JobLayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "boot/ErrorLayer.h"
#include "boot/ModalLayer.h"
#include "data/Keys.h"
#include "data/Row.h"
#include "data/Wallet.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "rules/JobRules.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {

// Columns of a job row.
constexpr std::size_t kColNo = 0, kColName = 2, kColAbout = 3, kColPriceA = 4, kColPriceB = 5, kColExpected = 6,
                      kColIsUse = 7, kColStart = 8, kColEnd = 9;

// f must hold exactly one integer conversion, and a text longer than 63 bytes is cut off.
std::string format(const char* f, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

std::string totalText(int n) { return format("%d枚", n); }
std::string hoursText(int n) { return format("工作%d小时：", n); }

const engine::Color3B kRed(255, 0, 0);

// The popups' enlarged panel fits between the screen's title bar and the menu
// bar: at 1.2 times on the screen's centre it covered the title and its close
// button. The answers keep their place below the panel's centre.
constexpr float kPanelScale = 1.15f, kPopupDrop = 14, kAnswersBelow = 102;

} // namespace

bool JobLayer::init() {
    setColor(engine::Color3B(200, 120, 120));
    setOpacity(0);
    setContentSize(ui::visibleSize());
    rows_ = Util::catalogueJobs();
    // A job booked on an earlier visit blocks new bookings from the start.
    if (const Util::Row* running = runningRow(rows_)) runningJob_ = row::integer(*running, kColNo);
    hours_ = kDefaultHours;

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        const engine::Vec2 p = t->getLocation();
        touchStartX_ = p.x;
        touchStartY_ = p.y;
        if (auto* knob = getChildByTag(kKnob)) {
            const engine::Size s = knob->getContentSize();
            const engine::Vec2 k = knob->getPosition();
            // The grab area reaches a full knob width and height from the centre, twice the
            // picture's size each way, so a finger slightly off still catches it.
            if (std::fabs(p.x - k.x) <= s.width && std::fabs(p.y - k.y) <= s.height) dragging_ = true;
        }
        // Claiming the touch even away from the knob, together with swallowing, keeps it from what
        // lies beneath. The moved and ended handlers also run only for a claimed touch.
        return true;
    };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event*) {
        if (dragging_ && getChildByTag(kKnob)) moveSlider(t->getLocation().x);
    };
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { dragging_ = false; };
    listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { dragging_ = false; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// Jobs count from 1 and are found by position, so rows_ has to be in number order without gaps.
// The pointer leads into rows_ and is void once rows_ is assigned again.
const Util::Row* JobLayer::row(int i) const {
    if (i < 1 || i > static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(i - 1)];
}

// Goes through all job numbers, but only the tiles drawn so far have a menu to find; the others
// are passed over.
void JobLayer::setTileMenusEnabled(bool enabled) {
    for (int i = 1; i <= static_cast<int>(rows_.size()); ++i)
        if (auto* m = getChildByTag<engine::Menu>(i + kTileMenu)) m->setEnabled(enabled);
}

// ---- the job list

void JobLayer::showJobs(int page) {
    page_ = page;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    // Four jobs to a page: page 2 covers 5 to 8. A number without a row leaves its place empty.
    for (int i = 4 * page - 3; i <= 4 * page; ++i) {
        const Util::Row* r = row(i);
        if (!r) continue;
        // Odd numbers stand on the left, and the first two of each four in the upper row. Job 7 is
        // odd and (7 - 1) % 4 is 2, so it goes to the lower left.
        const float cx = w / 2 + (i % 2 == 1 ? -60.0f : 60.0f);
        const float cy = h / 2 + ((i - 1) % 4 < 2 ? 65.0f : -65.0f);
        if (auto* picture = ui::sprite(format("baito01_%d.png", i))) {
            picture->setPosition(cx, cy + 18);
            addChild(picture, 20, i);
        }
        if (auto* tile = ui::button("popup001.png", [this](engine::Ref* s) { pushJobBtn(s); }, i + kButton)) {
            auto* menu = engine::Menu::create(tile);
            menu->setPosition(cx, cy);
            addChild(menu, 19, i + kTileMenu);
        }
        if (row::integer(*r, kColIsUse) != 0)
            if (auto* mark = ui::sprite("shop_2.png")) {
                mark->setPosition(cx - 20, cy + 34);
                addChild(mark, 30, i + kRunningMark);
            }
        auto* name = ui::label(row::text(*r, kColName), 10);
        name->setPosition(cx, cy - 24);
        addChild(name, 31, i + kName);
        const int a = row::integer(*r, kColPriceA), b = row::integer(*r, kColPriceB);
        // A job is priced in one currency: the silver column counts when it is set, and gold only
        // when silver is zero.
        const bool gold = a == 0 && b != 0;
        const int price = a != 0 ? a : b;
        if (auto* coin = ui::sprite(gold ? "koban02.png" : "koban01.png")) {
            coin->setPosition(cx - 28, cy - 40);
            addChild(coin, 31, i + kCoinIcon);
        }
        auto* p = ui::label(format("%d枚/时", price), 12, kRed);
        p->setPosition(cx + 10, cy - 42);
        addChild(p, 31, i + kPrice);
    }
}

// ---- booking

void JobLayer::pushJobBtn(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // Neither popup may open over the other. The request is recognised by its panel, the running
    // or ended job by its modal layer.
    if (!node || getChildByTag(kPanel) || getChildByTag(kJobPopup)) return;
    if (runningJob_ != 0) {
        showRunningJob();
        return;
    }
    // Tile buttons are tagged with the job number plus kButton, so subtracting gives the number
    // back.
    const int i = node->getTag() - kButton;
    const Util::Row* r = row(i);
    if (!r) return;
    ui::playSound("button.mp3");
    // The request popup's parts are added straight to this layer, so the tiles' menus have to be
    // switched off by hand. closePopup switches them on again.
    setTileMenusEnabled(false);

    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, cy = vs.height / 2 - kPopupDrop;
    auto put = [this](engine::Node* n, float x, float y, int z, int tag) {
        // A picture that could not be made arrives here as null and is left out.
        if (!n) return n;
        n->setPosition(x, y);
        addChild(n, z, tag);
        return n;
    };
    auto* panel = put(ui::sprite("popup004.png"), w / 2, cy, 150, kPanel);
    if (panel) panel->setScale(kPanelScale);
    put(ui::sprite(format("baito01_%d.png", i)), w / 2, cy + 95, 151, kPicture);
    put(ui::label(row::text(*r, kColName), 16), w / 2, cy + 54, 151, kPopupName);
    auto* bar = put(ui::sprite("baito03.png"), w / 2, cy - 41, 200, kBar);
    put(ui::sprite("baito04.png"), w / 2, cy - 37, 201, kKnob);
    // Falls back to the bar's usual place when its picture is absent, so the fill still lines up.
    const float barX = bar ? bar->getPositionX() : w / 2, barY = bar ? bar->getPositionY() : cy - 41;
    auto* fill = engine::LayerColor::create(engine::Color4B(238, 140, 183, 255), 70, 8);
    fill->setIgnoreAnchorPointForPosition(false);
    // Anchored at its left end, so the scaling in moveSlider stretches the fill to the right only.
    // It starts 70 wide from 70 left of the bar's centre and so ends at the centre, where the knob
    // starts.
    fill->setAnchorPoint(engine::Vec2(0, 0.5f));
    put(fill, barX - 70, barY + 6, 199, kFill);

    const int a = row::integer(*r, kColPriceA), b = row::integer(*r, kColPriceB);
    // Kept in a field because moveSlider and startJob multiply it by the hours later, without
    // looking at the row.
    hourlyPrice_ = a != 0 ? a : b;
    const bool gold = a == 0 && b != 0;
    put(ui::sprite(format("koban%02d.png", gold ? 2 : 1)), w / 2 + 24, cy - 10, 151, kCoin);
    put(ui::label(hoursText(hours_), 14), w / 2 - 40, cy - 10, 201, kHoursText);
    put(ui::label(totalText(hourlyPrice_ * hours_), 14, kRed), w / 2 + 58, cy - 10, 201, kTotal);

    std::string about = row::text(*r, kColAbout);
    Util::replaceAll(about, "/", "\n");
    put(ui::label(about, 12), w / 2, cy + 25, 151, kAbout);
    put(ui::label("要请这位店员来打工吗？", 14), w / 2, cy - 72, 151, kQuestion);

    if (panel) {
        std::vector<engine::MenuItem*> items;
        // The yes button carries the job number in its tag for startJob, while no has the fixed
        // tag that closePopup looks for.
        if (auto* yes = ui::button("buttonA_01.png", [this](engine::Ref* s) { startJob(s); }, i + kYesBase))
            items.push_back(yes);
        if (auto* no = ui::button("buttonA_02.png", [this](engine::Ref* s) { closePopup(s); }, kNo)) {
            items.push_back(no);
            ui::backPresses(panel, no);
        }
        if (!items.empty()) {
            auto* menu = engine::Menu::createWithArray(items);
            menu->alignItemsHorizontallyWithPadding(10);
            const engine::Size ps = panel->getContentSize();
            // The menu is a child of the scaled panel, so the distance is divided by the scale:
            // 102 / 1.15 is about 88.7 in the panel and shows as 102 on the screen.
            menu->setPosition(ps.width / 2, ps.height / 2 - kAnswersBelow / kPanelScale);
            panel->addChild(menu, 51, kPopupMenu);
        }
    }
}

// Turns a knob position into hours. The steps are uneven, 25 points wide up to 170 and 18 from
// there to 224, so 150 gives 4 hours and 180 gives 5.
int JobLayer::hoursAt(int x) {
    if (x <= 95) return 1;
    if (x <= 120) return 2;
    if (x <= 145) return 3;
    if (x <= 170) return 4;
    if (x <= 188) return 5;
    if (x <= 206) return 6;
    if (x <= 224) return 7;
    return 8;
}

void JobLayer::moveSlider(float touchX) {
    auto* knob = getChildByTag(kKnob);
    if (!knob) return;
    int x = static_cast<int>(touchX);
    // The knob is held between 92 and 228. hoursAt gives 1 hour at the low end and 8 at the high
    // end, so the whole range can be reached.
    if (x <= 92) x = 92;
    if (x > 227) x = 228;
    knob->setPositionX(static_cast<float>(x));
    if (auto* fill = getChildByTag(kFill)) {
        auto* bar = getChildByTag(kBar);
        const float barX = bar ? bar->getPositionX() : ui::visibleSize().width / 2;
        // Makes the fill end at the knob. With the bar's centre at 160 and the knob at 195 the
        // scale is (195 - 160 + 70) / 70 = 1.5, so 105 points starting from 90 end at 195.
        fill->setScale((static_cast<float>(x) - barX + 70) / 70, 1);
    }
    // The hours follow the clamped position, not the raw touch, and both labels are rewritten from
    // them so that the popup shows what startJob will book.
    hours_ = hoursAt(x);
    if (auto* l = getChildByTag<engine::Label>(kTotal)) l->setString(totalText(hourlyPrice_ * hours_));
    if (auto* l = getChildByTag<engine::Label>(kHoursText)) l->setString(hoursText(hours_));
}

void JobLayer::startJob(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // Booked already (a second tap in the same frame): nothing more.
    if (!node || runningJob_ != 0) return;
    const int i = node->getTag() - kYesBase;
    const Util::Row* r = row(i);
    if (!r) return;
    // Relies on pushJobBtn having set hourlyPrice_ for this same job. At 30 an hour for 4 hours
    // the balance has to cover 120.
    const int cost = hourlyPrice_ * hours_;
    // The pay is taken when the job is settled, not now; booking only needs
    // the balance to cover it.
    const bool silver = row::integer(*r, kColPriceA) != 0;
    // The whole cost goes to one currency and zero to the other. Codes 7 and 8 stand for too
    // little silver and too little gold, as in the exchange.
    const auto cover = Wallet::instance().canSpend(silver ? cost : 0, silver ? 0 : cost);
    if (cover != Wallet::Result::ok) {
        ErrorLayer::show(this, Wallet::errorCode(cover, 7, 8), 0, kError, kError);
        return;
    }
    // The booking is stored before the flag that announces it. When either fails, runningJob_
    // stays 0 and the popup stays up, so the player can try again.
    if (!Util::updateJob(i, hours_)) {
        ErrorLayer::show(this, ErrorLayer::kStorageError, 0, kError, kError);
        return;
    }
    keys::set(keys::isJobUpdate, true);
    if (!keys::flush()) {
        // The booking went through but its flag did not, so it is taken back with zero hours and
        // rows_ is read again to match.
        Util::updateJob(i, 0);
        rows_ = Util::catalogueJobs();
        ErrorLayer::show(this, ErrorLayer::kStorageError, 0, kError, kError);
        return;
    }
    // Set before the screen goes, because the guard at the top needs it to stop a second tap in
    // the same frame.
    runningJob_ = i;
    ui::playSound("button.mp3");
    // Has to stay the last step: leaving the parent may release this layer, and no member may be
    // used after that.
    removeFromParent();
}

// ---- time and pay so far

std::array<int, 4> JobLayer::paymentSoFar(int j) const {
    const Util::Row* r = row(j);
    if (!r) return {0, 0, 0, 0};
    const std::string start = row::text(*r, kColStart);
    const rules::JobPay pay =
        rules::jobPay(row::integer(*r, kColPriceA), row::integer(*r, kColExpected), Util::secondsBetween(start, row::text(*r, kColEnd)),
                      Util::secondsBetween(start, Util::nowText()));
    return {pay.satisfaction, pay.price, pay.hours, pay.minutes};
}

// Serves both the running and the ended job; ended picks the texts and the buttons. The figures
// are handed in, not worked out here, so that endJob can show those it has settled.
void JobLayer::addJobPopup(int j, const std::array<int, 4>& pay, bool ended) {
    const Util::Row* r = row(j);
    if (!r) return;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, cy = vs.height / 2 - kPopupDrop;
    auto* popup = ModalLayer::create();
    addChild(popup, kJobPopup, kJobPopup);
    auto put = [popup](engine::Node* n, float x, float y, int z, int tag, float anchorX = 0.5f) {
        if (!n) return n;
        // An anchor of 1 makes a caption end left of the centre, and 0 makes its value start right
        // of it, so the two columns stay aligned whatever their length.
        n->setAnchorPoint(engine::Vec2(anchorX, 0.5f));
        n->setPosition(x, y);
        popup->addChild(n, z, tag);
        return n;
    };
    auto* panel = put(ui::sprite("popup004.png"), w / 2, cy, 150, -1);
    if (panel) panel->setScale(kPanelScale);
    put(ui::sprite(format("baito01_%d.png", j)), w / 2, cy + 95, 151, kPicture);
    put(ui::label(row::text(*r, kColName), 16), w / 2, cy + 54, 151, kPopupName);
    put(ui::label(ended ? "「辛苦了喵♪」" : "「可以下班了喵？」", 14), w / 2, cy + 30, 151, kAbout);
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d", pay[2], pay[3]);
    put(ui::label("工作时间", 14), w / 2 - 10, cy - 5, 151, -1, 1);
    put(ui::label(time, 14), w / 2 + 10, cy - 5, 151, -1, 0);
    put(ui::label("支付金额", 14), w / 2 - 10, cy - 30, 151, -1, 1);
    put(ui::sprite("koban01.png"), w / 2 + 10, cy - 30, 151, kCoin, 0);
    put(ui::label(totalText(pay[1]), 14, kRed), w / 2 + 30, cy - 30, 151, kTotal, 0);
    put(ui::label(ended ? "工作结束了。" : "要让店员提前下班吗？", 14), w / 2, cy - 68, 151, kQuestion);
    if (!panel) return;
    std::vector<engine::MenuItem*> items;
    auto close = [this](engine::Ref* s) { closePopup(s); };
    if (ended) {
        // OK has the bare kYesBase as its tag, not kNo, so closePopup skips the part that resets a
        // request and only closes.
        if (auto* ok = ui::button("buttonA_03.png", close, kYesBase)) items.push_back(ok);
    } else {
        if (auto* yes = ui::button("buttonA_01.png", [this](engine::Ref* s) { pushEndJobBtn(s); }, j + kYesBase))
            items.push_back(yes);
        if (auto* no = ui::button("buttonA_02.png", close, kNo)) items.push_back(no);
    }
    if (items.empty()) return;
    // OK once the job has ended, otherwise no: the last button.
    ui::backPresses(popup, items.back());
    auto* menu = engine::Menu::createWithArray(items);
    menu->alignItemsHorizontallyWithPadding(10);
    const engine::Size ps = panel->getContentSize();
    menu->setPosition(ps.width / 2, ps.height / 2 - kAnswersBelow / kPanelScale);
    panel->addChild(menu, 51, kPopupMenu);
}

void JobLayer::showRunningJob() {
    if (getChildByTag(kJobPopup)) return;
    for (const auto& r : rows_)
        if (row::integer(r, kColIsUse) != 0) {
            // The figures are those of the moment of opening; they do not run on while the popup
            // stands.
            addJobPopup(row::integer(r, kColNo), paymentSoFar(row::integer(r, kColNo)), false);
            return;
        }
}

void JobLayer::pushEndJobBtn(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    // Read before the popup is removed, because the sender is a button inside it and may go with
    // it.
    const int j = node->getTag() - kYesBase;
    removeChildByTag(kJobPopup);
    endJob(j);
}

// ---- settlement


const Util::Row* JobLayer::runningRow(const Util::Rows& rows) {
    for (const auto& r : rows)
        if (row::integer(r, kColIsUse) != 0) return &r;
    return nullptr;
}

void JobLayer::endJob(int j) {
    runningJob_ = 0;
    for (int t = kRunningMark; t <= kRunningMark + 4; ++t) removeChildByTag(t);
    const Util::Row* r = row(j);
    // Settled already: the screen goes. A job that promises no satisfaction
    // still ends and is paid by the same rule (which may give nothing).
    if (!r || row::integer(*r, kColIsUse) == 0) {
        removeFromParent();
        return;
    }
    const auto pay = paymentSoFar(j);
    // Copied as text because the undo below needs the old times after the stored row has changed,
    // and r itself does not survive the reload.
    const std::string start = row::text(*r, kColStart), end = row::text(*r, kColEnd);
    const double jobTime = Util::secondsSince(start);
    std::vector<Util::CatReward> rewards;
    for (const auto& cat : Util::catRecords(true)) {
        const Util::Row kind = Util::catalogueKind(row::integer(cat, 5));
        const int rare = row::integer(kind, 1), target = row::integer(kind, 3);
        // A cat that has already reached its kind's target gets nothing more.
        if (row::integer(cat, 9) >= target) continue;
        const int amount = rules::jobReward(pay[0], rare, j);
        const double stay = Util::secondsSince(row::text(cat, 2));
        int add = amount;
        // A cat that has been here no longer than the job gets its part of the amount, rounded
        // down: for 10 points and 30 minutes of a 120 minute job, 2.5 becomes 2. A longer stay
        // earns the full amount. The check for a job time of zero avoids a division by zero.
        if (stay <= jobTime) add = jobTime > 0 ? static_cast<int>(std::floor(amount * stay / jobTime)) : 0;
        // Shares of zero are left out, so only cats that gain something are written.
        if (add > 0) rewards.push_back({row::integer(cat, 0), add});
    }

    // The job ends and the cats get their share in one write; the wage is
    // then taken (even below zero: the work was done) with the flag for the
    // yard. When the wage cannot be stored the job runs on as before.
    const bool settled = Wallet::instance().charge(
        pay[1], 0,
        [&] {
            // The flag is set only after the rows have been settled. The second callback is the
            // way back: it gets the old start and end and the same rewards, so that exactly what
            // was added can be taken off.
            if (!Util::settleJob(j, rewards)) return false;
            keys::set(keys::isJobEnd, true);
            return true;
        },
        [&] { return Util::unsettleJob(j, start, end, rewards); });
    rows_ = Util::catalogueJobs();  // r dangles from here
    if (!settled) {
        // The job goes on; the screen makes way for the message, on the yard
        // when there is one, so the absence notice can settle it later.
        engine::Node* host = getParent() ? getParent() : this;
        // Shown on the parent when there is one, because this layer is removed next and would take
        // its own children with it. Without a parent the layer stays and carries the message
        // itself.
        ErrorLayer::show(host, ErrorLayer::kStorageError, 0, ErrorLayer::kReplyZ, kError);
        if (host != this) removeFromParent();
        return;
    }
    ui::playSound(pay[1] != 0 ? "register.mp3" : "button.mp3");

    // The figures settled, not those of the reloaded row (which now reads as
    // ended with no time worked).
    addJobPopup(j, pay, true);
}

// ---- closing

void JobLayer::removeRequestPopup() {
    removeChildByTag(kPanel);
    for (int t = kBar; t <= kCoin; ++t) removeChildByTag(t);
    for (int t = kTotal; t <= kQuestion; ++t) removeChildByTag(t);
}

void JobLayer::closePopup(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // Brings the request back to its starting state, as the next one shows hours_ without setting
    // it. dragging_ is cleared too, so a finger still down cannot move the next knob.
    if (node && node->getTag() == kNo) {
        setTileMenusEnabled(true);
        removeRequestPopup();
        hours_ = kDefaultHours;
        dragging_ = false;
    }
    if (getChildByTag(kJobPopup)) {
        // When showJobs has set a page, the list is behind the popup and stays open. With page_ at
        // 0 the popup is all there is, so the whole layer goes.
        if (page_ != 0) removeChildByTag(kJobPopup);
        else removeFromParent();
    }
}
