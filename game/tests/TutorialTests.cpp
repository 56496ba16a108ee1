// The tutorial pages (their texts, runs and end steps) and the yard's side:
// the flag-bus rule and the arrows.
#include <gtest/gtest.h>

#include <fstream>

#include "GameFixture.h"
#include "boot/TutorialLayer.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "yard/Cat.h"
#include "yard/GameLayer.h"

namespace {

// A file in the shipped layout: header, the unused steps -1 and 0, then one
// line per step, CR line ends.
std::string tutorialFile(const char* eol = "\r") {
    std::string t = std::string("step,page,text") + eol + "-1,reserved,x" + eol + "0,reserved,x" + eol;
    // The text names its own step, so a test can tell which page is on show. The slash marks the
    // place of a line break: the raw reader hands it back as it is, the layer's label shows a
    // newline there.
    for (int s = 1; s <= 40; ++s) t += std::to_string(s) + ",p,text " + std::to_string(s) + "/more" + eol;
    return t;
}

// Checks the raw reader without a layer or a file on disk. It cuts at CR alone, takes line step +
// 2 and then the field at index 2, and answers with an empty text when either is missing.
TEST(TutorialText, FieldTwoOfLineStepPlusTwo) {
    const std::string cr = tutorialFile();
    EXPECT_EQ(TutorialLayer::tutorialTextFrom(cr, 1), "text 1/more");
    EXPECT_EQ(TutorialLayer::tutorialTextFrom(cr, 40), "text 40/more");
    EXPECT_EQ(TutorialLayer::tutorialTextFrom(cr, 0), "x");
    // 41 + 2 = 43 is the blank piece behind the last CR: a line that exists but has no third
    // field.
    EXPECT_EQ(TutorialLayer::tutorialTextFrom(cr, 41), "") << "past the last line";
    // -3 + 2 = -1, an index below the header line. It must be caught before the lines are looked
    // up.
    EXPECT_EQ(TutorialLayer::tutorialTextFrom(cr, -3), "") << "before the first";
    // CR LF ends: the LF belongs to the next line's step number, the texts
    // stay the same, and the blank end of the file is no text.
    const std::string crlf = tutorialFile("\r\n");
    // Cut at CR, the line of step 1 reads LF, then "1,p,text 1/more". The stray LF lands in field
    // 0, which has no part in the text.
    for (int s : {1, 2, 17, 40}) EXPECT_EQ(TutorialLayer::tutorialTextFrom(crlf, s), "text " + std::to_string(s) + "/more");
    EXPECT_EQ(TutorialLayer::tutorialTextFrom(crlf, 41), "");
    // LF only: one long line, so no step has a line of its own.
    EXPECT_EQ(TutorialLayer::tutorialTextFrom(tutorialFile("\n"), 1), "");
    // Short lines and extra commas.
    const std::string odd = "h\r-1\r0,a\r1,p\r2,p,\r3,p,first,second\r";
    EXPECT_EQ(TutorialLayer::tutorialTextFrom(odd, 1), "") << "a line of two fields";
    // The line "2,p," has its second comma but nothing behind it, which gives the same empty text
    // as a missing field.
    EXPECT_EQ(TutorialLayer::tutorialTextFrom(odd, 2), "");
    // The text stops at the next comma and "second" is dropped, so a text in the file cannot hold
    // a comma of its own.
    EXPECT_EQ(TutorialLayer::tutorialTextFrom(odd, 3), "first");
    EXPECT_EQ(TutorialLayer::tutorialTextFrom("", 1), "");
}

// Gives the layer its pictures and a text file whose forty texts differ by number. The two helpers
// read the page through its child tags, as the layer builds its nodes itself.
class TutorialTest : public GameFixture {
protected:
    // The base class goes first, because dir_ and the frame helpers come from it.
    void SetUp() override {
        GameFixture::SetUp();
        addCommonFrames();
        // The sizes count in the position checks: popup008.png with 260 x 150 gives the half width
        // 130 and the half height 75 from which the place of the next button is worked out.
        addFrames({{"popup008.png", {260, 150}},
                   {"owner.png", {84, 100}},
                   {"sankaku01.png", {30, 36}},
                   {"yajirushi.png", {56, 40}},
                   {"yajirushi2.png", {66, 34}}});
        // Binary mode keeps the bare CR line ends as written. The stream is a temporary, closed at
        // the end of this statement, so the file is complete before a layer reads it.
        std::ofstream((dir_ / "res" / "tutorial.csv").string(), std::ios::binary) << tutorialFile();
    }
    engine::Scene* runScene() {
        auto* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return scene;
    }
    // The next button of the step on show, or null.
    static engine::MenuItem* nextButton(TutorialLayer* t) {
        // No menu is a normal answer and not an error: a closed run has lost its menu, and the
        // loop over a run's steps ends on this null.
        auto* menu = t->getChildByTag(TutorialLayer::kNextMenu);
        if (!menu || menu->getChildren().empty()) return nullptr;
        // The button is taken as the menu's first child. A first child of another type gives null
        // as well.
        return dynamic_cast<engine::MenuItem*>(menu->getChildren().front().get());
    }
    static std::string text(TutorialLayer* t) {
        auto* label = t->getChildByTag<engine::Label>(TutorialLayer::kText);
        return label ? label->getString() : "<none>";
    }
};

// Pins the layout of the first page with numbers, then takes one step inside the run 1 to 3 to see
// that the page changes in place and that step_no stays as it was.
TEST_F(TutorialTest, StepOneShowsItsTextWithLineBreaksAndNoGuide) {
    auto* scene = runScene();
    auto* t = TutorialLayer::create();
    scene->addChild(t, 11000, 11000);
    t->showStep(1);
    EXPECT_EQ(text(t), "text 1\nmore");
    EXPECT_EQ(t->getOpacity(), 150);
    auto* guide = t->getChildByTag(TutorialLayer::kGuide);
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(guide->isVisible());
    auto* next = nextButton(t);
    ASSERT_NE(next, nullptr);
    // The next button carries 60 + step as its tag. Other tests read the step on show back from
    // it.
    EXPECT_EQ(next->getTag(), 61);
    // The arrow sits inside the widened frame's lower right corner.
    auto* frame = t->getChildByTag(TutorialLayer::kFrame);
    // Only the frame picture is stretched sideways. Positions measured from its right edge must
    // use the stretched half width, 130 * 1.16 = 150.8.
    EXPECT_FLOAT_EQ(frame->getScaleX(), 1.16f);
    auto* menu = t->getChildByTag(TutorialLayer::kNextMenu);
    // 160 is the frame's centre, so the right edge lies at 310.8 and the button 26 inside it, at
    // 284.8.
    EXPECT_FLOAT_EQ(menu->getPositionX(), 160 + 130 * 1.16f - 26);
    // The frame's centre is at 304 and its lower edge 75 below, at 229. The button stands 20 above
    // that edge, at 249.
    EXPECT_FLOAT_EQ(menu->getPositionY(), 304 - 75 + 20);
    // The label starts at the frame's left text margin, 40 above its centre.
    auto* label = t->getChildByTag(TutorialLayer::kText);
    // The text starts 24 inside a left edge taken as 160 - 150 = 10, so at 34. This margin uses
    // 150 and not the 150.8 of the stretched frame.
    EXPECT_FLOAT_EQ(label->getPositionX(), 160 - 150 + 24);
    EXPECT_FLOAT_EQ(label->getPositionY(), 344);

    // The guide node fetched before the press is read again after it. It has to stay the same node
    // through a step change, merely hidden or shown.
    next->activate();
    EXPECT_EQ(text(t), "text 2\nmore");
    EXPECT_TRUE(guide->isVisible()) << "the guide appears from step 2";
    EXPECT_EQ(keys::get(keys::step_no), 0) << "inside a run nothing is recorded";
}

// Plays the runs through the next button, as a player would, and checks where a run closes, what
// it stores in step_no and whether it raises isNewTutorial for the yard.
TEST_F(TutorialTest, EveryRunEndsAtItsStepAndTellsTheYardWhereItShould) {
    // Both ends of a run are included; first equal to last is a single page. tellsYard is the
    // value expected in isNewTutorial once the run has closed.
    struct Run { int first, last; bool tellsYard; };
    // The runs join without a gap from 1 to 40, so each step is shown once. A step added to a run,
    // or a run cut in two, needs its row changed here and its neighbours kept in line.
    const Run runs[] = {{1, 3, true},    {4, 4, true},    {5, 5, true},    {6, 6, false},   {7, 7, true},
                        {8, 9, true},    {10, 10, false}, {11, 12, true},  {13, 13, true},  {14, 14, false},
                        {15, 17, false}, {18, 18, false}, {19, 20, true},  {21, 21, false}, {22, 24, true},
                        {25, 25, false}, {26, 27, false}, {28, 29, false}, {30, 31, false}, {32, 32, false},
                        {33, 34, false}, {35, 35, false}, {36, 37, false}, {38, 38, false}, {39, 39, false},
                        {40, 40, false}};
    auto* scene = runScene();
    for (const Run& r : runs) {
        // Both keys are put back, or the end of the run before would pass for the result of this
        // one.
        keys::set(keys::step_no, 0);
        keys::set(keys::isNewTutorial, false);
        // The layer takes itself out of the scene at the end of its run. This reference keeps it
        // alive, so that its parent and menu can still be asked for afterwards.
        engine::RefPtr<TutorialLayer> t(TutorialLayer::create());
        scene->addChild(t.get(), 11000);
        t->showStep(r.first);
        int shown = r.first;
        // For the run 1 to 3 the body goes round three times. The first two presses lead to steps
        // 2 and 3; the third closes the layer, shown stays 3, and the missing menu ends the loop.
        while (auto* next = nextButton(t.get())) {
            EXPECT_EQ(next->getTag(), 60 + shown);
            EXPECT_EQ(text(t.get()), "text " + std::to_string(shown) + "\nmore");
            // Steps 29, 31 and 37 are told without the guide.
            EXPECT_EQ(t->getChildByTag(TutorialLayer::kGuide)->isVisible(),
                      shown >= 2 && shown != 29 && shown != 31 && shown != 37) << shown;
            next->activate();
            if (t->getParent()) ++shown;
            // Stops at once when a run goes on beyond its last step, instead of walking through
            // the pages that follow.
            ASSERT_LE(shown, r.last) << "run from " << r.first;
        }
        EXPECT_EQ(t->getParent(), nullptr) << "the layer closes itself";
        EXPECT_EQ(shown, r.last) << "run from " << r.first;
        EXPECT_EQ(keys::get(keys::step_no), r.last);
        EXPECT_EQ(keys::get(keys::isNewTutorial), r.tellsYard) << r.last;
    }
}

// The text is read from the file at the time of the call. With the file removed, a step that was
// readable a moment ago gives an empty text, so nothing is kept from the first read.
TEST_F(TutorialTest, TheTextComesFromTheResourceFile) {
    EXPECT_EQ(TutorialLayer::tutorialText(15), "text 15/more");
    std::filesystem::remove(dir_ / "res" / "tutorial.csv");
    EXPECT_EQ(TutorialLayer::tutorialText(15), "") << "no file, no text";
}

// Steps 1 and 3 sound with isSound off, step 4 with isSound off stays silent, and step 15 with it
// on sounds. So the setting starts to count at the run after step 3.
TEST_F(TutorialTest, TheNextButtonSoundsDuringRegistrationWhateverTheSetting) {
    auto audio = std::make_unique<engine::NullAudioEngine>();
    // The recorder is handed over in the next line, so a plain pointer is kept for reading its
    // calls. It may be used as long as that engine stays installed.
    auto* calls = audio.get();
    engine::AudioEngine::install(std::move(audio));
    auto* scene = runScene();
    auto effects = [&] {
        int n = 0;
        for (const auto& c : calls->calls()) n += c.what == "effect" && c.file == "button.mp3";
        return n;
    };
    struct Case { int step; bool sound; int plays; };
    for (Case c : {Case{1, false, 1}, Case{3, false, 1}, Case{4, false, 0}, Case{15, true, 1}}) {
        keys::set(keys::isSound, c.sound);
        // The recorder is emptied per case, so the number counted belongs to this one press.
        calls->clear();
        auto* t = TutorialLayer::create();
        scene->addChild(t);
        t->showStep(c.step);
        nextButton(t)->activate();
        EXPECT_EQ(effects(), c.plays) << c.step;
    }
    // Leaves a fresh recorder for the tests that follow. From here on the pointer calls must not
    // be used.
    engine::AudioEngine::install(std::make_unique<engine::NullAudioEngine>());
}

// Pictures still missing: the page can still be read and left.
class BareTutorialTest : public GameFixture {};

// No frames are added here, so the layer has no button picture to build on. The text is still
// shown, and a tap far from the button's usual place does what the button would: 2 to 3, then the
// end of the run.
TEST_F(BareTutorialTest, WithoutItsPicturesAPageIsLeftByATapAnywhere) {
    std::ofstream((dir_ / "res" / "tutorial.csv").string(), std::ios::binary) << tutorialFile();
    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    stepFrames(1);
    engine::RefPtr<TutorialLayer> t(TutorialLayer::create());
    scene->addChild(t.get(), 11000);
    t->showStep(2);
    auto* label = t->getChildByTag<engine::Label>(TutorialLayer::kText);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "text 2\nmore");
    // Down and up at one point make a tap. The frame afterwards lets the layer act on it before
    // the test looks.
    auto tap = [&] {
        engine::Director::getInstance()->injectTouchBegan(0, engine::Vec2(40, 40));
        engine::Director::getInstance()->injectTouchEnded(0, engine::Vec2(40, 40));
        stepFrames(1);
    };
    tap();
    // The label is fetched anew instead of using the pointer from before the tap, which need not
    // outlive a step change.
    EXPECT_EQ(t->getChildByTag<engine::Label>(TutorialLayer::kText)->getString(), "text 3\nmore");
    tap();
    EXPECT_EQ(t->getParent(), nullptr);
    // Leaving by tap stores the run's last step just as leaving by the button does.
    EXPECT_EQ(keys::get(keys::step_no), 3);
}

