// A visit's end, played on the real game: a returning owner buys a bowl in
// the food shop and a toy in the item shop, the game clock moves past the
// staying cat's hours, the cat walks to the door, the door is slid open, the
// departure is reported and the result card pays. Then the same departure
// against a server that refuses it ("-9999") and one that goes away: the
// error popup, the restart, the cat waiting again, nothing paid.
// Captures at each step (kept in $QB_MENU_CAPTURES when set).
#include <gtest/gtest.h>

#include <cstdlib>

#include "OwnerScriptFixture.h"
#include "MenuLoopbackPeer.h"
#include "ScriptHarness.h"
#include "app/PlayScript.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"
#include "online/Online.h"

namespace {

constexpr const char* kClock = "2027-01-04 12:00:00";

class DepartureScript : public OwnerScriptFixture {
protected:
    DepartureScript() : OwnerScriptFixture("QB_MENU_CAPTURES", "departure-script", kClock) {}

    // A returning owner's data directory with one cat of kind 1 (stays one
    // hour, target 20, pays 100 silver) that arrived hoursAgo before the
    // script's clock with satisfaction 24. ownerNo 0: register it with the
    // embedded server kept in the directory.
    void prepare(int ownerNo, double hoursAgo) {
        OwnerScriptFixture::prepare(
            [&] {
                at(-hoursAgo * 3600);
                Util::insertCatRecord(Util::nowText(), 1, 0, 1, 24);
                at(0);
                // Lessons already seen: no tutorial pages over the door and the card.
                lessonsSeenKeys();
            },
            0, ownerNo);
    }
    // Reads back what the game stored.
    void reopen() {
        engine::FileUtils::getInstance().setWritablePath(data_ + "/");
        engine::UserDefault::getInstance().reload();
    }
    // Swipes across the shop, clear of its tiles and of the menu bar.
    static std::string swipes(int n, bool next) {
        std::string out;
        for (int i = 0; i < n; ++i) out += next ? "drag 250 150 100 150 0.2\nwait 0.1\n" : "drag 100 150 250 150 0.2\nwait 0.1\n";
        return out;
    }
    static const nlohmann::json* yardCat(const nlohmann::json& t, int tag) {
        const nlohmann::json* yard = findByTag(t, 10000);
        return yard ? findByTag(*yard, tag) : nullptr;
    }
    static std::string labelText(const nlohmann::json& node, int tag) {
        for (const auto& c : node["children"])
            if (c.value("tag", -1) == tag && c.contains("text")) return c["text"];
        return "<none>";
    }
};

TEST_F(DepartureScript, ShopsThenTheDoorThenTheCardPays) {
    prepare(0, 0.5);
    const std::string script =
        "wait 5\n" + cap("1-hud.png") +
        // The food button, the first food, yes, OK.
        "tap 32 96\nwait 0.5\n" + cap("2-food-shop.png") + "tap 100 349\nwait 0.3\n" + cap("3-food-confirm.png") +
        "tap 119 199\nwait 0.3\ntap 160 274\nwait 0.5\n" +
        // The shop choice, the item shop, the first item, yes, OK.
        "tap 96 96\nwait 0.3\n" + cap("4-shop-choice.png") + "tap 160 350\nwait 0.5\n" + cap("5-item-shop.png") +
        swipes(8, true) + cap("5b-item-shop-last-page.png") + dump("last-page.json") + swipes(8, false) +
        "tap 100 349\nwait 0.3\ntap 119 199\nwait 0.3\ntap 160 274\nwait 0.5\n" + dump("after-shops.json") +
        // The back key asks; "no" keeps the game going.
        "key back\nwait 0.3\n" + cap("5c-quit-question.png") + "tap 201 310\nwait 0.3\n" +
        // An hour later the arrival timer sends the cat to the door.
        "clock +3600\nwait 36\n" + cap("6-waiting.png") + dump("waiting.json") +
        // Slide the door open: the cat runs out, the report goes, the card comes.
        "drag 169.75 472 120 472 0.5\nwait 1\n" + cap("7-loading.png") + "wait 1.5\n" + cap("8-card-counting.png") +
        "wait 2\n" + cap("9-card.png") + dump("card.json") + "tap 160 239\nwait 1\n" + dump("closed.json") + "quit\n";
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto last = tree("last-page.json");
    ASSERT_TRUE(last.is_object()) << run.output;
    EXPECT_NE(findByTag(last, 34 + 410), nullptr) << "item 34 needs the extension: locked";
    EXPECT_EQ(findByTag(last, 4011), nullptr) << "page 9 has no right arrow";
    const auto shops = tree("after-shops.json");
    ASSERT_TRUE(shops.is_object()) << run.output;
    EXPECT_EQ(findByTag(shops, 997), nullptr) << "the food shop closed after its purchase";
    EXPECT_EQ(findByTag(shops, 998), nullptr) << "the item shop closed after its purchase";

    const auto waiting = tree("waiting.json");
    EXPECT_EQ(findByTag(waiting, 994), nullptr) << "the quit question was answered no";
    const nlohmann::json* cat = yardCat(waiting, 1);
    ASSERT_NE(cat, nullptr) << run.output;
    EXPECT_NEAR((*cat)["position"][0].get<double>(), 140, 0.5) << "first place of the door queue";
    EXPECT_NEAR((*cat)["position"][1].get<double>(), 420, 0.5);

    const auto card = tree("card.json");
    const nlohmann::json* c = findByTag(card, 111);
    ASSERT_NE(c, nullptr) << "the result card";
    EXPECT_EQ((*c)["picture"], "popup004.png");
    EXPECT_EQ(yardCat(card, 1), nullptr) << "the cat is gone";
    const auto closed = tree("closed.json");
    EXPECT_EQ(findByTag(closed, 111), nullptr) << "OK closed the card";

    reopen();
    EXPECT_TRUE(Util::catRecords(true).empty());
    const auto departed = Util::catRecords(false);
    ASSERT_EQ(departed.size(), 1u);
    const int p = std::atoi(departed[0][12].c_str());
    EXPECT_GE(p, 100) << "24 of 20 and more with the meal";
    // 10 silver for the bowl, 100 for the toy, then the cat's pay.
    const int paid = static_cast<int>(static_cast<double>(100 * p) * 0.01);
    EXPECT_EQ(keys::get(keys::silverCoin), 1000 - 10 - 100 + paid);
    EXPECT_EQ(keys::get(keys::goldCoin), 50);
    const nlohmann::json* hud = findByTag(closed, 150);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ((*hud)["text"], std::to_string(1000 - 10 - 100 + paid));
    EXPECT_EQ(Util::placedItems().size(), 1u);
    Util::closeDatabase();
}

TEST_F(DepartureScript, RefusedOrLostReportRestartsWithTheCatStillWaiting) {
    struct Case { bool refuse; const char* title; const char* name; };
    for (Case k : {Case{true, "维护中", "refused"}, Case{false, "连接失败", "lost"}}) {
        // The time check of the boot is answered; the departure report is
        // refused, or the connection drops without an answer.
        at(0);
        const std::string utc = Util::nowUtcText();
        LoopbackPeer peer([&](const std::string& path) -> std::optional<std::string> {
            if (path == "ntimer_2016.php") return "1," + utc;
            if (path == "bye.php" && k.refuse) return std::string("-9999");
            return std::nullopt;
        });
        std::filesystem::remove_all(data_);
        prepare(7, 3);
        const std::string n = k.name;
        const std::string script = "wait 5\n" + dump(n + "-yard.json") +
                                   "drag 169.75 472 120 472 0.5\nwait 2\n" + cap(n + "-error.png") +
                                   dump(n + "-error.json") +
                                   // OK of the error popup: the game starts over.
                                   "tap 160 254\nwait 6\n" + cap(n + "-again.png") + dump(n + "-again.json") +
                                   "quit\n";
        const ScriptRun run = runGameScript(data_, script,
                                            std::string("--clock \"") + kClock + "\" --server " + peer.url());
        ASSERT_EQ(run.exitCode, 0) << run.output;

        const auto yard = tree(n + "-yard.json");
        ASSERT_NE(yardCat(yard, 1), nullptr) << n << ": the cat waits at the door\n" << run.output;
        const auto error = tree(n + "-error.json");
        const nlohmann::json* popup = findByTag(error, 40000);
        ASSERT_NE(popup, nullptr) << n;
        EXPECT_EQ(labelText(*popup, 750), k.title);
        EXPECT_NE(findByTag(error, 900), nullptr) << "the loading popup stays beneath";
        EXPECT_EQ(findByTag(error, 111), nullptr) << "no card";

        const auto again = tree(n + "-again.json");
        EXPECT_EQ(findByTag(again, 40000), nullptr) << n;
        const nlohmann::json* cat = yardCat(again, 1);
        ASSERT_NE(cat, nullptr) << n << ": the rebuilt yard has the cat";
        EXPECT_NEAR((*cat)["position"][0].get<double>(), 140, 0.5) << n << ": at the door again";
        EXPECT_EQ(peer.requests("bye.php"), 1) << n;
        EXPECT_EQ(peer.requests("ntimer_2016.php"), 2) << n << ": two boots";

        reopen();
        EXPECT_EQ(Util::catRecords(true).size(), 1u) << n << ": the visit is still open";
        EXPECT_TRUE(Util::catRecords(false).empty());
        EXPECT_EQ(keys::get(keys::silverCoin), 1000) << n << ": nothing paid";
        Util::closeDatabase();
    }
}

} // namespace
