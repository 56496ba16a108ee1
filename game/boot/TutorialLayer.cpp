/*
 * Shows the guide's pages over a dimmed screen and walks from step to step until a run ends. init
 * sets up what lasts for the whole run, then showStep puts up the text and arrow of one step. The
 * arrow, or a touch anywhere when there is none, leads to advance, which shows the following step
 * or stores the finished one and removes the layer. The arrow carries its step in its tag, while
 * the touch reads step_, which stays 0 until showStep is called.
 */
#include "boot/TutorialLayer.h"

#include <algorithm>

#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {
constexpr int kEndSteps[] = {3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 17, 18, 20, 21,
                             24, 25, 27, 29, 31, 32, 34, 35, 37, 38, 39, 40};
// Looked up only after isEndStep has matched, so a step listed here has no effect unless kEndSteps
// holds it too.
constexpr int kYardSteps[] = {3, 4, 5, 7, 9, 12, 13, 20, 24};
}  // namespace

bool TutorialLayer::init() {
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    setColor(engine::Color3B(0, 0, 0));
    setOpacity(150);
    setContentSize(vs);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // Without its arrow picture a page could never be left: the whole page
    // then serves as the next button.
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) {
        if (step_ > 0 && !getChildByTag(kNextMenu)) advance(step_);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    ui::backIgnored(this);  // a page of the guide must be read

    // Both pictures are optional. The guide is placed from the frame's top edge and so comes only
    // with it: on a frame 150 high its foot stands 75 - 22 = 53 above the centre.
    if (auto* frame = ui::sprite("popup008.png")) {
        frame->setPosition(w / 2, h / 2 + 20);
        addChild(frame, 1, kFrame);
        if (auto* guide = ui::sprite("owner.png")) {
            guide->setAnchorPoint(engine::Vec2(0.5f, 0));
            guide->setPosition(frame->getPositionX(), frame->getPositionY() + frame->getContentSize().height / 2 - 22);
            guide->setVisible(false);
            addChild(guide, 2, kGuide);
        }
    }
    return true;
}

std::string TutorialLayer::tutorialTextFrom(const std::string& fileText, int step) {
    if (step < -2) return {};
    // Lines end with CR. In a file with CR LF ends the LF falls at the start
    // of the next line's field 0, so field 2 reads the same either way.
    std::size_t want = static_cast<std::size_t>(step + 2);
    std::size_t begin = 0;
    for (std::size_t line = 0; line < want; ++line) {
        std::size_t cr = fileText.find('\r', begin);
        if (cr == std::string::npos) return {};
        begin = cr + 1;
    }
    std::size_t end = fileText.find('\r', begin);
    const std::string line = fileText.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    std::size_t c1 = line.find(',');
    if (c1 == std::string::npos) return {};
    std::size_t c2 = line.find(',', c1 + 1);
    if (c2 == std::string::npos) return {};
    // A comma inside the wording cuts it short: "1,a,Hello, you" gives "Hello".
    std::size_t c3 = line.find(',', c2 + 1);
    return line.substr(c2 + 1, c3 == std::string::npos ? std::string::npos : c3 - c2 - 1);
}

std::string TutorialLayer::tutorialText(int step) {
    auto& files = engine::FileUtils::getInstance();
    return tutorialTextFrom(files.getStringFromFile("tutorial.csv"), step);
}

bool TutorialLayer::isEndStep(int step) {
    return std::find(std::begin(kEndSteps), std::end(kEndSteps), step) != std::end(kEndSteps);
}

bool TutorialLayer::raisesNewTutorial(int step) {
    return std::find(std::begin(kYardSteps), std::end(kYardSteps), step) != std::end(kYardSteps);
}

void TutorialLayer::showStep(int step) {
    std::string text = tutorialText(step);
    Util::replaceAll(text, "/", "\n");

    if (auto* guide = getChildByTag(kGuide)) {
        // Runs before the hiding below, so the guide hidden at 29 comes back at 30 and is hidden
        // again at 31.
        if (step >= 2 && !guide->isVisible()) guide->setVisible(true);
        if (step == 29 || step == 31 || step == 37) guide->setVisible(false);
    }

    // Set before the early return for a missing arrow, because the touch handler then needs it to
    // leave the page.
    step_ = step;
    // Laid out on the frame; without its picture, on the place and size it has.
    const engine::Size vs = ui::visibleSize();
    auto* frame = getChildByTag(kFrame);
    if (frame) frame->setScale(1.16f, 1.0f);
    const float W = frame ? frame->getContentSize().width : 260;
    const float H = frame ? frame->getContentSize().height : 150;
    const engine::Vec2 c = frame ? frame->getPosition() : engine::Vec2(vs.width / 2, vs.height / 2 + 20);

    removeChildByTag(kText);
    auto* label = engine::Label::createWithSystemFont(text, "Helvetica", 12, engine::Size(W, 0),
                                                      engine::TextHAlignment::Left);
    label->setColor(engine::Color3B(0, 0, 0));
    label->setAnchorPoint(engine::Vec2(0, 1));
    label->setPosition(c.x - (W + 40) / 2 + 24, c.y + 40);
    addChild(label, 2, kText);

    // The arrow uses the same picture pressed and released.
    removeChildByTag(kNextMenu);
    auto* normal = ui::sprite("sankaku01.png");
    auto* pressed = ui::sprite("sankaku01.png");
    if (!normal || !pressed) return;
    auto* next = engine::MenuItemSprite::create(normal, pressed, [this](engine::Ref* s) { pushNextBtn(s); });
    next->setTag(kNextBase + step);
    next->setScale(0.6f);
    next->setRotation(90);
    auto* menu = engine::Menu::create(next);
    // W is the width before the 1.16 stretch, so the factor is applied by hand: with the fallback
    // 260 the edge lies 150.8 right of the centre and the arrow 124.8.
    const float right = c.x + W * 1.16f / 2;
    const float bottom = c.y - H / 2;
    menu->setPosition(right - 26, bottom + 20);
    addChild(menu, 5, kNextMenu);
}

void TutorialLayer::pushNextBtn(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    advance(node->getTag() - kNextBase);
}

void TutorialLayer::advance(int s) {
    // During registration the sound setting does not exist yet.
    if (s >= 1 && s <= 3) ui::playSoundAlways("button.mp3");
    else ui::playSound("button.mp3");

    // Removing the layer from its parent may drop the last other reference, so this one keeps it
    // alive until the method returns.
    engine::RefPtr<TutorialLayer> keep(this);
    removeChildByTag(kText);
    removeChildByTag(kNextMenu);
    if (isEndStep(s)) {
        // Step 7 stores 7 and raises the flag, step 6 only stores 6, and step 8 is no end and goes
        // on to 9.
        keys::set(keys::step_no, s);
        if (raisesNewTutorial(s)) keys::set(keys::isNewTutorial, true);
        keys::flush();
        removeFromParent();
        return;
    }
    showStep(s + 1);
}
