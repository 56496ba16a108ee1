/*
 * Shows the details of one present cat and goes away on a tap. init sets up a full-size layer that
 * takes the touches; showPopup then looks the cat up in the records, keeps its number in catNo_
 * and lays out picture, stars, texts, food icons and gauges. From then on a one-second timer runs
 * refreshLabels, which finds the record again by catNo_ and rewrites the clock. closePopup brings
 * the tutorial keys up to date if needed and removes the layer.
 */
#include "screens/StatusLayer.h"

#include <cstdio>
#include <cstdlib>

#include "data/Keys.h"
#include "data/Row.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "rules/CatRules.h"
#include "ui/Ui.h"

namespace {

constexpr engine::Color3B kYellow{255, 255, 0};
constexpr engine::Color3B kBrown{102, 51, 0};

// A text of the popup at (x, y), anchored on its left or right edge.
engine::Label* label(const std::string& text, float x, float y, bool leftAnchored) {
    auto* l = ui::label(text, 12, engine::Color3B::black(), {leftAnchored ? 0.0f : 1.0f, 0.5f},
                        engine::TextHAlignment::Left);
    l->setPosition(x, y);
    return l;
}

// Compares whole numbers instead of searching the text, so food 1 is not found in "12". Empty
// pieces are skipped because atoi would read them as 0.
bool eatenWhole(const std::string& food, int number) {
    for (const std::string& entry : Util::split(food, ' '))
        if (!entry.empty() && std::atoi(entry.c_str()) == number) return true;
    return false;
}

} // namespace

