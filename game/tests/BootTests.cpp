// The boot scene: terms, the registration form and its name rules, the
// registration and time-check replies (from a small HTTP peer on loopback),
// the catalogue import and the returning owner's update.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include "GameFixture.h"
#include "boot/ErrorLayer.h"
#include "boot/IntroLayer.h"
#include "boot/LoadingLayer.h"
#include "boot/TutorialLayer.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MessageBox.h"
#include "engine/UserDefault.h"
#include "engine/WriteFaults.h"
#include "online/Online.h"
#include "ui/SceneFlow.h"

namespace {

// A game server that answers every request with a text the test chooses,
// and remembers what it was asked.
class Peer {
public:
    // Sets up the one catch-all route before the port is bound and the listening thread starts, so
    // no request can meet a server without a handler. Everything the handler touches is shared
    // with the test thread and is guarded by mutex_.
    Peer() {
        // The group captures what follows the first slash, so a POST to /owners.php is recorded as
        // "owners.php", the form in which the tests compare paths. The handler runs on a library
        // thread, hence the lock.
        server_.Post(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            paths_.push_back(req.matches[1]);
            bodies_.push_back(req.body);
            res.set_content(reply_, "text/plain");
        });
        // One request per connection: no kept-alive connection for stop() to wait out.
        server_.set_keep_alive_max_count(1);
        // Binding happens here and not on the thread, so port_ is known and url() is valid as soon
        // as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The library's stop() is lost when it comes before its loop runs
        // (a test that sends nothing ends that soon on a busy machine), and
        // the join below would wait for ever.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes listen_after_bind() return, which lets the join finish. The join must come
    // before the members go, because the handler uses them and destroying a joinable std::thread
    // ends the program.
    ~Peer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The text stays in force for every later request until it is replaced, so a test that boots
    // several times sets it before each boot whose answer should differ.
    void reply(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        reply_ = text;
    }
    // Returns a copy taken under the lock, so the caller can examine it while the server thread
    // goes on appending. Requests of the whole test add up; loops compare with an earlier count or
    // read the list once.
    std::vector<std::string> paths() {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }
    // Entry i belongs to entry i of paths(), as the handler appends to both under one lock.
    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bodies_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string reply_ = "1";
    std::vector<std::string> paths_, bodies_;
};

// A loopback port nobody listens on.
std::string downUrl() {
    // Binding with port 0 lets the system pick a free port, getsockname() reads back which one,
    // and closing the socket leaves that port without a listener. A connection to it is then
    // refused at once instead of running into a timeout.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    // The port comes back in network byte order, so it has to be converted before it is printed.
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
}

// Server time text for the game clock's UTC now minus `ahead` seconds (the
// device clock then runs `ahead` seconds fast).
std::string serverTime(double ahead) {
    // A positive `ahead` gives an earlier server time. With ahead = 1740 and the game clock at
    // 12:00:00 UTC the text ends in 11:31:00; with -1740 it ends in 12:29:00.
    std::time_t t = engine::GameClock::instance().now() - static_cast<std::time_t>(ahead);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Fixture for a whole start of the game against the loopback peer. The scenes that follow the boot
// are replaced by empty ones that count how often they are made, so a test sees a hand-over as a
// counter going from 0 to 1. Tests prepare keys, files and the reply first, call boot(), and then
// drive time with stepFrames() and the network with awaitReplies().
class BootTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        addCommonFrames();
        addFrames({{"popup004.png", {220, 240}}, {"kiyaku1.png", {180, 32}}, {"kiyaku2.png", {176, 34}},
                   {"kiyaku3.png", {176, 34}},  {"kiyaku4.png", {84, 36}},  {"kiyaku5.png", {84, 36}},
                   {"buttonA_04.png", {96, 36}}, {"nyuuryoku.png", {40, 30}}, {"popup008.png", {260, 150}},
                   {"owner.png", {84, 100}},    {"sankaku01.png", {30, 36}}});
        writePngHeader((dir_ / "res" / "hd" / "tittle01.png").string(), 640, 1136);
        // Rows are separated by a bare carriage return and the first row is a header, as in the
        // catalogue files below.
        writeResource("tutorial.csv", "h\r-1,r,x\r0,r,x\r1,p,one\r2,p,two\r3,p,three\r");
        writeCatalogue(2);
        yardScenes = appListScenes = bootScenes = 0;
        // The three factories capture this fixture and build nothing but an empty scene, so
        // leaving the boot needs none of the resources of the yard or the app list.
        SceneFlow::setYardScene([this] { ++yardScenes; return engine::Scene::create(); });
        SceneFlow::setAppListScene([this] { ++appListScenes; return engine::Scene::create(); });
        SceneFlow::setBootScene([this] { ++bootScenes; return engine::Scene::create(); });
        // Lets the director deliver replies through the same client that awaitReplies() polls by
        // hand.
        engine::Director::getInstance()->setNetworkPoll([] { engine::HttpClient::getInstance().poll(); });
        // Must follow the construction of the peer, whose port is chosen at run time. Tests of an
        // unreachable server call useServer() again with downUrl().
        useServer(peer.url());
    }
    void TearDown() override {
        // Outstanding requests are dropped while the peer still exists, since it is a member and
        // is destroyed only after TearDown(). The message box handler is cleared because a test
        // may have set one that refers to its own local variables.
        engine::HttpClient::getInstance().cancelAll();
        engine::setMessageBoxHandler(nullptr);
        GameFixture::TearDown();
    }
    // Binary mode keeps the carriage returns as they are. The stream is a temporary, so the file
    // is flushed and closed by the end of the statement and can be read by the next one.
    void writeResource(const std::string& name, const std::string& text) {
        std::ofstream((dir_ / "res" / name).string(), std::ios::binary) << text;
    }
    // A small catalogue: `kinds` cat kinds (named prefix1, prefix2...) and
    // one row of everything else.
    void writeCatalogue(int kinds, const std::string& prefix = "kind") {
        // The header has no line end; each row brings its own leading carriage return. For kinds =
        // 2 the text is "no,name", then "\r1,,kind1,..." and "\r2,,kind2,...", without a trailing
        // empty row. Another prefix changes only the names, which is how tests tell a new import
        // from the old rows.
        std::string cats = "no,name";
        for (int k = 1; k <= kinds; ++k)
            cats += "\r" + std::to_string(k) + ",," + prefix + std::to_string(k) + ",1,1,20,100,0,0,10,1,,,1,3,,";
        writeResource("cat_kinds.csv", cats);
        writeResource("matatabi.csv", "h\r1,x,c,0,100,1,5");
        writeResource("food.csv", "h\r1,,f,0,10,100,0");
        writeResource("item.csv", "h\r1,,i,0,10,100,0,1,1,1,0,");
        writeResource("facility.csv", "h\r1,,tv,0,100,0");
        writeResource("byte.csv", "h\r1,,job,0,0,0");
    }
    // Replaces the whole online configuration, with the same address in both places, so all
    // requests and page links start with it.
    static void useServer(const std::string& url) { online::configure({url, url, "", "k"}); }

