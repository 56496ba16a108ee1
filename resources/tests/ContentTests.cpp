// Checks the shipped content files the way the game reads them: the
// catalogues are imported into a fresh database through Util and read back
// with the game's getters (the arrival rules' candidate sets come from the
// same SQL the yard runs); the guide and help files are split with the same
// line and field rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/CatalogueCsv.h"
#include "data/Database.h"
#include "data/Util.h"
#include "engine/FileUtils.h"

namespace {

using catalogue::Catalogue;
using Row = Util::Row;
using Rows = Util::Rows;

std::string contentPath(const std::string& name) { return std::string(QB_CONTENT_DIR) + "/" + name; }

std::string readFile(const std::string& name) {
    std::ifstream in(contentPath(name), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int num(const std::string& s) { return catalogue::toInt(s); }

// Space-separated numbers; `ok` is cleared unless the text is exactly
// numbers joined by single spaces (or empty).
std::vector<int> numberList(const std::string& text, bool* ok) {
    std::vector<int> out;
    if (text.empty()) return out;
    for (const auto& part : Util::split(text, ' ')) {
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) *ok = false;
        out.push_back(num(part));
    }
    if (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string::npos) *ok = false;
    return out;
}

bool isValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += len;
    }
    return true;
}

std::vector<std::string> rawLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t cr = text.find('\r', start);
        out.push_back(text.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
        if (cr == std::string::npos) break;
        start = cr + 1;
    }
    return out;
}

const std::vector<std::string> kAllFiles{"cat_kinds.csv", "matatabi.csv", "food.csv", "item.csv",
                                         "facility.csv", "byte.csv", "tutorial.csv", "playinfo.csv"};

// ---------------------------------------------------------------- format --

// Every file is UTF-8 with bare CR line ends, a header, no blank or trailing
// line, the header's number of fields on every line (so no ASCII comma
// slipped into a text) and a non-empty last field.
TEST(ContentFormat, EveryFileFollowsTheLineAndFieldRules) {
    for (const auto& name : kAllFiles) {
        SCOPED_TRACE(name);
        std::string text = readFile(name);
        ASSERT_FALSE(text.empty()) << "missing or empty";
        EXPECT_TRUE(isValidUtf8(text));
        EXPECT_EQ(text.find('\n'), std::string::npos) << "line feed in a CR-only file";
        EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u) << "byte-order mark";
        EXPECT_NE(text.back(), '\r') << "trailing line end";
        auto lines = rawLines(text);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines, catalogue::lines(text)) << "blank line";
        std::size_t width = catalogue::fields(lines[0]).size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            auto f = catalogue::fields(lines[i]);
            EXPECT_EQ(f.size(), width) << "line " << i << ": " << lines[i];
            EXPECT_FALSE(f.empty() || f.back().empty()) << "line " << i << " ends in an empty field";
        }
    }
}

// The texts use the game's own words: its name, one word for the catnip,
// the cat counter, half-width digits and percent signs (as on the screens).
TEST(ContentFormat, TextsUseTheGamesOwnTerms) {
    const std::pair<const char*, const char*> avoided[] = {
        {"Lanternvale", "the game is Quillbrook"}, {"木天蓼", "the catnip is 猫薄荷"}, {"匹", "cats count with 只"},
        {"％", "percent is %"},
    };
    for (const auto& name : kAllFiles) {
        SCOPED_TRACE(name);
        const std::string text = readFile(name);
        for (const auto& [word, why] : avoided) EXPECT_EQ(text.find(word), std::string::npos) << why;
        for (const char* digit : {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"})
            EXPECT_EQ(text.find(digit), std::string::npos) << "full-width " << digit;
    }
}

// ------------------------------------------------------------ catalogues --

class Content : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/qb_content_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = new std::string(tmpl);
        engine::FileUtils::getInstance().setWritablePath(*dir_ + "/");
        Util::resetKindAndItemTables();
        for (const auto& c : catalogue::all()) {
            int n = Util::importCatalogueText(c.id, readFile(c.fileName));
            ASSERT_GT(n, 0) << c.fileName << " imported nothing";
        }
        kinds_ = new std::map<int, Row>();
        for (const auto& r : catalogue::rows(readFile("cat_kinds.csv"))) {
            int no = num(r[0]);
            (*kinds_)[no] = Util::catalogueKind(no);
        }
    }
    static void TearDownTestSuite() {
        dbdetail::closeConnection();
        std::error_code ec;
        std::filesystem::remove_all(*dir_, ec);
        delete dir_;
        delete kinds_;
    }
    static std::string* dir_;
    static std::map<int, Row>* kinds_;  // cNo -> catalogueKind row
};
std::string* Content::dir_ = nullptr;
std::map<int, Row>* Content::kinds_ = nullptr;