// Puts the guide into a real yard. The arrows are placed from nodes found by tag, so the fixture
// sets those nodes at known points and the tests can expect exact positions.
class YardTutorialTest : public TutorialTest {
protected:
    GameLayer* makeYard() {
        // The tables are reset before the yard is created, so that it does not start from what a
        // former case left in them.
        Util::resetKindAndItemTables();
        auto* scene = GameLayer::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        auto* yard = dynamic_cast<GameLayer*>(scene->getChildren().front().get());
        // The HUD and menu bar nodes the arrows point at, where the HUD puts
        // them: buttons alone in menus, the menu bar background.
        addHudNode(yard, GameLayer::kTutorialSatisfactionMenu, {130, 540});
        addHudNode(yard, GameLayer::kTutorialCatnipMenu, {52, 530});
        addHudNode(yard, GameLayer::kTutorialExchangeMenu, {290, 529.5f});
        // A bar the yard already has is kept. The bar's arrows are offsets from (160, 55): step 7
        // at -110 and +35, step 9 at -64 and +50, step 20 at 0 and +50, step 32 at +64 and +50.
        if (!yard->getChildByTag(GameLayer::kTutorialMenuBar)) {
            auto* bar = engine::Sprite::create();
            bar->setPosition(160, 55);
            yard->addChild(bar, 20, GameLayer::kTutorialMenuBar);
        }
        return yard;
    }
    static void addHudNode(GameLayer* yard, int tag, engine::Vec2 at) {
        // A node the yard made under this tag goes first, otherwise a search by tag could find
        // that one instead of the node placed here.
        yard->removeChildByTag(tag);
        auto* item = engine::MenuItemSprite::create(engine::Sprite::create(), engine::Sprite::create(), nullptr);
        auto* menu = engine::Menu::create(item);
        menu->setPosition(at);
        yard->addChild(menu, 21, tag);
    }
    static TutorialLayer* page(GameLayer* yard) { return yard->getChildByTag<TutorialLayer>(GameLayer::kTutorialPage); }
    // 0 means no page, -1 a page without a next button, and otherwise the step, from the button's
    // tag: 64 - 60 = 4.
    static int pageShown(GameLayer* yard) {
        auto* p = page(yard);
        if (!p) return 0;
        auto* next = nextButton(p);
        return next ? next->getTag() - 60 : -1;
    }
};