    // Starts the boot scene and runs one frame, so that the scene is entered. The layer is the
    // scene's first child. The returned pointer owns nothing: it is good only while that scene
    // lives, and a second boot() in the same test, which stands for the next start, puts another
    // scene in its place.
    IntroLayer* boot() {
        auto* scene = IntroLayer::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return dynamic_cast<IntroLayer*>(scene->getChildren().front().get());
    }
    // Delivers the outstanding replies (bounded: loopback answers in
    // milliseconds), without running frames.
    static void awaitReplies() {
        // Sleeps 5 ms between polls, at most 1000 times, so it gives up after roughly five
        // seconds. Giving up is silent; the expectations that follow are what fail. As no frames
        // run here, timers in the scene stand still while it waits.
        auto& http = engine::HttpClient::getInstance();
        for (int i = 0; i < 1000 && http.pending() > 0; ++i) {
            http.poll();
            if (http.pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Looks at direct children only and returns the last one, so when popups are stacked it is the
    // most recently placed in child order. Returns nullptr when there is none.
    static ErrorLayer* errorPopup(engine::Node* layer) {
        ErrorLayer* last = nullptr;
        for (const auto& c : layer->getChildren())
            if (auto* e = dynamic_cast<ErrorLayer*>(c.get())) last = e;
        return last;
    }
    // [code title, restart flag] of the popup on show.
    static std::pair<std::string, int> shown(engine::Node* layer) {
        auto* e = errorPopup(layer);
        if (!e) return {"<none>", -1};
        std::string title;
        for (const auto& c : e->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(c.get()); l && title.empty()) title = l->getString();
        int flag = -1;
        if (auto* menu = e->getChildByTag(650); menu && !menu->getChildren().empty())
            flag = menu->getChildren().front()->getTag();
        return {title, flag};
    }
    // Expectations go through the code, so a change of wording does not touch them. Two codes with
    // the same title could not be told apart this way.
    static std::string title(int code) { return ErrorLayer::errorTexts(code)[0]; }
    // Searches depth first below `n`, without testing `n` itself. The type is checked along with
    // the tag because a plain node may carry the same number. Returns nullptr when nothing
    // matches, so use the result directly only where the item must exist.
    static engine::MenuItem* findItem(engine::Node* n, int tag) {
        for (const auto& c : n->getChildren()) {
            if (auto* i = dynamic_cast<engine::MenuItem*>(c.get()); i && i->getTag() == tag) return i;
            if (auto* found = findItem(c.get(), tag)) return found;
        }
        return nullptr;
    }
    static int catKinds() { return static_cast<int>(Util::catalogueKinds().size()); }
    // The name stands first in a row read back from the database, although it is the third column
    // of the file.
    static std::vector<std::string> kindNames() {
        std::vector<std::string> names;
        for (const auto& row : Util::catalogueKinds()) names.push_back(row[0]);
        return names;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string readAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Contents of the files of the data folder named prefix + a date stamp.
    std::vector<std::string> keptCopies(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            // A digit must follow the prefix, and names holding "-wal" are left out, so the side
            // file of a kept database does not count as a second copy. Directory order is
            // unspecified, so callers compare the contents only where one copy is expected.
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() && std::isdigit(static_cast<unsigned char>(name[prefix.size()])) &&
                name.find("-wal") == std::string::npos)
                out.push_back(readAll(e.path()));
        }
        return out;
    }

    // A new owner up to the sent registration.
    IntroLayer* registerAs(const std::string& name) {
        // With the terms already accepted the boot goes straight to the form. The guide that
        // covers the form is then removed, as if it had been read.
        keys::set(keys::isPolicyOk, true);
        IntroLayer* intro = boot();
        intro->removeChildByTag(IntroLayer::kTutorial);
        intro->nameBox()->setText(name);
        intro->pushEnterBtn(nullptr);
        // At 60 frames a second 0.5 s is 30 frames; the 31st makes sure the timer has run out.
        // Only then is there a request for awaitReplies() to wait for.
        stepFrames(31);  // the request leaves 0.5 s after the press
        awaitReplies();
        return intro;
    }
    // A registered owner: the catalogue imported, the keys stored.
    void returningOwner(int version) {
        // A failed ASSERT leaves only this helper, not the test that called it. With version 5 the
        // next boot leaves the catalogue alone; with a lower one it imports the cat kinds again.
        ASSERT_TRUE(IntroLayer::importCatalogue());
        keys::set(keys::isPolicyOk, true);
        keys::set(keys::ownerNo, 77);
        keys::set(keys::version, version);
        keys::flush();
    }

    // The test framework builds a new fixture for each test, so every test has its own server,
    // with no requests recorded yet.
    Peer peer;
    int yardScenes = 0, appListScenes = 0, bootScenes = 0;
};

TEST(BootNameRules, LengthByCharactersThenForbiddenCharacters) {
    // Length is counted in characters, not bytes: twenty of these cats are 60 bytes and twenty of
    // the emoji 80, and both pass, while one more of either gives 81.
    const std::string cat = "猫", emoji = "\xF0\x9F\x98\xBA";  // 3 and 4 UTF-8 bytes
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Codes: 0 is accepted, 80 is empty, 81 is more than 20 characters and 82 holds something
    // forbidden. Some literals are split, as in "a\xC2\x85" "b", because a hex escape would
    // otherwise swallow the following b as another digit.
    const std::pair<std::string, int> cases[] = {
        {"", 80},
        {"Kim", 0},
        {"a b", 0},
        {times(cat, 20), 0},
        {times(cat, 21), 81},
        {times(emoji, 20), 0},
        {times(emoji, 21), 81},
        {times("a", 21), 81},
        {times("a", 20) + ",", 81},  // length is checked first
        {"Tom,Jerry", 82},
        // The server's rule: controls, direction overrides, line separators
        // and names of blanks only.
        {"a\tb", 82},
        {"a\xC2\x85" "b", 82},         // U+0085, a C1 control
        {"\xE2\x80\xAE" "evil", 82},  // U+202E right-to-left override
        {"a\xE2\x81\xA6" "b", 82},    // U+2066 isolate
        {"a\xE2\x80\x8F", 82},        // U+200F right-to-left mark
        {"a\xE2\x80\xA8" "b", 82},    // U+2028 line separator
        {" ", 82},
        {"\xE3\x80\x80 ", 82},        // ideographic space and a space
        {"\xE2\x80\x8B", 82},         // a zero-width space alone
        {"Kim Lee", 0},
        {"\xE5\xB0\x8F\xE7\x8C\xAB\xE3\x80\x80\xE5\xAE\xB6", 0},  // blanks inside a name are fine
        {"a\xFF", 82},                  // not UTF-8
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(IntroLayer::nameErrorCode(name), code) << name;
    // Each character stands inside a name of four, well within the limit, so only the character
    // itself can cause the refusal.
    for (char c : std::string("%;:'\"?&!,")) EXPECT_EQ(IntroLayer::nameErrorCode(std::string("ab") + c + "c"), 82) << c;
}

TEST_F(BootTest, FreshStartShowsTitleAndTerms) {
    IntroLayer* intro = boot();
    auto* title = intro->getChildByTag(IntroLayer::kTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getLocalZOrder(), -100);
    // The middle of a 320 by 568 screen, half of the 640 by 1136 pixels of the hd title image
    // written in SetUp().
    EXPECT_FLOAT_EQ(title->getPositionX(), 160);
    EXPECT_FLOAT_EQ(title->getPositionY(), 284);
    auto* terms = intro->getChildByTag(IntroLayer::kPolicy);
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(terms->getLocalZOrder(), 994);
    for (int tag : {IntroLayer::kRuleLink, IntroLayer::kPrivacyLink, IntroLayer::kDisagree, IntroLayer::kAgree})
        EXPECT_NE(findItem(terms, tag), nullptr) << tag;
    // The form must not exist before the terms are accepted, and until then nothing may be sent to
    // the server.
    EXPECT_EQ(intro->nameBox(), nullptr);
    EXPECT_EQ(peer.paths().size(), 0u);
}

TEST_F(BootTest, TermLinksOpenTheirPages) {
    std::vector<std::pair<std::string, std::string>> boxes;
    // The handler replaces the real box and records what would have been shown. It holds a
    // reference to a local of this test, which is why TearDown() clears it.
    engine::setMessageBoxHandler([&](const std::string& t, const std::string& m) { boxes.emplace_back(t, m); });
    IntroLayer* intro = boot();
    auto* terms = intro->getChildByTag(IntroLayer::kPolicy);
    findItem(terms, IntroLayer::kRuleLink)->activate();
    findItem(terms, IntroLayer::kPrivacyLink)->activate();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], std::make_pair(std::string("notice_url"), peer.url() + "rule.php"));
    EXPECT_EQ(boxes[1], std::make_pair(std::string("notice_url"), peer.url() + "policy.php"));
    EXPECT_NE(intro->getChildByTag(IntroLayer::kPolicy), nullptr) << "the terms stay";
}

TEST_F(BootTest, DisagreeingAsksAgainASecondLaterAndAgreeingShowsTheForm) {
    IntroLayer* intro = boot();
    findItem(intro->getChildByTag(IntroLayer::kPolicy), IntroLayer::kDisagree)->activate();
    EXPECT_EQ(intro->getChildByTag(IntroLayer::kPolicy), nullptr);
    // One second is 60 frames: after 55 the terms must still be away, and after 65 they must be
    // back.
    stepFrames(55);
    EXPECT_EQ(intro->getChildByTag(IntroLayer::kPolicy), nullptr);
    stepFrames(10);
    ASSERT_NE(intro->getChildByTag(IntroLayer::kPolicy), nullptr) << "back after 1 s";
    EXPECT_FALSE(keys::get(keys::isPolicyOk));

    // The layer has to be looked up again, because the one that was refused has been removed and
    // this is a new one.
    findItem(intro->getChildByTag(IntroLayer::kPolicy), IntroLayer::kAgree)->activate();
    EXPECT_EQ(intro->getChildByTag(IntroLayer::kPolicy), nullptr);
    EXPECT_TRUE(keys::get(keys::isPolicyOk));
    // The form, with the guide's first page over it.
    auto* box = intro->nameBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getMaxLength(), 20);
    EXPECT_EQ(box->getPlaceHolder(), "请输入名字（20个字以内）");
    EXPECT_FLOAT_EQ(box->getPositionY(), 284 + 28);
    auto* frame = intro->getChildByTag(IntroLayer::kFormFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->getScaleX(), 1.4f);
    EXPECT_FLOAT_EQ(frame->getScaleY(), 1.3f);
    auto* tutorial = intro->getChildByTag<TutorialLayer>(IntroLayer::kTutorial);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->getLocalZOrder(), 11000);
    EXPECT_NE(findItem(tutorial, 61), nullptr) << "step 1";
    EXPECT_EQ(peer.paths().size(), 0u);
}

