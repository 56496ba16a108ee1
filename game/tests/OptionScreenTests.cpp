// The options menu, the help screens and the settings screen (switches and
// the owner name change).
#include <algorithm>
#include <optional>

#include "MenuFixture.h"
#include "MenuLoopbackPeer.h"
#include "boot/ErrorLayer.h"
#include "boot/IntroLayer.h"
#include "boot/LoadingLayer.h"
#include "engine/AudioEngine.h"
#include "engine/EditBox.h"
#include "engine/HttpClient.h"
#include "engine/MessageBox.h"
#include "engine/NodeInfo.h"
#include "engine/WriteFaults.h"
#include "online/Online.h"
#include "screens/OptionLayer.h"
#include "screens/PlayInfoLayer.h"
#include "screens/SettingsLayer.h"

namespace {

// The placeholder for a missing node makes a comparison fail with a readable text instead of
// dereferencing null.
std::string picture(const engine::Node* n) { return n ? engine::describeNode(n).picture : "<none>"; }

// The code shown by an error popup among parent's children (0: none), and its restart flag.
int errorCode(engine::Node* parent, int* flag = nullptr) {
    if (!parent) return 0;
    for (const auto& child : parent->getChildren()) {
        auto* popup = dynamic_cast<ErrorLayer*>(child.get());
        if (!popup) continue;
        // The code is worked back from the popup's title, the first text of each listed code. A
        // popup with any other title reads as 0, so a new code has to be added here before a test
        // can expect it.
        for (int code : {80, 81, 82, 100, 101, 102, 103}) {
            const std::string title = ErrorLayer::errorTexts(code)[0];
            for (const auto& n : popup->getChildren())
                if (auto* l = dynamic_cast<engine::Label*>(n.get()); l && l->getString() == title) {
                    // The tag of the first button in menu 650 carries the restart flag, 1 for
                    // restart and 0 for none. Without such a button the flag is left as it was,
                    // which is why callers start it at -1.
                    if (flag)
                        if (auto* menu = popup->getChildByTag(650); menu && !menu->getChildren().empty())
                            *flag = menu->getChildren().front()->getTag();
                    return code;
                }
        }
    }
    return 0;
}

} // namespace