// catalogueKind columns.
enum K { kName, kRare, kLife, kTarget, kSilver, kGold, kEatable, kEatTime, kCharm, kStroke, kOnly, kPlay, kCatnip, kComment, kWeather };

bool a_in(int v, std::initializer_list<int> l) { return std::find(l.begin(), l.end(), v) != l.end(); }

bool isItemType(int t) { return (t >= 1 && t <= 36) || (t >= 501 && t <= 503); }

TEST_F(Content, CatKindsAreSixtyThenTheThreeEventKinds) {
    std::vector<int> order;
    for (const auto& r : catalogue::rows(readFile("cat_kinds.csv"))) order.push_back(num(r[0]));
    std::vector<int> expected;
    for (int i = 1; i <= 60; ++i) expected.push_back(i);
    expected.insert(expected.end(), {501, 502, 503});
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Util::catalogueKinds().size(), expected.size()) << "a row was dropped by the import";
}

TEST_F(Content, EveryKindHasValidFields) {
    std::set<std::string> names;
    for (const auto& [no, k] : *kinds_) {
        SCOPED_TRACE("kind " + std::to_string(no));
        bool ok = true;
        EXPECT_FALSE(k[kName].empty());
        EXPECT_LE(Util::utf8Length(k[kName]), 8);
        EXPECT_TRUE(names.insert(k[kName]).second) << "duplicate name " << k[kName];
        int rare = num(k[kRare]);
        EXPECT_TRUE(rare >= 1 && rare <= 5);
        EXPECT_GE(num(k[kLife]), 1);
        EXPECT_GT(num(k[kTarget]), 0);
        EXPECT_GT(num(k[kSilver]), 0);
        EXPECT_GE(num(k[kGold]), 0);
        EXPECT_GE(num(k[kEatTime]), 0);
        for (int col : {kStroke, kPlay}) {
            int v = num(k[col]);
            EXPECT_TRUE(v >= -1 && v <= 1) << "column " << col << " = " << v;
        }
        auto eat = numberList(k[kEatable], &ok);
        EXPECT_LE(eat.size(), 4u);
        EXPECT_EQ(std::set<int>(eat.begin(), eat.end()).size(), eat.size());
        for (int f : eat) EXPECT_TRUE(f >= 1 && f <= 8) << "food " << f;
        // A list of exactly two favourite items would be read as its first
        // number only; one number or three and more.
        auto only = numberList(k[kOnly], &ok);
        EXPECT_NE(only.size(), 2u) << "only_items " << k[kOnly];
        for (int t : only) EXPECT_TRUE(isItemType(t)) << "item " << t;
        for (int g : numberList(k[kCatnip], &ok)) EXPECT_TRUE(g >= 1 && g <= 4) << "catnip " << g;
        for (int w : numberList(k[kWeather], &ok)) EXPECT_TRUE(w >= 1 && w <= 4) << "weather " << w;
        EXPECT_TRUE(ok) << "malformed number list";
        auto parts = Util::split(k[kComment], '/');
        EXPECT_TRUE(parts.size() >= 1 && parts.size() <= 3) << k[kComment];
        for (const auto& p : parts) {
            EXPECT_FALSE(p.empty());
            EXPECT_LE(Util::utf8Length(p), 14) << p;
        }
    }
}