TEST_F(BootTest, AReturningOwnerAgreeingBootsLikeAnyReturningOwner) {
    // One kind is imported, then the file grows to two. The count in the database therefore shows
    // the moment of the update: still 1 while the terms are up, 2 right after agreeing.
    writeCatalogue(1);
    ASSERT_TRUE(IntroLayer::importCatalogue());
    writeCatalogue(2);
    // The owner number is stored but the acceptance of the terms is not, so the boot has to stop
    // at the terms and then go on as for a known owner.
    keys::set(keys::ownerNo, 77);
    keys::set(keys::version, 0);
    keys::flush();
    peer.reply("2," + serverTime(0));
    IntroLayer* intro = boot();
    EXPECT_EQ(catKinds(), 1);
    findItem(intro->getChildByTag(IntroLayer::kPolicy), IntroLayer::kAgree)->activate();
    EXPECT_EQ(intro->nameBox(), nullptr) << "no second registration";
    EXPECT_NE(intro->getChildByTag(IntroLayer::kLoading), nullptr);
    EXPECT_EQ(keys::get(keys::version), 5) << "the catalogue update ran";
    EXPECT_EQ(catKinds(), 2);
    awaitReplies();
    EXPECT_EQ(peer.paths(), std::vector<std::string>{"ntimer_2016.php"});
    // The hand-over takes 3 s, or 180 frames, counted from the reply; one more is run to be past
    // it.
    stepFrames(181);
    EXPECT_EQ(yardScenes, 1);
}