// Adds to MenuFixture what the option screens need: their frames, owner 1 named Mika with both
// switches on, and recorders for message boxes and audio.
class OptionScreen : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::map<std::string, std::pair<int, int>> f{
            {"popup002.png", {170, 112}},  {"nyuuryoku.png", {40, 26}},  {"buttonA_03.png", {72, 34}},
            {"buttonA_04.png", {72, 34}},  {"sound01.png", {80, 30}},    {"sound02.png", {80, 30}},
            {"tsuuchi01.png", {80, 30}},   {"tsuuchi02.png", {80, 30}},  {"owner.png", {60, 70}},
        };
        for (int k = 1; k <= 8; ++k) f[name("buttonB_%02d.png", k)] = {200, 46};
        for (int k = 1; k <= 12; ++k) f[name("playinfo%02d.png", k)] = {200, 40};
        addFrames(f);
        keys::set(keys::ownerNo, 1);
        keys::set(keys::owner, "Mika");
        keys::set(keys::isSound, true);
        keys::set(keys::isPush, true);
        keys::flush();
        // Records each box in place of showing it. Web pages and push changes arrive this way too,
        // as a title and a text.
        engine::setMessageBoxHandler([this](const std::string& t, const std::string& m) { boxes.emplace_back(t, m); });
        // This engine plays nothing and keeps a list of the calls made to it, which audio() and
        // effects() read.
        engine::AudioEngine::install(std::make_unique<engine::NullAudioEngine>());
        // The client is polled by the director, so a reply is only seen while frames run; tests
        // that wait for one use framesUntil().
        engine::Director::getInstance()->setNetworkPoll([] { engine::HttpClient::getInstance().poll(); });
        // By default the server address points at a closed port, so a test that wants an answer
        // has to start its own LoopbackPeer and call useServer() before the request.
        useServer("http://127.0.0.1:" + std::to_string(LoopbackPeer::closedPort()) + "/");
    }
    void TearDown() override {
        // The handler captures this fixture, so it is removed before the object is destroyed.
        engine::setMessageBoxHandler(nullptr);
        online::shutdown();
        MenuFixture::TearDown();
    }
    static void useServer(const std::string& url) { online::configure({url, url, "", "k"}); }
    // The cast to a reference throws if another engine has been installed in the meantime.
    static engine::NullAudioEngine& audio() { return dynamic_cast<engine::NullAudioEngine&>(engine::AudioEngine::get()); }
    // Counts since the last audio().clear(), so a test clears the list right before the action it
    // measures.
    static int effects(const std::string& file) {
        int n = 0;
        for (const auto& c : audio().calls()) n += c.what == "effect" && c.file == file ? 1 : 0;
        return n;
    }

    // Builds a new yard on each call, so pointers into an earlier yard must not be kept across it.
    // Returns null when the options did not open.
    OptionLayer* openOptions() {
        openYard();
        pressMenu(GameLayer::kMenuOptions);
        return yard_->getChildByTag<OptionLayer>(GameLayer::kOptions);
    }
    void pressOption(OptionLayer* options, int tag) { press(button(options, OptionLayer::kOptionMenu, tag)); }
    SettingsLayer* openSettings() {
        auto* options = openOptions();
        pressOption(options, 2063);
        // A failed ASSERT in press() leaves only press() itself, so options can still be null here
        // and is checked again.
        return options ? options->getChildByTag<SettingsLayer>(OptionLayer::kSubScreen) : nullptr;
    }
    // Sends a real touch through the director, where press() calls activate() directly, so the
    // node must be reachable on the screen. The point is the corner of the world box plus half the
    // size: an 80 by 30 switch at 100, 200 is touched at 140, 215.
    void tapOn(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        const engine::Vec2 p = engine::describeNode(n).worldBox.origin +
                               engine::Vec2(n->getBoundingBox().size.width / 2, n->getBoundingBox().size.height / 2);
        auto* d = engine::Director::getInstance();
        // Began and ended share the touch id and the point, which makes the pair a tap and not a
        // drag.
        d->injectTouchBegan(1, p);
        d->injectTouchEnded(1, p);
        stepFrames(1);
    }

    // Pairs of title and text, oldest first. Tests clear it before an action to count just the
    // boxes of that action.
    std::vector<std::pair<std::string, std::string>> boxes;
};

TEST_F(OptionScreen, MenuHasSevenButtonsAndOpensTheWebPages) {
    auto* options = openOptions();
    ASSERT_NE(options, nullptr);
    auto* menu = options->getChildByTag(OptionLayer::kOptionMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getLocalZOrder(), 31);
    // Eight tags from 2060 to 2067 are tried and 2064 must be the one without a button, which
    // leaves seven.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(button(options, OptionLayer::kOptionMenu, 2060 + k) != nullptr, 2060 + k != 2064) << k;
    // The column (46-point pictures with 5 points of air) stays under the
    // title ribbon (h/2 + 175, 42 high) and above the menu bar.
    float top = 0, bottom = 1e9f;
    for (const auto& item : menu->getChildren()) {
        const engine::Rect b = engine::describeNode(item.get()).worldBox;
        // Each box includes the 5 points of air, so they are taken off at the top and added at the
        // bottom to get the edge of the picture.
        top = std::max(top, b.getMaxY() - 5);
        bottom = std::min(bottom, b.getMinY() + 5);
    }
    // 284 is half the screen height of 568. The lower edge of the ribbon is at 284 + 175 - 21 =
    // 438, and the pictures must not reach below 284 - 150 = 134.
    EXPECT_LE(top, 284 + 175 - 21);
    EXPECT_GE(bottom, 284 - 150);

    const std::pair<int, const char*> pages[] = {{2065, "support.php"}, {2066, "credit.php"}, {2067, "rule.php"}};
    for (const auto& [tag, page] : pages) {
        boxes.clear();
        pressOption(options, tag);
        ASSERT_EQ(boxes.size(), 1u) << tag;
        EXPECT_EQ(boxes[0], std::make_pair(std::string("notice_url"), online::pageUrl(page)));
    }
}