// Covers the step that follows a raised flag. After 3 the page of 4 opens, after 6 that of 7,
// while 21 and 25 open their own page, 4 and 5 get an arrow, and 12 and 13 show nothing.
TEST_F(YardTutorialTest, RaisedFlagShowsTheArrowOrPageOfTheStep) {
    // 0 = neither page nor arrow; a negative number = the arrow of that step.
    const std::pair<int, int> cases[] = {{4, -4},  {5, -5},  {7, -7},  {9, -9},  {20, -20}, {24, -24}, {12, 0}, {13, 0},
                                         {21, 21}, {25, 25}, {3, 4},   {6, 7},   {8, 9},    {15, 16},  {22, 23},
                                         {26, 27}, {38, 39}};
    for (auto [step, expected] : cases) {
        keys::set(keys::step_no, 40);  // a yard made at a finished guide shows nothing of its own
        keys::set(keys::isNewTutorial, false);
        GameLayer* yard = makeYard();
        // The step is set after the yard was made, so what appears comes from the raised flag in
        // the next frame and not from the yard's creation.
        keys::set(keys::step_no, step);
        keys::set(keys::isNewTutorial, true);
        keys::flush();
        yard->guide().setLessonPending(true);
        stepFrames(1);
        // One frame must take both marks down, the stored key and the guide's own. If one stayed
        // up, the same step would be shown again.
        EXPECT_FALSE(keys::get(keys::isNewTutorial)) << step;
        EXPECT_FALSE(yard->guide().lessonPending()) << step;
        EXPECT_EQ(pageShown(yard), expected > 0 ? expected : 0) << step;
        EXPECT_EQ(yard->getChildByTag(GameLayer::kTutorialArrow) != nullptr, expected < 0) << step;
        EXPECT_EQ(keys::get(keys::step_no), step) << "showing changes no step";
    }
}