TEST_F(BootTest, RefusedNamesShowTheirCodeAndSendNothing) {
    keys::set(keys::isPolicyOk, true);
    IntroLayer* intro = boot();
    intro->removeChildByTag(IntroLayer::kTutorial);
    for (auto [name, code] : {std::pair<std::string, int>{"", 80}, {"Tom&Jerry", 82}, {"a:b", 82}}) {
        intro->nameBox()->setText(name);
        intro->pushEnterBtn(nullptr);
        auto* popup = intro->getChildByTag(IntroLayer::kFormError);
        ASSERT_NE(popup, nullptr) << name;
        EXPECT_EQ(popup->getLocalZOrder(), 996);
        EXPECT_EQ(shown(intro), std::make_pair(title(code), 0)) << name;
        // closePopup() is given the pressed item, found by tag 0, the same value that shown()
        // reports as the flag. The popup must go before the next name is tried, or the next pass
        // could find the old one.
        dynamic_cast<ErrorLayer*>(popup)->closePopup(findItem(popup, 0));
    }
    // Longer than the 30 frames after which an accepted name is sent, so a request that was
    // wrongly scheduled would show up in the peer.
    stepFrames(40);
    EXPECT_EQ(intro->getChildByTag(IntroLayer::kLoading), nullptr);
    EXPECT_EQ(peer.paths().size(), 0u);
    EXPECT_EQ(bootScenes, 0) << "form refusals do not restart";
}

TEST_F(BootTest, TheBackKeyLeavesTheTermsAndTheGuideButAnswersARefusal) {
    IntroLayer* intro = boot();
    auto back = [this] {
        engine::Director::getInstance()->injectKeyTap(engine::KeyCode::Back);
        stepFrames(1);
    };
    back();
    ASSERT_NE(intro->getChildByTag(IntroLayer::kPolicy), nullptr) << "the terms must be answered";
    EXPECT_FALSE(keys::get(keys::isPolicyOk));
    findItem(intro->getChildByTag(IntroLayer::kPolicy), IntroLayer::kAgree)->activate();
    back();
    ASSERT_NE(intro->getChildByTag(IntroLayer::kTutorial), nullptr) << "the guide must be read";

    intro->removeChildByTag(IntroLayer::kTutorial);
    // The empty name box gives code 80, a popup whose OK does not restart. The back key has to act
    // on that popup and leave the form under it alone.
    intro->pushEnterBtn(nullptr);  // no name
    ASSERT_NE(intro->getChildByTag(IntroLayer::kFormError), nullptr);
    back();
    EXPECT_EQ(intro->getChildByTag(IntroLayer::kFormError), nullptr) << "as its OK";
    EXPECT_NE(intro->nameBox(), nullptr) << "the form stays";
    EXPECT_EQ(bootScenes, 0);
}