TEST_F(OptionScreen, HelpOpensAsSubScreenSoundingOnceAndItsCloseButtonBringsTheMenuBack) {
    auto* options = openOptions();
    // Cleared after the options are open, so that sounds made on the way there are not counted.
    audio().clear();
    pressOption(options, 2060);
    auto* help = options->getChildByTag<PlayInfoLayer>(OptionLayer::kSubScreen);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(effects("button.mp3"), 1) << "the help screen sounds, the options menu stays silent";
    // The options menu is hidden and not removed, so closing the sub screen only has to make it
    // visible again.
    EXPECT_FALSE(options->getChildByTag(OptionLayer::kOptionMenu)->isVisible());

    press(button(help, OptionLayer::kCloseMenu, OptionLayer::kClose));
    EXPECT_EQ(options->getChildByTag(OptionLayer::kSubScreen), nullptr);
    EXPECT_TRUE(options->getChildByTag(OptionLayer::kOptionMenu)->isVisible());
}

TEST_F(OptionScreen, RankingChoiceOpensEachRankingAndClosesAgain) {
    auto* options = openOptions();
    pressOption(options, 2061);
    auto* choice = options->getChildByTag(OptionLayer::kRankingChoice);
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(options->getChildByTag(OptionLayer::kOptionMenu)->isVisible()) << "the choice takes the options' place";
    // activate() works on the hidden menu as well, so this repeats the press while the choice is
    // up; it must not add a second one.
    press(button(options, OptionLayer::kOptionMenu, 2061));
    EXPECT_EQ(countTag(options, OptionLayer::kRankingChoice), 1);
    // A ranking closes back to the choice, which stays in place under it, so the same choice
    // pointer serves all three rounds.
    for (int tag : {2063, 2064, 2065}) {
        press(button(choice, OptionLayer::kOptionMenu, tag));
        auto* ranking = options->getChildByTag(OptionLayer::kRanking);
        ASSERT_NE(ranking, nullptr) << tag;
        press(button(ranking, OptionLayer::kCloseMenu, OptionLayer::kClose));
        EXPECT_EQ(options->getChildByTag(OptionLayer::kRanking), nullptr) << tag;
    }
    // The second level of closing: only when the choice itself goes does the options menu come
    // back.
    press(button(choice, OptionLayer::kChoiceCloseMenu, OptionLayer::kChoiceClose));
    EXPECT_EQ(options->getChildByTag(OptionLayer::kRankingChoice), nullptr);
    EXPECT_TRUE(options->getChildByTag(OptionLayer::kOptionMenu)->isVisible());
}

// ---- help

TEST(PlayInfoTopics, ReadSkipsTheHeaderAndBlankLinesAndAcceptsCrLf) {
    // The line ends are mixed on purpose: a lone CR, CR LF, and a double CR that makes a blank
    // line. Topics are keyed from 0 in file order, not by the number in the first column, and the
    // slash in the text is kept as it is.
    const auto topics = PlayInfoLayer::readTopics("no,frame,title,text\r1,a.png,A,x/y\r\n2,b.png,B,z\r\r");
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics.at(0).frame, "a.png");
    EXPECT_EQ(topics.at(0).text, "x/y");
    EXPECT_EQ(topics.at(1).frame, "b.png");
    EXPECT_EQ(topics.at(1).title, "B");
}

// A topic that lacks its picture, title or text would open an empty popup or
// be counted without a button: it is left out when the file is read.
TEST(PlayInfoTopics, TopicsMissingAPictureATitleOrATextAreLeftOut) {
    // Rows 2, 3 and 4 each lack one field and row 5 names a picture the check rejects. Rows 1 and
    // 6 remain and get the keys 0 and 1, since the list and the popup steps count through the
    // keys.
    const std::string file =
        "no,frame,title,text\r"
        "1,a.png,A,first\r"
        "2,,B,no picture name\r"
        "3,c.png,,no title\r"
        "4,d.png,D,\r"
        "5,gone.png,E,a picture the atlases lack\r"
        "6,f.png,F,last\r";
    const auto topics =
        PlayInfoLayer::readTopics(file, [](const std::string& frame) { return frame != "gone.png"; });
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics.at(0).title, "A");
    EXPECT_EQ(topics.at(1).title, "F") << "numbered on without gaps";
    // Without a check row 5 counts as complete, so rows 1, 5 and 6 are read.
    EXPECT_EQ(PlayInfoLayer::readTopics(file).size(), 3u) << "without a picture check only the blanks go";
}

