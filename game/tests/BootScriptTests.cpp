// The boot road from outside: the real executable on a fresh data directory,
// against the embedded server, a server in maintenance and no server at all.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "GameFixture.h"
#include "ScriptHarness.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace {

using nlohmann::json;

// Searches depth first, the node itself before its children, and returns the first match. The
// pointer leads into the tree passed in, so the dump must outlive it: tests keep it in a local, or
// use the result within the same expression.
const json* findIf(const json& node, const std::function<bool(const json&)>& pred) {
    if (!node.is_object()) return nullptr;
    if (pred(node)) return &node;
    if (auto it = node.find("children"); it != node.end())
        for (const auto& child : *it)
            if (auto* hit = findIf(child, pred)) return hit;
    return nullptr;
}
// A node without a class counts as having an empty one, so it is passed over and does not throw.
const json* findClass(const json& tree, const std::string& cls) {
    return findIf(tree, [&](const json& n) { return n.value("class", std::string()) == cls; });
}
// Compares the whole text, not a part of it.
const json* findText(const json& tree, const std::string& text) {
    return findIf(tree, [&](const json& n) { return n.value("text", std::string()) == text; });
}

// Terms agreed, the guide's first three pages read, a name typed and sent.
// Points are those of the 320 × 568 design area.
const char* kRegister =
    "wait 1\n"
    "capture @/terms.png\n"
    "tap 205 195\n"   // agree
    "wait 0.5\n"
    "capture @/tutorial.png\n"
    "tap 284 249\n"   // next: steps 1, 2, 3
    "wait 0.3\n"
    "tap 284 249\n"
    "wait 0.3\n"
    "tap 284 249\n"
    "wait 0.3\n"
    "tap 160 312\n"   // the name box
    "type 小明 Kim\n"
    "capture @/form.png\n"
    "tap 160 268\n"   // register
    "wait 0.3\n"
    "dump @/registering.json\n";

// The script is taken by value, so kRegister can be expanded again for another run. With dir
// "/tmp/t", "dump @/yard.json" becomes "dump /tmp/t/yard.json".
std::string expand(std::string script, const std::string& dir) {
    for (std::size_t at; (at = script.find('@')) != std::string::npos;) script.replace(at, 1, dir);
    return script;
}

// Each test plays a script in the real game as a separate process, then reads the dumps it wrote
// into dir_ and, through openGameData, the saves it left in data_. Runs that share data_ act as
// successive starts by the same owner.
class BootScriptTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // A skip here returns from SetUp, and gtest then leaves out the test body, so data_ is not
        // needed.
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
        data_ = (dir_ / "data").string();
    }
    ScriptRun run(const std::string& script, const std::string& args = "") {
        return runGameScript(data_, expand(script, dir_.string()), args);
    }
    json dump(const std::string& name) { return loadDump((dir_ / name).string()); }
    // Reads the key-value store and database the game left behind.
    void openGameData() {
        // The path is set before the reload so that the reload reads the game's file. Closing the
        // database drops any handle from an earlier look, so the next query opens what the last
        // run wrote. Call this after the run has ended, and again after each further run.
        engine::FileUtils::getInstance().setWritablePath(data_ + "/");
        engine::UserDefault::getInstance().reload();
        Util::closeDatabase();
    }
    std::string data_;
};