TEST_F(BootTest, RegistrationImportsThenWritesTheOwnerAndGoesToTheAppList) {
    // The reply starts with a UTF-8 byte order mark, which must be skipped before the number is
    // read. The literal is split because 4 is a hex digit and would join the last escape.
    peer.reply("\xEF\xBB\xBF" "4711");
    // The app list replaces the boot scene further down, and the layer is still examined after
    // that, so the test holds its own reference.
    engine::RefPtr<IntroLayer> intro(registerAs("小明 Kim"));  // outlives its scene
    ASSERT_EQ(peer.paths(), std::vector<std::string>{"owners.php"});
    // The name travels as percent-encoded UTF-8, with a blank as %20 and not as a plus sign.
    EXPECT_NE(peer.bodies()[0].find("ownerName=%E5%B0%8F%E6%98%8E%20Kim"), std::string::npos) << peer.bodies()[0];
    EXPECT_EQ(errorPopup(intro.get()), nullptr);
    EXPECT_EQ(keys::get(keys::ownerNo), 4711);
    EXPECT_EQ(keys::get(keys::silverCoin), 2000);
    EXPECT_EQ(keys::get(keys::goldCoin), 0);
    EXPECT_EQ(keys::get(keys::owner), "小明 Kim");
    EXPECT_EQ(keys::get(keys::login_count), 1);
    EXPECT_TRUE(keys::get(keys::isSound));
    EXPECT_TRUE(keys::get(keys::isPush));
    EXPECT_EQ(keys::get(keys::version), 0) << "the next start brings the catalogue up to date";
    EXPECT_EQ(catKinds(), 2);
    EXPECT_EQ(Util::catalogueCatnips().size(), 1u);
    EXPECT_EQ(Util::catalogueJobs().size(), 1u);
    // The hand-over waits 3 s with the loading popup up.
    stepFrames(175);
    // 175 of the 180 frames have passed since the reply was delivered, as awaitReplies() runs none
    // itself. Six more reach 181.
    EXPECT_EQ(appListScenes, 0);
    EXPECT_NE(intro->getChildByTag(IntroLayer::kLoading), nullptr);
    stepFrames(6);
    EXPECT_EQ(appListScenes, 1);
    EXPECT_EQ(intro->getChildByTag(IntroLayer::kLoading), nullptr);
}

TEST_F(BootTest, OnlyAPositiveNumberIsAnOwnerNumber) {
    // reply → popup title; every one restarts and leaves nothing behind.
    const std::pair<std::string, int> cases[] = {{"-9999", 102}, {"0", 100}, {"-5", 100},     {"abc", 100},
                                                 {"12x", 100},   {"", 100},  {"99999999999", 100}};
    // Each pass boots again with the same stored keys. That works only because a refused reply
    // stores no owner number; otherwise the next boot would skip the form that registerAs() fills
    // in.
    for (const auto& [reply, code] : cases) {
        peer.reply(reply);
        IntroLayer* intro = registerAs("Kim");
        EXPECT_EQ(shown(intro), std::make_pair(title(code), 1)) << reply;
        EXPECT_EQ(errorPopup(intro)->getLocalZOrder(), 40000);
        EXPECT_NE(intro->getChildByTag(IntroLayer::kLoading), nullptr) << "left under the error popup";
        EXPECT_EQ(keys::get(keys::ownerNo), 0) << reply;
        EXPECT_EQ(keys::get(keys::silverCoin), 0) << reply;
        EXPECT_EQ(catKinds(), 0) << reply << ": nothing imported";
        // More than the 180 frames of the hand-over, so a scheduled change to the app list would
        // have happened by now.
        stepFrames(200);
        EXPECT_EQ(appListScenes, 0);
    }
}

TEST_F(BootTest, ServerDownRestartsFromTheErrorPopup) {
    useServer(downUrl());
    IntroLayer* intro = registerAs("Kim");
    ASSERT_EQ(shown(intro), std::make_pair(title(100), 1));
    EXPECT_EQ(keys::get(keys::ownerNo), 0);
    auto* popup = errorPopup(intro);
    // Tag 1 is the restarting OK; the new boot scene is made by the next frame.
    popup->closePopup(findItem(popup, 1));
    stepFrames(1);
    EXPECT_EQ(bootScenes, 1);
}

TEST_F(BootTest, AFailedImportWritesNoOwner) {
    // The database cannot be opened where a directory takes its name: a
    // local failure, named as such.
    std::filesystem::create_directories(dir_ / "Quillbrook.db");
    // An open connection would go on working. Closing it forces the import to open the database by
    // name and so to meet the directory.
    Util::closeDatabase();
    peer.reply("4711");
    IntroLayer* intro = registerAs("Kim");
    EXPECT_EQ(shown(intro), std::make_pair(title(103), 1));
    EXPECT_EQ(keys::get(keys::ownerNo), 0);
    EXPECT_EQ(keys::get(keys::silverCoin), 0);
    stepFrames(200);
    EXPECT_EQ(appListScenes, 0);
}

TEST_F(BootTest, TimeCheckAllowsLessThanHalfAnHourEitherWay) {
    struct Case { double ahead; bool passes; };
    // The limit is strict: 29 minutes (1740 s) pass in both directions, while exactly 30 minutes
    // (1800 s) are refused in both.
    for (Case c : {Case{29 * 60, true}, Case{-29 * 60, true}, Case{30 * 60, false}, Case{-30 * 60, false},
                   Case{0, true}}) {
        returningOwner(5);
        yardScenes = 0;
        // The reply is the weather number, a comma and the server's time.
        peer.reply("4," + serverTime(c.ahead));
        IntroLayer* intro = boot();
        awaitReplies();
        if (c.passes) {
            EXPECT_EQ(errorPopup(intro), nullptr) << c.ahead;
            EXPECT_NE(intro->getChildByTag(IntroLayer::kLoading), nullptr);
            stepFrames(175);
            EXPECT_EQ(yardScenes, 0);
            stepFrames(6);
            EXPECT_EQ(yardScenes, 1) << c.ahead;
        } else {
            EXPECT_EQ(shown(intro), std::make_pair(title(101), 1)) << c.ahead;
            // Here the loading popup is taken away, unlike a failed registration, which leaves it
            // under the error popup.
            EXPECT_EQ(intro->getChildByTag(IntroLayer::kLoading), nullptr);
            stepFrames(200);
            EXPECT_EQ(yardScenes, 0);
        }
        // The weather is stored before the clock is judged, so a refused time does not undo it.
        EXPECT_EQ(keys::get(keys::weather_no), 4) << "stored either way";
    }
}