TEST_F(OptionScreen, ShippedHelpFileHasItsTwelveTopics) {
    const auto topics = PlayInfoLayer::readTopics(readFile(sourceResources() + "/playinfo.csv"));
    ASSERT_EQ(topics.size(), 12u);
    for (const auto& [k, t] : topics) {
        // Keys start at 0 and picture numbers at 1, so topic 0 needs playinfo01.png. The rows of
        // the file must therefore stay in the order of their pictures.
        EXPECT_EQ(t.frame, name("playinfo%02d.png", k + 1));
        EXPECT_FALSE(t.title.empty()) << k;
        EXPECT_FALSE(t.text.empty()) << k;
    }
}

class HelpScreen : public OptionScreen {
protected:
    // Opens the help screen and swaps the shipped topics for the given number of made-up ones.
    // Frames are registered for playinfo01 to playinfo12, so more than 12 topics would lack
    // pictures.
    PlayInfoLayer* openHelp(int topics) {
        auto* options = openOptions();
        pressOption(options, 2060);
        auto* help = options->getChildByTag<PlayInfoLayer>(OptionLayer::kSubScreen);
        std::map<int, PlayInfoLayer::Topic> t;
        for (int k = 0; k < topics; ++k) t[k] = {name("playinfo%02d.png", k + 1), name("T%d", k), "line1/line2"};
        if (help) help->setTopics(t);
        return help;
    }
    // A missing list counts as 0 topics, so a comparison fails without a crash.
    static int listed(PlayInfoLayer* help) {
        auto* list = help->getChildByTag(PlayInfoLayer::kList);
        return list ? static_cast<int>(list->getChildren().size()) : 0;
    }
    static bool has(engine::Node* n, int tag) { return n->getChildByTag(tag) != nullptr; }
};

TEST_F(HelpScreen, PagesOfFiveWithArrowsOnlyWhereThereIsAPage) {
    struct Case {
        int topics, pages, lastPageTopics;
    } cases[] = {{5, 1, 5}, {6, 2, 1}, {11, 3, 1}};
    // 5 topics just fill one page, 6 spill a single topic onto a second, and 11 leave one on a
    // third.
    for (const auto& c : cases) {
        auto* help = openHelp(c.topics);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(listed(help), 5) << c.topics;
        EXPECT_FALSE(has(help, PlayInfoLayer::kPrevMenu));
        for (int p = 1; p < c.pages; ++p) {
            ASSERT_TRUE(has(help, PlayInfoLayer::kNextMenu)) << c.topics << " page " << p;
            press(button(help, PlayInfoLayer::kNextMenu, PlayInfoLayer::kNext));
        }
        // page() counts from 0, so the last of three pages is 2.
        EXPECT_EQ(help->page(), c.pages - 1);
        EXPECT_FALSE(has(help, PlayInfoLayer::kNextMenu)) << c.topics;
        EXPECT_EQ(listed(help), c.lastPageTopics) << c.topics;
        EXPECT_EQ(has(help, PlayInfoLayer::kPrevMenu), c.pages > 1);
        // The list of the last page holds the last topics.
        auto* list = help->getChildByTag(PlayInfoLayer::kList);
        // List buttons are tagged with the topic's key, not with their place on the page: with 11
        // topics the one button on the last page has tag 10.
        EXPECT_NE(list->getChildByTag(c.topics - 1), nullptr);
        if (c.pages > 1) {
            press(button(help, PlayInfoLayer::kPrevMenu, PlayInfoLayer::kPrev));
            EXPECT_EQ(help->page(), c.pages - 2);
        }
        yard_->removeChildByTag(GameLayer::kOptions);
    }
}

