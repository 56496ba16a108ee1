/*
 * Lists the past visits of cats, four to a page, with stay, satisfaction and the koban each visit
 * earned. init loads the records, works out pageCount_ and draws the first page. Swipes and arrow
 * taps both end in pageChange, which clears the old nodes by tag, limits the page number and calls
 * showCatPage. showCatPage itself removes nothing, so a caller that replaces a page must clear it
 * first.
 */
#include "screens/VisitHistoryLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "data/Keys.h"
#include "data/Row.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/Ui.h"

namespace {

// A black text of the history at (x, y), anchored on its left edge.
engine::Label* label(const std::string& text, float size, float x, float y) {
    auto* l = ui::label(text, size, engine::Color3B::black(), {0, 0.5f}, engine::TextHAlignment::Left);
    l->setPosition(x, y);
    return l;
}

std::string pageText(int page, int count) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%d", page, count);
    return buf;
}

// Heights of the four rows from the panel's centre, 55 points apart.
constexpr float kLineY[4] = {87.5f, 32.5f, -22.5f, -77.5f};

} // namespace

// Visits below 100 percent earn nothing. From there on the amount grows with the percentage and
// the fraction is dropped: 150 percent of 3 gives 450, then 4.5, then 4.
int VisitHistoryLayer::earned(int percent, int money) {
    if (percent < 100) return 0;
    const int product = percent * money;
    return static_cast<int>(product * 0.01);
}