// Step 8 is the special case: its page returns by itself if isFirstEat is set, and without it
// nothing happens. For 3, 6, 7 and 24 creation merely raises the flag and leaves the showing to a
// later frame.
TEST_F(YardTutorialTest, ARestartShowsAgainWhatTheGuideHadOnScreen) {
    // step, isFirstEat → the yard, as it is made, shows the first meal's page
    // again, or raises the flag that brings back the step's page or arrow.
    struct Case { int step; bool ate; bool page8; bool flag; };
    for (Case c : {Case{3, false, false, true}, Case{6, false, false, true}, Case{7, false, false, true},
                   Case{24, false, false, true}, Case{8, true, true, false}, Case{8, false, false, false},
                   Case{12, false, false, false}, Case{21, false, false, false}, Case{30, false, false, false}}) {
        Util::resetKindAndItemTables();
        keys::set(keys::step_no, c.step);
        keys::set(keys::isFirstEat, c.ate);
        keys::set(keys::isNewTutorial, false);
        keys::flush();
        // The yard is made without a scene and without stepping a frame. The flag is therefore
        // seen as creation left it, before a frame could take it down.
        engine::RefPtr<GameLayer> yard(GameLayer::create());
        ASSERT_NE(yard.get(), nullptr);
        EXPECT_EQ(pageShown(yard.get()) == 8, c.page8) << c.step;
        EXPECT_EQ(keys::get(keys::isNewTutorial), c.flag) << c.step;
        EXPECT_EQ(keys::get(keys::step_no), c.step) << "showing again changes no step";
    }
}