// Six topics are the smallest number with a second page, so the list has a next arrow that the
// open popup can block.
TEST_F(HelpScreen, TopicPopupStepsToNeighboursAndBlocksPagingUntilClosed) {
    auto* help = openHelp(6);
    ASSERT_NE(help, nullptr);
    press(button(help, PlayInfoLayer::kList, 0));
    ASSERT_TRUE(help->topicOpen());
    auto* popup = help->getChildByTag(PlayInfoLayer::kPopup);
    ASSERT_NE(popup, nullptr);
    bool titled = false, broken = false;
    for (const auto& n : popup->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(n.get())) {
            // The popup sets the title in brackets, so the label to look for is the decorated text
            // and not the bare T0.
            titled |= l->getString() == "【T0】";
            broken |= l->getString() == "line1\nline2";
        }
    EXPECT_TRUE(titled);
    EXPECT_TRUE(broken) << "\"/\" is a line break";
    EXPECT_FALSE(has(help, PlayInfoLayer::kPopupPrevMenu)) << "no previous topic on topic 0";
    // The popup's arrows carry the key of the topic they lead to, here 1, while the list arrows
    // have the fixed tags kPrev and kNext.
    ASSERT_NE(button(help, PlayInfoLayer::kPopupNextMenu, 1), nullptr);
    EXPECT_EQ(engine::describeNode(help->getChildByTag(PlayInfoLayer::kNextMenu)->getChildren().front().get()).opacity,
              100)
        << "the list arrow is dimmed";

    // Paging the list is ignored while a topic is open.
    press(button(help, PlayInfoLayer::kNextMenu, PlayInfoLayer::kNext));
    EXPECT_EQ(help->page(), 0);

    // Step to the last topic.
    for (int k = 1; k <= 5; ++k) press(button(help, PlayInfoLayer::kPopupNextMenu, k));
    EXPECT_FALSE(has(help, PlayInfoLayer::kPopupNextMenu)) << "no next topic on the last";
    EXPECT_NE(button(help, PlayInfoLayer::kPopupPrevMenu, 4), nullptr);
    EXPECT_EQ(countTag(help, PlayInfoLayer::kPopup), 1) << "each step replaces the popup";

    // Closing works without a sender. It must remove the popup with both of its arrow menus, give
    // the list arrow its full opacity back and let paging work again.
    help->pushTopicCloseBtn(nullptr);
    stepFrames(1);
    EXPECT_FALSE(help->topicOpen());
    for (int t : {PlayInfoLayer::kPopup, PlayInfoLayer::kPopupPrevMenu, PlayInfoLayer::kPopupNextMenu})
        EXPECT_FALSE(has(help, t)) << t;
    EXPECT_EQ(engine::describeNode(help->getChildByTag(PlayInfoLayer::kNextMenu)->getChildren().front().get()).opacity,
              255);
    press(button(help, PlayInfoLayer::kNextMenu, PlayInfoLayer::kNext));
    EXPECT_EQ(help->page(), 1);
}

// ---- settings

TEST(EditLayerUserId, IsTheDistanceToOneHundredMillionInLowerHex) {
    // 100000000 is 5f5e100 in hex, so owner 1 gives 99999999, which is 5f5e0ff. Owner 99999990 is
    // 10 away, written as a small a.
    EXPECT_EQ(SettingsLayer::userId(1), "5f5e0ff");
    EXPECT_EQ(SettingsLayer::userId(100000000), "0");
    EXPECT_EQ(SettingsLayer::userId(99999990), "a");
}