TEST_F(BootScriptTest, NewOwnerRegistersReadsTheGuideAndArrivesInTheYard) {
    auto r = run(std::string(kRegister) +
                 "wait 8\ndump @/yard.json\ncapture @/yard.png\n"
                 "tap 284 249\n"  // page 4 read: the arrow at the catnip takes over
                 "wait 0.5\ndump @/arrow.json\ncapture @/arrow.png\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* png : {"terms.png", "tutorial.png", "form.png", "yard.png"})
        EXPECT_GT(std::filesystem::file_size(dir_ / png), 0u) << png;

    // The dump is taken 0.3 s after the tap on register, early enough to catch the registration
    // with its loading popup still up.
    auto registering = dump("registering.json");
    EXPECT_NE(findClass(registering, "IntroLayer"), nullptr);
    EXPECT_NE(findByTag(registering, 900), nullptr) << "the loading popup";
    EXPECT_EQ(findByTag(registering, 11000), nullptr) << "the guide's pages were read";

    auto yard = dump("yard.json");
    ASSERT_NE(findClass(yard, "GameLayer"), nullptr);
    const json* page = findByTag(yard, 15000);
    ASSERT_NE(page, nullptr) << "the guide goes on in the yard";
    EXPECT_NE(findByTag(*page, 64), nullptr) << "with step 4";
    auto arrowed = dump("arrow.json");
    EXPECT_EQ(findByTag(arrowed, 15000), nullptr);
    const json* catnip = findByTag(arrowed, 51);
    const json* arrow = findByTag(arrowed, 15100);
    ASSERT_NE(arrow, nullptr) << "the arrow of step 4";
    EXPECT_EQ((*arrow)["picture"], "yajirushi.png");
    // The catnip need not be in the dump, so its place is compared only when it is found: with the
    // catnip at y 100 the arrow is expected at y 44.
    if (catnip) {
        EXPECT_FLOAT_EQ((*arrow)["position"][1].get<float>(), (*catnip)["position"][1].get<float>() - 56);
    }

    openGameData();
    EXPECT_GT(keys::get(keys::ownerNo), 0);
    EXPECT_EQ(keys::get(keys::owner), "小明 Kim");
    EXPECT_EQ(keys::get(keys::silverCoin), 2000);
    EXPECT_TRUE(keys::get(keys::isSound));
    EXPECT_EQ(keys::get(keys::step_no), 4);
    EXPECT_FALSE(keys::get(keys::isNewTutorial)) << "the yard took the hand-over";
    EXPECT_GT(Util::catalogueKinds().size(), 10u);
    EXPECT_GT(Util::catalogueFoods().size(), 0u);
    // Kept for the second start, which must come up with the same number; a different one would
    // mean the owner had been registered again.
    const int owner = keys::get(keys::ownerNo);

    // The next start: no terms, no form; the catalogue update, the time
    // check and the yard.
    auto again = run("wait 1\ndump @/returning.json\nwait 4\ndump @/yard2.json\nquit\n");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    auto returning = dump("returning.json");
    EXPECT_EQ(findByTag(returning, 994), nullptr);
    EXPECT_EQ(findByTag(returning, 200), nullptr);
    EXPECT_NE(findByTag(returning, 900), nullptr);
    EXPECT_NE(findClass(dump("yard2.json"), "GameLayer"), nullptr);
    openGameData();
    EXPECT_EQ(keys::get(keys::version), 5);
    EXPECT_EQ(keys::get(keys::ownerNo), owner);
    EXPECT_TRUE(keys::get(keys::isGPIDSend));
    // Nothing here fixes which weather comes, so any value from 1 to 4 passes.
    EXPECT_GE(keys::get(keys::weather_no), 1);
    EXPECT_LE(keys::get(keys::weather_no), 4);
}

// A game server in maintenance: every request answers "-9999".
class MaintenancePeer {
public:
    // The port is bound before the thread starts, so url() is right as soon as the constructor
    // returns. One reply per connection means no idle keep-alive connection holds up the join at
    // the end. The handler covers every path, but for POST requests.
    MaintenancePeer() {
        server_.Post(R"(/.*)", [](const httplib::Request&, httplib::Response& res) { res.set_content("-9999", "text/plain"); });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // stop() makes listen_after_bind return, which lets the join finish. Without the join,
    // destroying a running std::thread would end the process.
    ~MaintenancePeer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Finds an address where nobody listens. Binding to port 0 lets the system pick a free port,
// getsockname tells which, and the socket is closed without ever listening, so a connection there
// is refused at once instead of running into a timeout.
std::string downUrl() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    // The port comes back in network byte order. Without ntohs, 8080 (bytes 1F 90) would read as
    // 36895 on a little-endian machine.
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
}

TEST_F(BootScriptTest, RefusedOrFailedRegistrationRestartsAtTheForm) {
    MaintenancePeer maintenance;
    // The peer is declared before the table and lives through the whole loop, as its thread must
    // be answering while the game runs. Each address is paired with the popup title it should lead
    // to.
    const std::pair<std::string, std::string> servers[] = {{maintenance.url(), "维护中"}, {downUrl(), "连接失败"}};
    for (const auto& [url, title] : servers) {
        // Each server gets a new owner. The agreement to the terms outlasts a failed registration,
        // so with the old data the second run would skip the terms and the taps of kRegister would
        // land on the wrong screens.
        std::filesystem::remove_all(data_);
        auto r = run(std::string(kRegister) +
                         "wait 1\ndump @/error.json\ncapture @/error.png\n"
                         "tap 160 254\n"  // OK
                         "wait 1\ndump @/restarted.json\nquit\n",
                     "--server " + url);
        // The failure is shown inside the game, which then runs the script through to quit; the
        // exit code is therefore 0 in both cases.
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto error = dump("error.json");
        const json* popup = findClass(error, "ErrorLayer");
        ASSERT_NE(popup, nullptr) << title;
        EXPECT_NE(findText(*popup, title), nullptr) << title;
        EXPECT_EQ((*popup)["z"], 40000);
        EXPECT_NE(findByTag(error, 900), nullptr) << "the loading popup stays beneath";

        // Dumped 1 s after OK. The restart keeps the saved agreement, so it passes over the terms
        // and comes back with the form and the guide.
        auto restarted = dump("restarted.json");
        EXPECT_EQ(findClass(restarted, "ErrorLayer"), nullptr) << title;
        EXPECT_EQ(findByTag(restarted, 900), nullptr) << "a fresh boot scene";
        EXPECT_EQ(findByTag(restarted, 994), nullptr) << "the terms were agreed to";
        EXPECT_NE(findByTag(restarted, 200), nullptr) << "the form again";
        EXPECT_NE(findByTag(restarted, 11000), nullptr);

        openGameData();
        // Owner number 0 means nobody is registered. Together with the checks below: a failed
        // registration leaves no coins and no catalogue, just the agreement to the terms.
        EXPECT_EQ(keys::get(keys::ownerNo), 0) << title;
        EXPECT_EQ(keys::get(keys::silverCoin), 0) << title;
        EXPECT_TRUE(keys::get(keys::isPolicyOk));
        EXPECT_EQ(Util::catalogueKinds().size(), 0u) << title << ": nothing imported";
    }
}

} // namespace