bool VisitHistoryLayer::init() {
    setColor({0, 0, 0});
    setOpacity(100);
    const engine::Size vs = ui::visibleSize();
    setContentSize(vs);
    const float w = vs.width, h = vs.height;

    kinds_ = Util::catalogueKinds();
    departed_ = Util::catRecords(false);
    const int n = static_cast<int>(departed_.size());
    // A part page counts as a whole one: 8 visits make 2 pages, 9 make 3. No visits would give 0,
    // so the next line raises that to 1 and the label reads "1/1".
    pageCount_ = n / 4 + (n % 4 != 0 ? 1 : 0);
    if (n == 0) pageCount_ = 1;

    // Used only if the panel image is missing; otherwise the panel's own position and size replace
    // it.
    engine::Vec2 labelAt{w - 10, h / 2};
    if (auto* panel = ui::sprite("popup004.png")) {
        panel->setPosition(w / 2, h / 2 + 18);
        panel->setScale(1.1f, 1.2f);
        addChild(panel, 1, kPanel);
        // The content size leaves out the panel's scale, so the label placed by it lies within the
        // stretched edges.
        const engine::Size ps = panel->getContentSize();
        labelAt = {panel->getPositionX() + ps.width / 2 - 10, panel->getPositionY() - ps.height / 2};
    }
    auto* pageLabel = engine::Label::createWithSystemFont(pageText(1, pageCount_), "Helvetica", 12);
    pageLabel->setColor(engine::Color3B::black());
    pageLabel->setAnchorPoint({1, 0.5f});
    pageLabel->setPosition(labelAt);
    addChild(pageLabel, 20, kPageLabel);

    if (n > 0) showCatPage(1);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        touchX_ = t->getLocation().x;
        touchY_ = t->getLocation().y;
        // Claims the touch, without which onTouchEnded and so the swipe would not follow.
        return true;
    };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) { swipe(touchX_, t->getLocation().x); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// A finger moving left by more than 100 points goes forward, one moving right by more than 100
// goes back; shorter movements do nothing.
void VisitHistoryLayer::swipe(double startX, double endX) {
    const int d = static_cast<int>(startX - endX);
    if (d < -100) pageChange(false);
    else if (d > 100) pageChange(true);
}

void VisitHistoryLayer::showCatPage(int page) {
    page_ = page;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    const std::vector<int> collected = Util::departedKinds(true);
    for (int i = 0; i < 4; ++i) {
        // 0-based place in departed_: row 0 of page 2 is 4 * 1 + 0 = 4.
        const std::size_t index = static_cast<std::size_t>(4 * (page - 1) + i);
        // Ends a part page early; page is tested too because a page below 1 would turn into a huge
        // unsigned index.
        if (page < 1 || index >= departed_.size()) break;
        const Util::Row& visit = departed_[index];
        const int type = row::integer(visit, 5);
        const int percent = row::integer(visit, 12);
        const Util::Row kind = Util::catalogueKind(type);
        bool known = false;
        // Decides only about the name: a kind missing from collected reads "？？？", while its
        // picture is shown all the same.
        for (int k : collected) known = known || k == type;
        const float px = w / 2 - 65, py = h / 2 + 18 + kLineY[i];

        char frame[32];
        std::snprintf(frame, sizeof frame, "cat%03d_01.png", type);
        if (auto* picture = ui::sprite(frame)) {
            picture->setScale(0.65f);
            picture->setPosition(px, py);
            addChild(picture, 20, i + kPicture);
        }
        addChild(label(known ? row::text(kind, 0) : "？？？", 14, px + 40, py + 14), 20, i + kName);
        addChild(label(row::text(visit, 3), 12, px + 40, py - 1), 20, i + kTime);
        char text[32];
        // Satisfaction reads as a share of full: above 100 the visit paid
        // more, which the koban beside it show.
        std::snprintf(text, sizeof text, "%d%%", std::min(percent, 100));
        addChild(label(text, 12, px + 40, py - 16), 20, i + kPercent);
        const std::pair<const char*, int> icons[] = {{"koban01.png", kSilverIcon}, {"koban02.png", kGoldIcon}};
        const float iconX[] = {75, 121};
        for (int k = 0; k < 2; ++k)
            if (auto* icon = ui::sprite(icons[k].first)) {
                icon->setAnchorPoint({0, 0.5f});
                icon->setScale(0.5f);
                icon->setPosition(px + iconX[k], py - 16);
                addChild(icon, 21, i + icons[k].second);
            }
        // Takes the full percentage, not the one capped for display: a visit at 150 percent reads
        // 100% but pays one and a half times the kind's amount.
        std::snprintf(text, sizeof text, "%d枚", earned(percent, row::integer(kind, 4)));
        addChild(label(text, 12, px + 87, py - 16), 21, i + kSilver);
        std::snprintf(text, sizeof text, "%d枚", earned(percent, row::integer(kind, 5)));
        addChild(label(text, 12, px + 133, py - 16), 21, i + kGold);
    }
    auto select = [this](engine::Ref* s) { pushPageArrow(s); };
    auto arrow = [&](int tag, int menuTag, float x, bool back) {
        auto* normal = ui::sprite("sankaku01.png");
        // The item needs two sprites, as one node cannot serve as both its normal and its pressed
        // picture.
        auto* pressed = ui::sprite("sankaku01.png");
        if (!normal || !pressed) return;
        auto* item = engine::MenuItemSprite::create(normal, pressed, select);
        item->setTag(tag);
        if (back) item->setRotation(180);
        auto* menu = engine::Menu::create(item);
        menu->setPosition(x, h / 2 + 18);
        addChild(menu, 24, menuTag);
    };
    // The first page has no back arrow and the last no forward arrow, so a single page has
    // neither.
    if (page != 1) arrow(kBack, kBackMenu, 30, true);
    if (page != pageCount_) arrow(kForward, kForwardMenu, w - 30, false);
}

void VisitHistoryLayer::pageChange(bool forward) {
    // Has to run before showCatPage, whose new nodes carry the same tags and would be added on top
    // of the old ones.
    for (int base : {kPicture, kSilverIcon, kGoldIcon, kName, kTime, kPercent, kSilver, kGold})
        for (int i = 0; i < 4; ++i) removeChildByTag(base + i);
    for (int tag : {kBack, kBackMenu, kForward, kForwardMenu}) removeChildByTag(tag);
    int page = page_ + (forward ? 1 : -1);
    bool changed = true;
    // At either end the page is held and drawn again, and changed keeps the page sound off.
    if (page == 0) page = 1, changed = false;
    else if (page == pageCount_ + 1) page = pageCount_, changed = false;
    showCatPage(page);
    if (auto* l = getChildByTag<engine::Label>(kPageLabel)) l->setString(pageText(page_, pageCount_));
    if (changed && keys::get(keys::isSound)) ui::playSound("pageturn1.mp3");
}

void VisitHistoryLayer::pushPageArrow(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // Any sender other than the back arrow, even a null one, goes forward.
    pageChange(!(node && node->getTag() == kBack));
}