TEST_F(BootTest, TimeCheckStoresTheWeatherAndSendsTheOwnerOnce) {
    returningOwner(5);
    // 3 is kept, while 0, 5 and a field that is no number are all stored as 1.
    for (auto [field, stored] : {std::pair<const char*, int>{"0", 1}, {"5", 1}, {"3", 3}, {"x", 1}}) {
        peer.reply(std::string(field) + "," + serverTime(0));
        boot();
        awaitReplies();
        EXPECT_EQ(keys::get(keys::weather_no), stored) << field;
        EXPECT_TRUE(keys::get(keys::isGPIDSend));
    }
    // The body of the first request is the one examined. Position 1 means that exactly one
    // character comes before the owner field.
    EXPECT_EQ(peer.bodies().front().find("owner=77"), 1u) << peer.bodies().front();
}

TEST_F(BootTest, TimeCheckFailures) {
    returningOwner(5);
    // Maintenance: the title stays and OK only closes the popup.
    peer.reply("-9999");
    IntroLayer* intro = boot();
    awaitReplies();
    // Flag 0: during maintenance the player stays on the title, so neither a new boot nor the yard
    // may follow, even after 200 frames.
    EXPECT_EQ(shown(intro), std::make_pair(title(102), 0));
    EXPECT_EQ(intro->getChildByTag(IntroLayer::kLoading), nullptr);
    auto* popup = errorPopup(intro);
    popup->closePopup(findItem(popup, 0));
    stepFrames(200);
    EXPECT_EQ(bootScenes + yardScenes, 0);
    EXPECT_NE(intro->getChildByTag(IntroLayer::kTitle), nullptr);

    // Too short to hold a time, and no server at all: restart.
    peer.reply("1,2026-01-01 00:00");
    // This time ends at the minutes, 16 characters where a full one has 19, and counts as a failed
    // connection just like no server at all.
    intro = boot();
    awaitReplies();
    EXPECT_EQ(shown(intro), std::make_pair(title(100), 1));
    useServer(downUrl());
    intro = boot();
    awaitReplies();
    EXPECT_EQ(shown(intro), std::make_pair(title(100), 1));
    EXPECT_EQ(intro->getChildByTag(IntroLayer::kLoading), nullptr);
}

TEST_F(BootTest, CatalogueUpdateRunsOnceBelowVersionFive) {
    returningOwner(5);
    ASSERT_EQ(kindNames(), (std::vector<std::string>{"kind1", "kind2"}));
    // New names in the file, with the same number of kinds, make a second import visible that a
    // count alone would miss.
    writeCatalogue(2, "cat");
    peer.reply("1," + serverTime(0));
    boot();
    EXPECT_EQ(kindNames(), (std::vector<std::string>{"kind1", "kind2"})) << "version 5: no re-import";

    keys::set(keys::version, 0);
    // This boot finds version 0, imports the kinds and stores 5. The replacement of the names by
    // "tama" below must then go unnoticed.
    boot();
    EXPECT_EQ(kindNames(), (std::vector<std::string>{"cat1", "cat2"})) << "the kinds again, not appended twice";
    EXPECT_EQ(keys::get(keys::version), 5);
    EXPECT_EQ(Util::catalogueCatnips().size(), 1u) << "the other catalogues are kept";
    writeCatalogue(2, "tama");
    boot();
    EXPECT_EQ(kindNames(), (std::vector<std::string>{"cat1", "cat2"})) << "only once";
    awaitReplies();
}

TEST_F(BootTest, AStartThatFindsACatalogueTableEmptyOrShortImportsItAgain) {
    // Version 5 rules out the ordinary update, so whatever is imported below comes from the check
    // of the tables themselves.
    returningOwner(5);
    // Marks rows as the player's: a catnip count of 3, an owned facility and a placed bowl. A
    // repair that rebuilt these tables would lose them.
    Util::updateCatnip(1, 3, true);
    Util::updateFacility(1, true, true);
    Util::addBowl(1, 40, 50);
    // The call runs whatever SQL it is given. Deleting kind 1 leaves a table that is short but not
    // empty, and the new import must put that kind back in front, not after kind 2. The food table
    // is emptied altogether.
    Util::createTable("DELETE FROM cat_about WHERE cNo=1;");
    Util::createTable("DELETE FROM food_about;");
    writeCatalogue(3);  // and a kind more in the file
    peer.reply("1," + serverTime(0));
    boot();
    EXPECT_EQ(kindNames(), (std::vector<std::string>{"kind1", "kind2", "kind3"})) << "in file order";
    ASSERT_EQ(Util::catalogueFoods().size(), 1u);
    EXPECT_EQ(Util::catalogueFood(1)[2], "f") << "at its number";
    // The player's rows stay as they were.
    EXPECT_EQ(Util::catalogueCatnips()[0][7], "3");
    EXPECT_EQ(Util::catalogueFacilities()[0][6], "1");
    EXPECT_EQ(Util::placedBowls(), (Util::IntRows{{1, 1, 40, 50}}));
    awaitReplies();
}