TEST_F(Content, StaysGrowWithRarityAndKindOneIsAnEasyFirstGuest) {
    std::map<int, std::vector<int>> lives;
    int minTarget = 1 << 30;
    for (const auto& [no, k] : *kinds_) {
        if (no > 60) continue;
        lives[num(k[kRare])].push_back(num(k[kLife]));
        minTarget = std::min(minTarget, num(k[kTarget]));
    }
    double prev = 0.0;
    for (const auto& [rare, v] : lives) {
        double mean = 0.0;
        for (int h : v) mean += h;
        mean /= v.size();
        EXPECT_GT(mean, prev) << "rarity " << rare;
        prev = mean;
        if (rare == 1) { EXPECT_LE(*std::max_element(v.begin(), v.end()), 5) << "common cats stay a few hours"; }
    }
    const Row& first = kinds_->at(1);
    EXPECT_EQ(num(first[kRare]), 1);
    EXPECT_EQ(num(first[kTarget]), minTarget);
    EXPECT_LE(num(first[kLife]), 2);
    EXPECT_EQ(first[kEatable], "");
    EXPECT_NE(num(first[kPlay]), -1);
    EXPECT_NE(num(first[kStroke]), -1);
    EXPECT_NE(first[kCatnip].find('3'), std::string::npos) << "kind 1 answers the basic catnip";
}

TEST_F(Content, EventKindsCarryTheirRules) {
    EXPECT_EQ(kinds_->at(501)[kWeather], "4") << "the snow-day cat";
    // 502 and 503 must be able to come in their month; the season rule is
    // the yard's, the catnip must attract them.
    for (int no : {502, 503}) EXPECT_FALSE(kinds_->at(no)[kCatnip].empty()) << no;
}

// ---------------------------------------------------- the arrival rules --

struct Candidate {
    int no;
    int rare;
    std::string weather;
};

int firstRarity(int grade, int n) {
    switch (grade) {
    case 1: return n == 9 ? 5 : n >= 10 ? 3 : 4;
    case 2: return (n == 9 || n == 10) ? 4 : n >= 20 ? 3 : 2;
    case 3: return (n == 9 || n == 10) ? 3 : n >= 25 ? 2 : 1;
    default: return n >= 20 ? 5 : 4;
    }
}

bool weatherMatches(const std::string& list, int weather) {
    if (list.empty()) return true;
    for (const auto& w : Util::split(list, ' '))
        if (num(w) == weather) return true;
    return false;
}

struct Choice {
    std::vector<int> pools[3];  // matches of each pass that ran
    int passes = 0;
    const std::vector<int>& result() const { return pools[std::max(0, passes - 1)]; }
};

// The kind choice of an arrival, pass by pass.
Choice choose(std::vector<Candidate> cands, int grade, int weather, int month, int n, bool snowDraw,
              const std::set<int>& present) {
    int r = firstRarity(grade, n);
    if ((grade == 1 || grade == 2) && weather == 4 && snowDraw) {
        cands.push_back({501, 4, "4"});
        r = 4;
    }
    std::set<int> excluded = month == 1 ? std::set<int>{503} : month == 2 ? std::set<int>{502} : std::set<int>{502, 503};
    auto pass = [&](int rarity) {
        std::vector<int> out;
        for (const auto& c : cands)
            if (weatherMatches(c.weather, weather) && !present.count(c.no) && !excluded.count(c.no) && c.rare == rarity)
                out.push_back(c.no);
        return out;
    };
    Choice ch;
    ch.pools[ch.passes++] = pass(r);
    if (!ch.pools[0].empty()) return ch;
    r = (r == 4 || r == 5) ? r - 1 : r == 3 ? (grade == 3 ? 2 : 4) : r + 1;
    ch.pools[ch.passes++] = pass(r);
    if (!ch.pools[1].empty()) return ch;
    ch.pools[ch.passes++] = pass(r == 4 ? 3 : r + 1);
    return ch;
}