TEST_F(OptionScreen, SoundSwitchStopsAndRestartsTheMusic) {
    auto* edit = openSettings();
    ASSERT_NE(edit, nullptr);
    // The node is fetched once and used through both taps, so the switch must change its picture
    // in place and not be replaced by a new node.
    auto* sw = edit->getChildByTag(SettingsLayer::kSoundSwitch);
    EXPECT_EQ(picture(sw), "sound01.png");
    audio().clear();
    tapOn(sw);
    EXPECT_FALSE(keys::get(keys::isSound));
    EXPECT_EQ(picture(sw), "sound02.png");
    ASSERT_FALSE(audio().calls().empty());
    // Only the last call is checked, so a click sound made before it does not matter.
    EXPECT_EQ(audio().calls().back().what, "stop");

    audio().clear();
    tapOn(sw);
    EXPECT_TRUE(keys::get(keys::isSound));
    EXPECT_EQ(picture(sw), "sound01.png");
    ASSERT_FALSE(audio().calls().empty());
    EXPECT_EQ(audio().calls().back().what, "music");
    EXPECT_EQ(audio().calls().back().file, "BGM.mp3");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

TEST_F(OptionScreen, PushSwitchSendsTheNewStateOnEveryToggle) {
    auto* edit = openSettings();
    ASSERT_NE(edit, nullptr);
    auto* sw = edit->getChildByTag(SettingsLayer::kPushSwitch);
    EXPECT_EQ(picture(sw), "tsuuchi01.png");
    // SetUp starts with push on, so the first tap turns it off. The third tap shows that the
    // switch still reports after a full round.
    const char* expected[][2] = {{"OFF", "tsuuchi02.png"}, {"ON", "tsuuchi01.png"}, {"OFF", "tsuuchi02.png"}};
    for (const auto& e : expected) {
        boxes.clear();
        tapOn(sw);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], std::make_pair(std::string("PushNotification"), std::string(e[0])));
        EXPECT_EQ(picture(sw), e[1]);
        EXPECT_EQ(keys::get(keys::isPush), std::string(e[0]) == "ON");
    }
}

TEST_F(OptionScreen, TheSettingsTellTheNameLimitTheyCheckAndTheCafesName) {
    auto* edit = openSettings();
    ASSERT_NE(edit, nullptr);
    std::vector<std::string> texts;
    for (const auto& c : edit->getChildByTag(SettingsLayer::kFrame)->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(c.get())) texts.push_back(l->getString());
    auto shown = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(shown("20个字以内"));
    EXPECT_TRUE(shown("的Quillbrook"));
    // The limit is written out in the settings frame and in the second text of errors 80 and 81,
    // and stands as a number in IntroLayer. Changing one of them alone makes this test fail.
    for (int code : {80, 81}) EXPECT_EQ(ErrorLayer::errorTexts(code)[1], "主人名请在20个字以内。") << code;
    EXPECT_EQ(IntroLayer::kNameMaxChars, 20);
}

TEST_F(OptionScreen, RefusedNamesShowTheirCodeAndSendNothing) {
    // The peer would accept whatever name it got, so zero requests at the end proves that the
    // names were refused before sending.
    LoopbackPeer peer(LoopbackPeer::always("1"));
    useServer(peer.url());
    auto* edit = openSettings();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->nameBox()->getPlaceHolder(), "Mika");
    // An empty name gives 80, 21 characters are one over the limit and give 81, and an ampersand
    // or a comma gives 82.
    const std::pair<std::string, int> cases[] = {
        {"", 80}, {std::string(21, 'a'), 81}, {"猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫猫", 81}, {"a&b", 82}, {"a,b", 82}};
    for (const auto& [typed, code] : cases) {
        edit->requestNameChange(typed);  // the box itself cuts at 20 characters
        seconds(1);
        int flag = -1;
        // errorCode() reports the first popup it finds, so a new code can be read only if the
        // popup of the case before has made way.
        EXPECT_EQ(errorCode(edit, &flag), code) << typed;
        EXPECT_EQ(flag, 0) << "no restart";
        EXPECT_EQ(edit->getChildByTag(SettingsLayer::kLoading), nullptr);
    }
    EXPECT_EQ(peer.requests(), 0);
    EXPECT_EQ(keys::get(keys::owner), "Mika");
}