TEST_F(BootTest, AMissingOrEmptyCatalogueFileFailsTheRegistrationWithNothingWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"missing", nullptr}, {"empty", ""}, {"header only", "h\r"}, {"line feeds only", "h\n1,,f,a,10,100,0\n"}};
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // Restores all catalogue files, so that each pass breaks food.csv alone. A null text
        // leaves it deleted.
        writeCatalogue(2);
        std::filesystem::remove(dir_ / "res" / "food.csv");
        if (text) writeResource("food.csv", text);
        peer.reply("4711");
        IntroLayer* intro = registerAs("Kim");
        EXPECT_EQ(shown(intro), std::make_pair(title(ErrorLayer::kGameFilesBroken), 1))
            << "the game's own files are named, not the network";
        EXPECT_EQ(keys::get(keys::ownerNo), 0);
        EXPECT_EQ(keys::get(keys::silverCoin), 0);
        // The import is all or nothing: the other files are good, yet not even the tables may
        // remain. This also gives the next pass a clean start.
        EXPECT_FALSE(Util::hasTables()) << "nothing imported";
        stepFrames(200);
        EXPECT_EQ(appListScenes, 0);
    }
}

TEST_F(BootTest, AReturningOwnersBrokenCatalogueFileIsToldAndNothingIsMadeAnew) {
    struct Case {
        const char* what;
        const char* food;  // nullptr: the file is missing
        bool databaseMissing;
    };
    const Case cases[] = {
        {"missing", nullptr, false},
        {"empty", "", false},
        {"header only", "h\r", false},
        {"a malformed line", "h\r1,,f,0,10,100,0\r2,,g,ten,10,0,0", false},
        {"missing, and the database too", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeCatalogue(2);
        // The connection is closed before the files are deleted, or it would go on using them. The
        // -wal and -shm files belong to SQLite and must go with the database, so nothing of the
        // last pass is carried into the new one.
        Util::closeDatabase();
        for (const char* f : {"Quillbrook.db", "Quillbrook.db-wal", "Quillbrook.db-shm"}) std::filesystem::remove(dir_ / f);
        // The import needs good files, so food.csv is broken only after it. The bowl stands for
        // the player's records.
        returningOwner(5);
        Util::addBowl(1, 40, 50);
        if (c.databaseMissing) {
            Util::closeDatabase();
            for (const char* f : {"Quillbrook.db", "Quillbrook.db-wal", "Quillbrook.db-shm"})
                std::filesystem::remove(dir_ / f);
        }
        std::filesystem::remove(dir_ / "res" / "food.csv");
        if (c.food) writeResource("food.csv", c.food);
        yardScenes = 0;
        // The peer's list grows over the passes, so "no request" means the same count as before
        // the boot.
        const std::size_t asked = peer.paths().size();
        IntroLayer* intro = boot();
        EXPECT_EQ(shown(intro), std::make_pair(title(ErrorLayer::kGameFilesBroken), 1));
        stepFrames(200);
        awaitReplies();
        EXPECT_EQ(peer.paths().size(), asked) << "no time check";
        EXPECT_EQ(yardScenes, 0);
        Util::closeDatabase();
        if (c.databaseMissing) {
            // With the catalogue unreadable a new database could not be filled, so none may be
            // left behind. There is then no catalogue or bowl to compare, and the pass ends.
            EXPECT_FALSE(std::filesystem::exists(dir_ / "Quillbrook.db")) << "no empty database made";
            continue;
        }
        EXPECT_EQ(Util::catalogueFoods().size(), 1u) << "the catalogue as it was";
        EXPECT_EQ(Util::placedBowls(), (Util::IntRows{{1, 1, 40, 50}})) << "the bowl as it was";
    }
}

TEST_F(BootTest, AReturningOwnersMissingDatabaseIsToldAndMadeAnew) {
    returningOwner(5);
    Util::addBowl(1, 40, 50);
    Util::closeDatabase();
    // Only the database goes; the owner number stays in the key-value store. That combination is
    // how the boot can tell a loss from a first start.
    for (const char* f : {"Quillbrook.db", "Quillbrook.db-wal", "Quillbrook.db-shm"}) std::filesystem::remove(dir_ / f);
    peer.reply("1," + serverTime(0));
    IntroLayer* intro = boot();
    ASSERT_EQ(shown(intro), std::make_pair(title(ErrorLayer::kRecordsLost), 0));
    EXPECT_EQ(intro->getChildByTag(IntroLayer::kLoading), nullptr) << "the boot waits for OK";
    EXPECT_EQ(catKinds(), 2) << "made anew with the catalogue";
    EXPECT_TRUE(Util::placedBowls().empty());
    auto* popup = errorPopup(intro);
    // The OK lets the waiting boot go on: only now is the time checked and the yard opened.
    popup->closePopup(findItem(popup, 0));
    awaitReplies();
    stepFrames(181);
    EXPECT_EQ(yardScenes, 1);
    EXPECT_EQ(shown(boot()).first, "<none>") << "told once";
    awaitReplies();
}

TEST_F(BootTest, AFailedStoreAtTheBootIsNamedAsSuch) {
    // The key-value store cannot be written (a full device): registration
    // and the time check say so, never "连接失败", and store no owner.
    engine::WriteFaults::failWrites("UserDefault.kv.bak");
    peer.reply("4711");
    // Failing writes of the .bak file alone are enough for the store to report failure. The
    // server's answer was good, yet no owner number may remain.
    IntroLayer* intro = registerAs("Kim");
    EXPECT_EQ(shown(intro), std::make_pair(title(103), 1));
    EXPECT_EQ(keys::get(keys::ownerNo), 0);
    stepFrames(200);
    EXPECT_EQ(appListScenes, 0);

    // Cleared for a while, because returningOwner() has to store its keys successfully before the
    // time check can be tried.
    engine::WriteFaults::clear();
    returningOwner(5);
    engine::WriteFaults::failWrites("UserDefault.kv.bak");
    peer.reply("4," + serverTime(0));
    intro = boot();
    awaitReplies();
    EXPECT_EQ(shown(intro), std::make_pair(title(103), 1));
    EXPECT_EQ(intro->getChildByTag(IntroLayer::kLoading), nullptr);
    stepFrames(200);
    EXPECT_EQ(yardScenes, 0);
    // Cleared so that the failing writes do not reach into the tests that follow.
    engine::WriteFaults::clear();
}

// What a start shows with a damaged Quillbrook.db: the notice first, and only
// after its OK the time check and the yard.
TEST_F(BootTest, ADamagedDatabaseIsKeptAsideMadeAnewAndThePlayerIsTold) {
    returningOwner(5);
    // The coins live in the key-value store, outside the database, and so have to survive its
    // loss.
    keys::set(keys::silverCoin, 1234);
    keys::flush();
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    Util::addBowl(1, 40, 50);
    Util::addPicture("1.png", 1);
    // Closing brings everything into the main file before it is read; the truncated case is cut
    // from that copy.
    Util::closeDatabase();
    const std::string good = readAll(dir_ / "Quillbrook.db");
    // The zero-length case needs care: SQLite opens an empty file as a valid new database without
    // any error, so the boot has to recognise it in another way.
    const std::pair<const char*, std::string> damages[] = {
        {"zero-length", ""}, {"truncated", good.substr(0, good.size() / 2)}, {"garbage", std::string(9000, '#')}};
    for (const auto& [what, content] : damages) {
        SCOPED_TRACE(what);
        // The prefix also matches the side files and the copies kept by earlier passes. Each pass
        // can therefore expect exactly one kept copy, holding its own content byte for byte.
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename().string().rfind("Quillbrook.db", 0) == 0) std::filesystem::remove(e.path());
        std::ofstream(dir_ / "Quillbrook.db", std::ios::binary) << content;
        yardScenes = 0;
        peer.reply("1," + serverTime(0));
        const std::size_t asked = peer.paths().size();
        IntroLayer* intro = boot();
        ASSERT_EQ(shown(intro), std::make_pair(title(104), 0));
        EXPECT_EQ(ErrorLayer::errorTexts(104)[1], "庭院里的猫、来访记录、食物道具\n和相册已丢失，损坏的文件已保留。");
        EXPECT_EQ(intro->getChildByTag(IntroLayer::kLoading), nullptr) << "the boot waits for OK";
        EXPECT_EQ(peer.paths().size(), asked);
        EXPECT_EQ(keptCopies("Quillbrook.db.damaged-"), std::vector<std::string>{content});
        // A fresh database with the catalogue and no records; the keys stay.
        EXPECT_EQ(catKinds(), 2);
        EXPECT_EQ(Util::catalogueCatnips().size(), 1u);
        EXPECT_TRUE(Util::catRecords(true).empty());
        EXPECT_TRUE(Util::placedBowls().empty());
        EXPECT_EQ(Util::pictureCount(), 0);
        EXPECT_EQ(keys::get(keys::silverCoin), 1234);
        EXPECT_EQ(keys::get(keys::ownerNo), 77);

        auto* popup = errorPopup(intro);
        // Until this OK neither the loading popup nor a request may appear; the loading popup
        // comes up within the call itself.
        popup->closePopup(findItem(popup, 0));
        EXPECT_NE(intro->getChildByTag(IntroLayer::kLoading), nullptr);
        awaitReplies();
        stepFrames(181);
        EXPECT_EQ(yardScenes, 1);
        Util::closeDatabase();
    }
    // The fresh database is sound: the next start shows nothing.
    const std::size_t kept = keptCopies("Quillbrook.db.damaged-").size();
    EXPECT_EQ(shown(boot()).first, "<none>");
    EXPECT_EQ(keptCopies("Quillbrook.db.damaged-").size(), kept);
    awaitReplies();
}