std::vector<Candidate> candidates(int grade, bool wide) {
    std::vector<Candidate> out;
    for (const auto& row : Util::catalogueKindsForCatnip(grade, wide)) out.push_back({num(row[0]), num(row[1]), row[2]});
    return out;
}

// Grades A and B can only be bought after ten satisfied departures, which is
// also when the wide candidate filter starts; the basic grade runs under
// both filters; the special grade's query has no filter.
std::vector<bool> reachableFilters(int grade) {
    return grade == 1 || grade == 2 ? std::vector<bool>{true} : std::vector<bool>{false, true};
}

// For every combination the arrival rules can reach, the first pass offers
// at least six kinds, so five cats already in the yard never empty it; the
// whole choice, run with the five most harmful kinds present, still finds a
// newcomer that is not among them.
TEST_F(Content, EveryArrivalFindsACandidateWithFiveCatsPresent) {
    int combos = 0;
    for (int grade = 1; grade <= 4; ++grade) {
        for (bool wide : reachableFilters(grade)) {
            auto cands = candidates(grade, wide);
            for (int weather = 1; weather <= 4; ++weather) {
                for (int month = 1; month <= 12; ++month) {
                    for (int n = 0; n < 29; ++n) {
                        for (bool snow : {false, true}) {
                            ++combos;
                            std::string where = "grade " + std::to_string(grade) + (wide ? " wide" : " narrow") +
                                                " weather " + std::to_string(weather) + " month " +
                                                std::to_string(month) + " n " + std::to_string(n) +
                                                (snow ? " snow draw" : "");
                            Choice open = choose(cands, grade, weather, month, n, snow, {});
                            ASSERT_GE(open.pools[0].size(), 6u) << where;
                            std::set<int> present(open.pools[0].begin(), open.pools[0].begin() + 5);
                            Choice crowded = choose(cands, grade, weather, month, n, snow, present);
                            ASSERT_FALSE(crowded.result().empty()) << where;
                            for (int k : crowded.result()) ASSERT_FALSE(present.count(k)) << where;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(combos, (1 + 1 + 2 + 2) * 4 * 12 * 29 * 2);
}

// Every regular kind can be drawn by some catnip under some weather, so the
// catalogue can be completed; the event kinds come in their own conditions.
TEST_F(Content, EveryKindCanArrive) {
    std::map<int, std::set<std::string>> reach;
    for (int grade = 1; grade <= 4; ++grade)
        for (bool wide : reachableFilters(grade))
            for (int weather = 1; weather <= 4; ++weather)
                for (int month = 1; month <= 12; ++month)
                    for (int n = 0; n < 29; ++n)
                        for (bool snow : {false, true})
                            for (int k : choose(candidates(grade, wide), grade, weather, month, n, snow, {}).pools[0])
                                reach[k].insert("w" + std::to_string(weather) + "m" + std::to_string(month));
    for (int no = 1; no <= 60; ++no) EXPECT_TRUE(reach.count(no)) << "kind " << no << " never arrives";
    ASSERT_TRUE(reach.count(501));
    for (const auto& w : reach[501]) EXPECT_EQ(w.substr(0, 2), "w4");
    ASSERT_TRUE(reach.count(502));
    for (const auto& w : reach[502]) EXPECT_EQ(w.substr(2), "m1");
    ASSERT_TRUE(reach.count(503));
    for (const auto& w : reach[503]) EXPECT_EQ(w.substr(2), "m2");
    // A new owner (basic catnip, narrow filter) meets common cats in any weather.
    for (int weather = 1; weather <= 4; ++weather)
        EXPECT_GE(choose(candidates(3, false), 3, weather, 3, 0, false, {}).pools[0].size(), 6u);
}

// ------------------------------------------------------ satisfaction model --

// Expected gains of one meal, stroke and play, from the yard's score tables.
double mealGain(int score) { return score >= 40 ? 20 : score >= 30 ? 15 : score >= 20 ? 12 : score >= 10 ? 8 : 5; }
double strokeGain(int score) { return score >= 40 ? 15 : score >= 30 ? 10 : score >= 20 ? 7 : score >= 10 ? 5 : 0; }
double playGain(int score) { return score >= 40 ? 15 : score >= 30 ? 10 : score >= 20 ? 7 : score >= 10 ? 3 : 0; }

double expectedMeal(int foodSatisfaction) {
    double s = 0.0;
    for (int u = 0; u < 20; ++u) s += mealGain(foodSatisfaction + u);
    return s / 20.0;
}
double expectedStroke(int like) {
    if (like == -1) return 0.0;  // the owner learns not to
    int base = like == 0 ? 15 : 30;
    double s = 0.0;
    for (int u = 0; u < 20; ++u) s += strokeGain(base + u);
    return s / 20.0;
}
double expectedPlay(int itemSatisfaction, int base) {
    double s = 0.0;
    for (int u = 0; u < 10; ++u) s += playGain(itemSatisfaction + base - 10 - u);
    return 0.6 * 5.0 + 0.4 * s / 10.0;
}

// Average play: the owner looks in for about a quarter of an hour every three
// hours of the stay; each visit the cat gets one bowl (its favourites if it
// has any, else canned food), one stroke (unless it dislikes them) and finds
// a mid-range toy seven times in ten (two in ten for a cat that dislikes play).
struct Estimate {
    double satisfaction;
    int visits;
};
Estimate averagePlay(const Row& k, const std::map<int, int>& foodSatisfaction) {
    int hours = num(k[kLife]);
    int visits = std::max(1, static_cast<int>(std::lround(hours / 3.0)));
    bool ok = true;
    auto fav = numberList(k[kEatable], &ok);
    double meal = 0.0;
    if (fav.empty()) {
        meal = expectedMeal(foodSatisfaction.at(3));
    } else {
        for (int f : fav) meal += expectedMeal(foodSatisfaction.at(f));
        meal /= fav.size();
    }
    int play = num(k[kPlay]);
    int base = play == 1 ? 30 : play == 0 ? 15 : 10;
    double plays = (play == -1 ? 0.2 : 0.7) * expectedPlay(20, base);
    return {visits * (meal + expectedStroke(num(k[kStroke])) + plays), visits};
}

// Grade A needs twenty kinds that left fully satisfied: at least twenty kinds
// reach 100 % with average play (favourite foods all eaten), and every kind
// can be satisfied by an owner who looks in twice as often.
TEST_F(Content, TwentyKindsReachFullSatisfactionWithAveragePlay) {
    std::map<int, int> foodSat;
    for (const auto& f : Util::catalogueFoods()) foodSat[num(f[0])] = num(f[4]);
    ASSERT_EQ(foodSat.size(), 8u);
    int easy = 0;
    for (const auto& [no, k] : *kinds_) {
        SCOPED_TRACE("kind " + std::to_string(no));
        Estimate e = averagePlay(k, foodSat);
        bool ok = true;
        std::size_t favourites = numberList(k[kEatable], &ok).size();
        int target = num(k[kTarget]);
        if (no <= 60 && e.satisfaction >= target && static_cast<std::size_t>(e.visits) >= favourites) ++easy;
        EXPECT_LE(target, 2.0 * e.satisfaction) << "out of reach";
        EXPECT_LE(favourites, static_cast<std::size_t>(2 * e.visits)) << "too many favourites for its stay";
    }
    EXPECT_GE(easy, 20);
}

TEST_F(Content, CatnipGradesAndTheFirstPurchase) {
    Rows cat = Util::catalogueCatnips();
    ASSERT_EQ(cat.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(num(cat[i][4]), 0) << "grade " << i + 1 << " is sold for silver";
        EXPECT_GT(num(cat[i][6]), 0);
    }
    EXPECT_EQ(num(cat[3][4]), 0) << "the special grade is sold for gold";
    EXPECT_GT(num(cat[3][5]), 0);
    EXPECT_GT(num(cat[3][6]), 0);
    EXPECT_GT(num(cat[0][4]), num(cat[1][4])) << "grade A costs more than B";
    EXPECT_GT(num(cat[1][4]), num(cat[2][4])) << "grade B costs more than the basic grade";
    int cheapestFood = 1 << 30;
    for (const auto& f : Util::catalogueFoods())
        if (num(f[5]) > 0) cheapestFood = std::min(cheapestFood, num(f[5]));
    EXPECT_LE(num(cat[2][4]) + cheapestFood, 2000) << "a new owner's 2000 silver";
}

TEST_F(Content, FoodsHaveARangeOfValuesAndPrices) {
    Rows food = Util::catalogueFoods();
    ASSERT_EQ(food.size(), 8u);
    std::set<int> sats;
    bool gold = false;
    for (const auto& f : food) {
        SCOPED_TRACE(f[2]);
        EXPECT_FALSE(f[2].empty());
        EXPECT_GT(num(f[4]), 0);
        sats.insert(num(f[4]));
        EXPECT_TRUE(num(f[5]) > 0 || num(f[6]) > 0) << "no price";
        if (num(f[5]) == 0 && num(f[6]) > 0) gold = true;
    }
    EXPECT_GE(sats.size(), 6u);
    EXPECT_GE(*sats.rbegin() + 0, 30) << "one food must be able to reach the top score band";
    EXPECT_TRUE(gold);
}

// catalogueItems columns.
enum I { iNo, iDate, iName, iAbout, iSat, iPriceA, iPriceB, iType, iTough, iAction, iExpand };

TEST_F(Content, ItemsMatchThePlayRules) {
    Rows items = Util::catalogueItems();
    ASSERT_EQ(items.size(), 39u) << "items 1-36, then 501-503 at rows 37-39";
    std::map<int, const Row*> byType;
    for (std::size_t i = 0; i < items.size(); ++i) byType[i < 36 ? int(i) + 1 : int(i) + 464 + 1] = &items[i];
    ASSERT_EQ(byType.count(501), 1u);
    auto action = [&](int type) { return num((*byType.at(type))[iAction]); };

    std::set<int> used;
    bool expand = false;
    for (const auto& [type, row] : byType) {
        const Row& r = *row;
        SCOPED_TRACE("item " + std::to_string(type) + " " + r[iName]);
        EXPECT_FALSE(r[iName].empty());
        EXPECT_FALSE(r[iAbout].empty());
        EXPECT_GT(num(r[iSat]), 0);
        int a = num(r[iAction]);
        EXPECT_TRUE(a >= 0 && a <= 14);
        used.insert(a);
        if (type <= 36) { EXPECT_TRUE(num(r[iPriceA]) > 0 || num(r[iPriceB]) > 0) << "not priced"; }
        if (num(r[iExpand]) != 0) expand = true;
        // Long names are shown on two lines, cut at "(".
        int len = Util::utf8Length(r[iName]);
        if (type <= 36 && len >= 12) { EXPECT_NE(r[iName].find('('), std::string::npos); }
        if (type > 500 && len >= 10) { EXPECT_NE(r[iName].find('('), std::string::npos); }
        if (a == 13) { EXPECT_TRUE(type == 34 || type == 35) << "only the towers have levels"; }
        if (a == 6) { EXPECT_EQ(type, 18) << "only item 18 follows the cat that carries it"; }
    }
    for (int a = 0; a <= 14; ++a) EXPECT_TRUE(used.count(a)) << "action type " << a << " unused";
    EXPECT_TRUE(expand) << "no item needs the yard extension";

    // The numbers the play and movement rules single out.
    EXPECT_TRUE(a_in(action(6), {0, 2})) << "the wind-up mouse runs off after a pounce";
    EXPECT_EQ(action(7), 3) << "radio toy";
    EXPECT_EQ(action(9), 3) << "radio toy that always runs";
    EXPECT_EQ(action(18), 6) << "carried in the mouth";
    EXPECT_EQ(action(21), 7) << "the ball is pounced, kicked and rolls";
    EXPECT_EQ(action(22), 7) << "scratching post";
    EXPECT_EQ(action(23), 7) << "scratching post";
    EXPECT_EQ(action(26), 10) << "the box";
    EXPECT_TRUE(a_in(action(31), {11, 12})) << "the wheel is trodden";
    EXPECT_EQ(action(34), 13);
    EXPECT_EQ(action(35), 13);
    for (int t : {24, 27, 28, 29, 30, 32, 502}) EXPECT_TRUE(a_in(action(t), {8, 9, 11, 12})) << t << " is sat and napped on";
    for (int t : {24, 29, 30}) EXPECT_EQ(action(t), 9) << t << " is lain on";
    EXPECT_TRUE(a_in(action(501), {0, 2})) << "the event toy is pounced with its own animation";
    // Item 1 is the guide's gift: a plain toy any cat can bat, no extension.
    EXPECT_TRUE(a_in(action(1), {0, 1}));
    EXPECT_EQ(num((*byType.at(1))[iExpand]), 0);
    // Favourite items of the kinds exist.
    for (const auto& [no, k] : *kinds_) {
        bool ok = true;
        for (int t : numberList(k[kOnly], &ok)) EXPECT_TRUE(byType.count(t)) << "kind " << no << " item " << t;
    }
}

TEST_F(Content, FacilitiesAndJobs) {
    Rows fac = Util::catalogueFacilities();
    ASSERT_EQ(fac.size(), 10u);
    for (std::size_t i = 0; i < fac.size(); ++i) {
        SCOPED_TRACE("facility " + std::to_string(i + 1));
        EXPECT_EQ(num(fac[i][0]), int(i) + 1);
        EXPECT_FALSE(fac[i][2].empty());
        if (i > 0) { EXPECT_TRUE(num(fac[i][4]) > 0 || num(fac[i][5]) > 0) << "not priced"; }
    }
    Rows jobs = Util::catalogueJobs();
    ASSERT_EQ(jobs.size(), 4u);
    for (const auto& j : jobs) {
        SCOPED_TRACE(j[2]);
        EXPECT_GT(num(j[4]), 0) << "hourly silver price";
        EXPECT_GT(num(j[6]), 0) << "expectedValue";
    }
}

// What a text promises is what the game gives. The food shop takes at most
// its limit of bowls, with or without the yard extension: a count of food
// portions in any text is that limit. The extension's description says what
// it does give: a wider yard, one more cat, the climbing frames that need it.
TEST_F(Content, TextsPromiseWhatTheYardExtensionGives) {
    const std::string limit = std::to_string(Util::bowlLimit());
    const std::string portion = "份";
    for (const auto& name : kAllFiles) {
        const std::string text = readFile(name);
        for (std::size_t at = text.find(portion); at != std::string::npos; at = text.find(portion, at + 1)) {
            std::size_t from = at;
            while (from > 0 && std::isdigit(static_cast<unsigned char>(text[from - 1]))) --from;
            if (from == at) continue;
            EXPECT_EQ(text.substr(from, at - from), limit) << name << ": " << text.substr(from > 30 ? from - 30 : 0, 40);
        }
    }
    const Rows facilities = Util::catalogueFacilities();
    ASSERT_GE(facilities.size(), 5u);
    const std::string& about = facilities[4][3];
    EXPECT_NE(about.find("一只猫"), std::string::npos) << about;
    for (const auto& item : Util::catalogueItems())
        if (num(item[10]) == 1) EXPECT_NE(about.find("猫爬架"), std::string::npos) << "names what " << item[2] << " needs";
}

// ------------------------------------------------------- guide and help --

// Step n of the guide is field 2 of line n + 2 of "tutorial.csv".
std::string tutorialText(const std::vector<std::string>& lines, int step) {
    if (static_cast<std::size_t>(step + 2) >= lines.size()) return {};
    return catalogue::field(catalogue::fields(lines[step + 2]), 2);
}

TEST_F(Content, GuideHasFortyPagesThatSayWhatHappens) {
    auto lines = catalogue::lines(readFile("tutorial.csv"));
    ASSERT_GE(lines.size(), 43u);
    for (int step = 1; step <= 40; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        std::string text = tutorialText(lines, step);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(num(catalogue::fields(lines[step + 2])[0]), step) << "line out of place";
        auto rowsOfText = Util::split(text, '/');
        EXPECT_LE(rowsOfText.size(), 4u);
        for (const auto& r : rowsOfText) EXPECT_LE(Util::utf8Length(r), 18) << r;
    }
    Rows catnip = Util::catalogueCatnips();
    std::string gift = Util::catalogueItem(1)[2];
    // What the yard does at each step, said on its page.
    const std::vector<std::pair<int, std::string>> says{
        {3, "名字"},       {4, "猫薄荷"},   {4, catnip[2][2]}, {5, "门"},     {6, "点"},
        {7, "食物"},       {8, "吃"},       {9, "商店"},       {10, gift},    {11, "玩"},
        {12, "摸"},        {13, "摸"},      {14, "时间"},      {15, "抚摸"},  {18, "门"},
        {19, "小判"},      {20, "图鉴"},    {21, "满足度"},    {22, "100"},   {23, "喜欢"},
        {24, "小判"},      {25, "100"},     {26, "打工"},      {28, "10"},    {28, catnip[1][2]},
        {30, "20"},        {30, catnip[0][2]}, {32, "拍照"},   {33, "快门"},  {34, "相册"},
        {35, "分享"},      {36, "5"},       {38, "玩"},        {39, "雨"},
        // The buttons by the words drawn on them.
        {3, "登录"},       {34, "「保存」"},
    };
    for (const auto& [step, word] : says)
        EXPECT_NE(tutorialText(lines, step).find(word), std::string::npos) << "step " << step << " should mention " << word;
}

TEST_F(Content, HelpTopicsHaveAPictureATitleAndAText) {
    auto rows = catalogue::rows(readFile("playinfo.csv"));
    ASSERT_GE(rows.size(), 6u);
    std::set<std::string> frames;
    std::string plist;
    {
        std::ifstream in(std::string(QB_RESOURCE_DIR_PATH) + "/hd/play.plist");
        std::ostringstream ss;
        ss << in.rdbuf();
        plist = ss.str();
    }
    for (const auto& r : rows) {
        SCOPED_TRACE(catalogue::field(r, 2));
        const std::string& frame = catalogue::field(r, 1);
        EXPECT_GT(frame.size(), 4u);
        EXPECT_EQ(frame.substr(frame.size() - 4), ".png");
        EXPECT_TRUE(frames.insert(frame).second) << "two topics share " << frame;
        EXPECT_FALSE(catalogue::field(r, 2).empty());
        EXPECT_FALSE(catalogue::field(r, 3).empty());
        // The popup wraps the text at 180 points: about fifteen characters.
        auto textLines = Util::split(catalogue::field(r, 3), '/');
        EXPECT_LE(textLines.size(), 8u);
        for (const auto& l : textLines) { EXPECT_LE(Util::utf8Length(l), 15) << l; }
        if (!plist.empty()) { EXPECT_NE(plist.find("<key>" + frame + "</key>"), std::string::npos) << "not in play.plist"; }
    }
}

}  // namespace