TEST_F(YardTutorialTest, ArrowsPointAtTheirButtons) {
    GameLayer* yard = makeYard();
    // The door hangs in the yard node but the arrow in the layer, so the door's position goes
    // through world space into the layer's space before the two are compared.
    auto* door = yard->yardNode()->getChildByTag(GameLayer::kSlidingDoor);
    const engine::Vec2 doorAt = door ? yard->convertToNodeSpace(door->getParent()->convertToWorldSpace(door->getPosition()))
                                     : engine::Vec2();
    struct Case { int step; engine::Vec2 at; float rotation; };
    // The arrow's picture is turned and not exchanged: 90 for an arrow below its target, -90 for
    // one above the menu bar, -45 for step 7. Step 2 has no target, and its arrow stays unturned
    // at the origin.
    std::vector<Case> cases = {{4, {52, 474}, 90},     {7, {50, 90}, -45},     {9, {96, 105}, -90},
                               {20, {160, 105}, -90},  {21, {130, 490}, 90},   {24, {290, 493.5f}, 90},
                               {32, {224, 105}, -90},  {2, {0, 0}, 0}};
    if (door) cases.push_back({5, {doorAt.x, doorAt.y - 56}, 90});
    for (const Case& c : cases) {
        // The arrow of the case before is left in place on purpose. The new call has to replace
        // it, which the count after the loop confirms.
        yard->guide().arrow(c.step);
        auto* arrow = yard->getChildByTag<engine::Sprite>(GameLayer::kTutorialArrow);
        ASSERT_NE(arrow, nullptr) << c.step;
        EXPECT_EQ(arrow->getLocalZOrder(), 1300);
        EXPECT_FLOAT_EQ(arrow->getPositionX(), c.at.x) << c.step;
        EXPECT_FLOAT_EQ(arrow->getPositionY(), c.at.y) << c.step;
        EXPECT_FLOAT_EQ(arrow->getRotation(), c.rotation) << c.step;
        EXPECT_EQ(arrow->getNumberOfRunningActions(), 1u) << "blinking";
    }
    // Only one arrow at a time.
    int arrows = 0;
    for (const auto& child : yard->getChildren()) arrows += child->getTag() == GameLayer::kTutorialArrow;
    EXPECT_EQ(arrows, 1);

    // Blinking forever: still there long after.
    yard->guide().arrow(7);
    stepFrames(600);
    EXPECT_NE(yard->getChildByTag(GameLayer::kTutorialArrow), nullptr);

    // A button that is not on the screen gets no arrow.
    yard->removeChildByTag(GameLayer::kTutorialExchangeMenu);
    // The step 24 arrow is asked for while the step 7 arrow is still up. The old one has to go
    // even though no new one can be placed.
    yard->guide().arrow(24);
    EXPECT_EQ(yard->getChildByTag(GameLayer::kTutorialArrow), nullptr);
}