bool StatusLayer::init() {
    setColor({200, 120, 120});
    setOpacity(0);
    setContentSize(ui::visibleSize());
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch; otherwise neither the ended nor the cancelled handler would
    // run and a tap could not close the popup.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { closePopup(); };
    listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { closePopup(); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// The limits are tested from the highest down and each belongs to the upper band: 0.7 is yellow,
// 0.5 brown, 0.1 light red, and anything lower, negative values included, plain red.
engine::Color3B StatusLayer::appetiteColour(double v) {
    if (v >= 0.7) return kYellow;
    if (v >= 0.3) return kBrown;
    if (v >= 0.1) return {255, 51, 51};
    return {255, 0, 0};
}

std::string StatusLayer::stayClock(long t) {
    // A start time later than now gives a negative stay; it shows as 00:00:00, since the
    // remainders below would turn negative too.
    if (t < 0) t = 0;
    // Each unit is taken off before the next is worked out: 3725 gives s = 5, m = 62 % 60 = 2 and
    // hh = 3600 / 3600 = 1, shown as 01:02:05.
    const long s = t % 60;
    const long m = ((t - s) / 60) % 60;
    const long hh = ((t - s - 60 * m) / 3600) % 3600;
    char text[64];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", hh, m, s);
    return text;
}

void StatusLayer::showPopup(int no) {
    ui::playSound("button.mp3");
    // cat points into this list, so the list has to live until the last use of cat at the end of
    // the method.
    const Util::Rows cats = Util::catRecords(true);
    const Util::Row* cat = nullptr;
    for (std::size_t i = 0; i < cats.size(); ++i)
        if (cats[i].size() >= 13 && row::integer(cats[i], 0) == no) {
            cat = &cats[i];
            catIndex = static_cast<int>(i) + 1;
            break;
        }
    if (!cat) return;
    // Set before refreshLabels is called below, which finds the cat by this number.
    catNo_ = no;
    const int type = row::integer(*cat, 5);
    const Util::Row about = Util::catalogueKind(type);
    const std::string eatable = row::text(about, 6);
    const std::string& food = (*cat)[7];

    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    if (auto* panel = ui::sprite("popup003.png")) {
        panel->setPosition(w / 2, h / 2);
        panel->setScale(1.24f);
        addChild(panel, 10);
    }
    char name[32];
    std::snprintf(name, sizeof name, "cat%03d_01.png", type);
    if (auto* picture = ui::sprite(name)) {
        picture->setPosition(w / 2 - 44, h / 2 + 44);
        addChild(picture, 20);
    }
    const int rare = row::integer(about, 1);
    // Five stars are drawn whatever the rarity: with rare = 3 the first three use list05.png and
    // the last two list06.png.
    for (int j = 1; j <= 5; ++j)
        if (auto* star = ui::sprite(j <= rare ? "list05.png" : "list06.png")) {
            star->setPosition(w / 2 + 10.0f * static_cast<float>(j) + 10, h / 2 + 78);
            addChild(star, 20);
        }
    addChild(label("停留时间", w / 2 + 6, h / 2 + 46, true), 21);
    addChild(label("", w / 2 + 6, h / 2 + 28, true), 21, kClockLabel);
    // Fills the empty clock label at once; the timer would leave it blank for the first second.
    refreshLabels();
    schedule([this](float) { refreshLabels(); }, 1.0f, "changeLabel");

    // Captions end at rowX and the values start 6 points to its right, at w / 2 - 24, so both
    // columns line up whatever the caption's length.
    const float rowX = w / 2 - 30;
    addChild(label("喜好：", rowX, h / 2 - 18, false), 21);
    addChild(label("玩耍：", rowX, h / 2 - 38, false), 21);
    addChild(label("饥饿度：", rowX, h / 2 - 58, false), 21);
    addChild(label("满足度：", rowX, h / 2 - 78, false), 21);

    // Favourites count as eaten by whole number, as the departure payment counts them.
    if (eatable.empty()) {
        addChild(label("什么都吃", w / 2 - 24, h / 2 - 18, true), 21);
    } else {
        int k = 0;
        for (const std::string& entry : Util::split(eatable, ' ')) {
            if (entry.empty()) continue;
            const int number = std::atoi(entry.c_str());
            char icon[32];
            // A favourite not yet eaten shows icon 00 in place of its own, which keeps its slot in
            // the row without telling which food it is.
            std::snprintf(icon, sizeof icon, "foodicon%02d.png", eatenWhole(food, number) ? number : 0);
            if (auto* pic = ui::sprite(icon)) {
                pic->setAnchorPoint({0, 0.5f});
                pic->setPosition(w / 2 + 32.0f * static_cast<float>(k) - 24, h / 2 - 14);
                addChild(pic, 21, type);
            }
            // Counts the slot even if its image could not be loaded, so the later icons keep their
            // places.
            ++k;
        }
    }
    const bool allEaten = Util::isFavouritesEaten(eatable, food);

    const int playLike = row::integer(about, 11);
    addChild(label(playLike == 1 ? "喜欢" : playLike == -1 ? "讨厌" : "普通", w / 2 - 24, h / 2 - 38, true), 21);

    // Draws a frame with a coloured bar over it. The bar is built at full length, 92% of the
    // frame's width, and then scaled by fill; its left-edge anchor makes it shrink towards the
    // start of the gauge. Without the frame image there is no size to go by, so the bar is left
    // out as well.
    auto gauge = [&](int frameTag, float y, float fill, engine::Color3B colour) {
        auto* frame = ui::sprite("gauge05.png");
        if (!frame) return;
        frame->setAnchorPoint({0, 0.5f});
        frame->setPosition(w / 2 - 24, y);
        addChild(frame, 22, frameTag);
        const engine::Size fs = frame->getContentSize();
        auto* bar = engine::LayerColor::create({colour.r, colour.g, colour.b, 255}, fs.width * 0.92f, fs.height / 2);
        bar->setIgnoreAnchorPointForPosition(false);
        bar->setAnchorPoint({0, 0.5f});
        bar->setPosition(w / 2 - 24 + 3.5f, y);
        bar->setScaleX(fill);
        addChild(bar, 24);
    };
    // The same hunger value the cats go by, computed from the record alone.
    const double v = rules::hungerValueOf((*cat)[4], row::integer(about, 7));
    gauge(kAppetiteFrame, h / 2 - 58, static_cast<float>(v), appetiteColour(v));
    const float r = Util::satisfactionGauge(row::integer(*cat, 9), row::integer(about, 3), allEaten);
    // The satisfaction bar turns yellow only once it is full; below 1 it stays brown.
    gauge(kSatisfactionFrame, h / 2 - 78, r, r >= 1 ? kYellow : kBrown);
}

// Does nothing before the clock label exists. Once the cat has left, no record matches and the
// last time shown stays.
void StatusLayer::refreshLabels() {
    auto* clock = getChildByTag<engine::Label>(kClockLabel);
    if (!clock) return;
    // The cat is followed by its record number: cats that leave meanwhile
    // do not move the clock to another cat, and nothing past the list is read.
    for (const Util::Row& cat : Util::catRecords(true))
        if (cat.size() >= 13 && row::integer(cat, 0) == catNo_) {
            clock->setString(stayClock(static_cast<long>(Util::secondsSince(cat[2]))));
            return;
        }
}

void StatusLayer::closePopup() {
    // Runs only while isFirstTouch is unset: the tutorial step moves to 6 and the key is set, so
    // later closings skip this block.
    if (!keys::get(keys::isFirstTouch)) {
        keys::set(keys::step_no, 6);
        keys::set(keys::isNewTutorial, true);
        keys::set(keys::isFirstTouch, true);
        keys::flush();
    }
    // Comes last, as leaving the parent may destroy this layer.
    removeFromParent();
}