TEST_F(BootTest, BothKeyValueFilesDamagedTellThePlayerAndKeepTheCopies) {
    returningOwner(5);
    const std::pair<std::string, std::string> damages[] = {{"junk", "more junk"}, {"", ""}};
    for (const auto& [main, copy] : damages) {
        SCOPED_TRACE(main);
        std::ofstream(dir_ / "UserDefault.kv", std::ios::binary | std::ios::trunc) << main;
        std::ofstream(dir_ / "UserDefault.kv.bak", std::ios::binary | std::ios::trunc) << copy;
        // The store keeps its values in memory, so the damaged files matter only once it reads
        // them again.
        engine::UserDefault::getInstance().reload();  // as a new start finds them
        IntroLayer* intro = boot();
        ASSERT_EQ(shown(intro), std::make_pair(title(105), 0));
        EXPECT_EQ(ErrorLayer::errorTexts(105)[1], "主人名、小判和设置已丢失，\n请重新注册。损坏的文件已保留。");
        EXPECT_EQ(intro->getChildByTag(IntroLayer::kPolicy), nullptr) << "the terms wait for OK";
        // Both files are kept under their own names with their contents unchanged, the empty ones
        // included.
        EXPECT_EQ(keptCopies("UserDefault.kv.damaged-"), std::vector<std::string>{main});
        EXPECT_EQ(keptCopies("UserDefault.kv.bak.damaged-"), std::vector<std::string>{copy});
        auto* popup = errorPopup(intro);
        popup->closePopup(findItem(popup, 0));
        // With the owner number and the acceptance of the terms gone the player counts as new,
        // although the database still holds its catalogue.
        EXPECT_NE(intro->getChildByTag(IntroLayer::kPolicy), nullptr) << "a new owner starts at the terms";
        EXPECT_EQ(catKinds(), 2) << "the database was not damaged";
        // Removes the kept copies, so that the next pass finds only its own.
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) std::filesystem::remove(e.path());
    }
    EXPECT_EQ(shown(boot()).first, "<none>") << "no second notice for the same loss";
}

} // namespace