// passArrow does two things, removing the arrow and moving step_no on by one, and the second must
// not depend on the first: the call for step 8 finds no arrow and still stores 9.
TEST_F(YardTutorialTest, DelArrowRemovesItAndMovesTheStepOn) {
    GameLayer* yard = makeYard();
    keys::set(keys::step_no, 7);
    yard->guide().arrow(7);
    ASSERT_NE(yard->getChildByTag(GameLayer::kTutorialArrow), nullptr);
    yard->guide().passArrow(7);
    EXPECT_EQ(yard->getChildByTag(GameLayer::kTutorialArrow), nullptr);
    EXPECT_EQ(keys::get(keys::step_no), 8);
    yard->guide().passArrow(8);  // no arrow: the step still moves on
    EXPECT_EQ(keys::get(keys::step_no), 9);
}

TEST_F(YardTutorialTest, StrokingArrowBlinksAtTheStrokedCatAndGoes) {
    std::map<std::string, std::pair<int, int>> catFrames;
    for (int f = 1; f <= 14; ++f) {
        char name[32];
        // The two-digit number gives cat001_01.png to cat001_14.png. The frames must be there
        // before the cat of kind 1 is created.
        std::snprintf(name, sizeof name, "cat001_%02d.png", f);
        catFrames[name] = {60, 60};
    }
    addFrames(catFrames);
    GameLayer* yard = makeYard();
    yard->guide().arrow(13);
    EXPECT_EQ(yard->getChildByTag(GameLayer::kTutorialArrow), nullptr) << "no cat is stroked";

    Cat* cat = Cat::create(1);
    ASSERT_NE(cat, nullptr);
    cat->setPosition(200, 180);
    yard->yardNode()->addChild(cat, 1, 1);
    // The record goes in before the roster is loaded, since the roster takes its cats from the
    // stored visits. Without it the cat in the yard node would have no slot in which the guide
    // could find it stroked.
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    yard->roster().load();  // the cat's slot
    // The stroking is set by hand instead of by touches, so the test depends on the arrow alone.
    cat->stroked = true;
    cat->strokeTimer = 100;
    yard->guide().arrow(13);
    auto* arrow = yard->getChildByTag<engine::Sprite>(GameLayer::kTutorialArrow);
    ASSERT_NE(arrow, nullptr);
    // The cat's position is in the yard node's space and has to be brought into the layer's, where
    // the arrow lives.
    const engine::Vec2 catAt = yard->convertToNodeSpace(yard->yardNode()->convertToWorldSpace(cat->getPosition()));
    EXPECT_FLOAT_EQ(arrow->getPositionX(), catAt.x);
    EXPECT_FLOAT_EQ(arrow->getPositionY(), catAt.y);
    // The two checks enclose the 1.5 s: at 60 frames a second, 80 frames are 1.33 s and 100 frames
    // are 1.67 s.
    stepFrames(80);
    EXPECT_NE(yard->getChildByTag(GameLayer::kTutorialArrow), nullptr);
    stepFrames(20);
    EXPECT_EQ(yard->getChildByTag(GameLayer::kTutorialArrow), nullptr) << "gone after 1.5 s";
}

// Opens a page directly, without flag or pending mark. Step 39 is a run of one page, so a single
// press closes it and stores 39.
TEST_F(YardTutorialTest, SetTutorialOpensThePageOverTheYard) {
    GameLayer* yard = makeYard();
    yard->guide().show(39);
    auto* p = page(yard);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getLocalZOrder(), 15000);
    EXPECT_EQ(pageShown(yard), 39);
    nextButton(p)->activate();
    EXPECT_EQ(page(yard), nullptr);
    EXPECT_EQ(keys::get(keys::step_no), 39);
    EXPECT_FALSE(keys::get(keys::isNewTutorial)) << "39 is no hand-over step";
}

} // namespace