TEST_F(OptionScreen, AcceptedNameIsSentOnceStoredAndShownAfterThreeSeconds) {
    LoopbackPeer peer(LoopbackPeer::always("1"));
    useServer(peer.url());
    auto* edit = openSettings();
    ASSERT_NE(edit, nullptr);
    edit->nameBox()->setText("Nora");
    // The first press puts up the loading screen and the second must do nothing while it is there;
    // the request count below shows that one request went out.
    edit->pushSetBtn(nullptr);
    edit->pushSetBtn(nullptr);  // a double tap
    EXPECT_NE(edit->getChildByTag(SettingsLayer::kLoading), nullptr);
    // The new name is stored when the reply has come, not when the button is pressed, so frames
    // have to run until then.
    ASSERT_TRUE(framesUntil([&] { return keys::get(keys::owner) == "Nora"; }));
    EXPECT_EQ(peer.requests("owner_name.php"), 1);
    EXPECT_NE(peer.lastBody().find("owner=Nora"), std::string::npos) << peer.lastBody();
    EXPECT_NE(peer.lastBody().find("ownerNo=1"), std::string::npos) << peer.lastBody();
    // The waiting time is bracketed: the loading screen still stands 2.9 seconds after the name
    // was stored and is gone at 3.1.
    seconds(2.9);
    EXPECT_NE(edit->getChildByTag(SettingsLayer::kLoading), nullptr);
    seconds(0.2);
    EXPECT_EQ(edit->getChildByTag(SettingsLayer::kLoading), nullptr);
    // The box is asked for again because the screen may have been laid out anew. The counts below
    // make sure that doing so leaves no second frame or switch behind.
    ASSERT_NE(edit->nameBox(), nullptr);
    EXPECT_EQ(edit->nameBox()->getPlaceHolder(), "Nora");
    EXPECT_EQ(countTag(edit, SettingsLayer::kFrame), 1);
    EXPECT_EQ(countTag(edit, SettingsLayer::kSoundSwitch), 1);
}

TEST_F(OptionScreen, ANameTheDeviceCannotStoreIsNamedAsAStorageFailure) {
    LoopbackPeer peer(LoopbackPeer::always("1"));
    useServer(peer.url());
    auto* edit = openSettings();
    ASSERT_NE(edit, nullptr);
    // Set only once the settings are open, so the writes made on the way there still succeed. The
    // server accepts the name, and the failure comes when it is to be stored.
    engine::WriteFaults::failWrites("UserDefault.kv.bak");  // a full device
    edit->nameBox()->setText("Nora");
    edit->pushSetBtn(nullptr);
    int flag = -1;
    ASSERT_TRUE(framesUntil([&] { return errorCode(edit, &flag) != 0; }));
    // Faults are lifted as soon as the popup is up, so that later writes work normally again.
    engine::WriteFaults::clear();
    EXPECT_EQ(errorCode(edit), 103) << "not a network failure";
    EXPECT_EQ(flag, 1) << "restart";
    // The key must read as the old name after the failed write, not as a new one that would be
    // lost at the restart.
    EXPECT_EQ(keys::get(keys::owner), "Mika");
}

TEST_F(OptionScreen, FailedNameChangeRestartsAndKeepsTheOldName) {
    struct Case {
        std::optional<std::string> reply;
        // The server's refusal -9999 leads to 102, while a peer that returns no reply at all leads
        // to 100.
        int code;
    } cases[] = {{std::string("-9999"), 102}, {std::nullopt, 100}};
    for (const auto& c : cases) {
        // A new peer for each case, so useServer() has to follow it before the settings send
        // anything.
        LoopbackPeer peer([&](const std::string&) { return c.reply; });
        useServer(peer.url());
        auto* edit = openSettings();
        ASSERT_NE(edit, nullptr);
        edit->nameBox()->setText("Nora");
        edit->pushSetBtn(nullptr);
        int flag = -1;
        ASSERT_TRUE(framesUntil([&] { return errorCode(edit, &flag) != 0; }));
        EXPECT_EQ(errorCode(edit), c.code);
        EXPECT_EQ(flag, 1) << "restart";
        EXPECT_EQ(keys::get(keys::owner), "Mika");
        // Takes the settings screen and its popup away before the peer of this round is destroyed.
        yard_->removeChildByTag(GameLayer::kOptions);
    }
}
