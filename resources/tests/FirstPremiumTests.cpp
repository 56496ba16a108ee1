// The first premium catnip, played out: a seeded simulation of the stays the
// special catnip brings to a new owner, over the yard's own rules (the kind
// choice, hunger, meal, stroke and play outcomes, the departure payment) and
// the shipped catalogue, measuring what share of the stays of each rarity
// end paid.
//
// The owner is the one who followed the guide to the moment they first hold
// the catnip's gold (what the seeded player bot holds then): the guide's gift
// ball and the cheapest toy in the yard, the silver left after the guide's
// purchases, three places in the yard. They play as the content notes'
// average owner: a quarter of an hour at 8, 11, 14, 17, 20 and 23 o'clock,
// the game closed in between (cats gain nothing then). While there they let
// cats in and out, give a hungry cat a bowl (one that eats anything gets the
// canned food; a picky one is offered the foods it has not refused yet, the
// dearest first, until its favourites are found, as the guide's page on
// favourites tells), stroke a cat that likes it whenever it may be stroked
// again, and carry a cat that plays to a toy. A gold food is bought with
// silver through the exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/CatalogueCsv.h"
#include "data/Database.h"
#include "data/Util.h"
#include "engine/FileUtils.h"
#include "rules/ArrivalRules.h"
#include "rules/CatRules.h"
#include "rules/DepartureRules.h"

namespace {

using Rows = Util::Rows;

int num(const std::string& s) { return catalogue::toInt(s); }

std::vector<int> numbers(const std::string& text) {
    std::vector<int> out;
    for (const auto& part : Util::split(text, ' '))
        if (!part.empty()) out.push_back(num(part));
    return out;
}

struct Kind {
    int no = 0, rare = 0, life = 0, target = 0, silver = 0, gold = 0, eatTime = 0, stroke = 0, play = 0;
    std::vector<int> favourites;
    std::string onlyItems;
};
struct Food {
    int no = 0, satisfaction = 0, silver = 0, gold = 0;
};
struct Toy {
    int type = 0, satisfaction = 0, action = 0;
};

// What the owner holds when they first have the special catnip's gold.
struct Holdings {
    int silver = 0;
    // A picky cat's refused bowl: another food tried, the dearest or the
    // cheapest first (else canned food only, what the guide names).
    enum class Trial { canned, dearestFirst, cheapestFirst } trial = Trial::dearestFirst;
    std::vector<int> toys;  // item types in the yard
    int places = 3;
};

class Catalogue {
public:
    explicit Catalogue(const std::string& dir) {
        engine::FileUtils::getInstance().setWritablePath(dir + "/");
        Util::resetKindAndItemTables();
        for (const auto& c : catalogue::all()) Util::importCatalogueText(c.id, read(c.fileName));
        for (const auto& r : catalogue::rows(read("cat_kinds.csv"))) {
            const int no = num(r[0]);
            const auto a = Util::catalogueKind(no);
            Kind k;
            k.no = no;
            k.rare = num(a[1]);
            k.life = num(a[2]);
            k.target = num(a[3]);
            k.silver = num(a[4]);
            k.gold = num(a[5]);
            k.favourites = numbers(a[6]);
            k.eatTime = num(a[7]);
            k.stroke = num(a[9]);
            k.onlyItems = a[10];
            k.play = num(a[11]);
            kinds[no] = k;
        }
        for (const auto& f : Util::catalogueFoods()) foods.push_back({num(f[0]), num(f[4]), num(f[5]), num(f[6])});
        for (const auto& it : Util::catalogueItems()) toys[num(it[0])] = {num(it[0]), num(it[4]), num(it[9])};
        for (const auto& c : Util::catalogueCatnips()) catnip.push_back(c);
        special = Util::catalogueKindsForCatnip(4, false);
    }
    std::map<int, Kind> kinds;
    std::vector<Food> foods;
    std::map<int, Toy> toys;
    Rows catnip;
    Rows special;  // the special catnip's candidates

private:
    static std::string read(const std::string& name) {
        std::ifstream in(std::string(QB_CONTENT_DIR) + "/" + name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// One seeded generator for every draw; `draw(n)` is 0 … n − 1.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : gen_(seed) {}
    int draw(int n) { return static_cast<int>(gen_() % static_cast<std::uint32_t>(n)); }

private:
    std::mt19937 gen_;
};

struct Stay {
    Kind kind;
    int arrival = 0;                   // minutes
    int satisfaction = 0;
    int lastEat = -1, lastStroke = -1, lastPlay = -1;  // minutes, −1 never
    std::set<int> eaten, refused;
    bool done = false;
};

struct Tally {
    int stays = 0, paid = 0, percentSum = 0;
};

class Owner {
public:
    Owner(const Catalogue& c, const Holdings& h, Draws& d)
        : cat_(c), silver_(h.silver), toys_(h.toys), places_(h.places), trial_(h.trial), d_(d) {}

    // One special catnip from the session at `hour` of day 0 until its last
    // cat has left; the results by rarity go to `tally`.
    void playCatnip(int hour, std::map<int, Tally>& tally) {
        int charges = num(cat_.catnip[3][6]);
        static constexpr int kSessions[] = {8, 11, 14, 17, 20, 23};
        std::vector<Stay> yard;
        for (int day = 0; day < 10 && (charges > 0 || !yard.empty()); ++day) {
            for (int h : kSessions) {
                if (day == 0 && h < hour) continue;
                const int weather = weatherDraw();
                for (int m = (day * 24 + h) * 60, end = m + 15; m < end; ++m) {
                    for (auto& s : yard)
                        if (!s.done && m >= s.arrival + s.kind.life * 60) leave(s, tally);
                    yard.erase(std::remove_if(yard.begin(), yard.end(), [](const Stay& s) { return s.done; }),
                               yard.end());
                    if (charges > 0 && static_cast<int>(yard.size()) < places_) {
                        if (auto k = choose(weather, yard)) {
                            Stay s;
                            s.kind = cat_.kinds.at(k);
                            s.arrival = m;
                            yard.push_back(s);
                            --charges;
                        }
                    }
                    for (auto& s : yard) care(s, m);
                }
            }
        }
    }

private:
    int weatherDraw() {
        const int x = d_.draw(100);
        return x < 45 ? 1 : x < 75 ? 2 : x < 95 ? 3 : 4;
    }

    int choose(int weather, const std::vector<Stay>& yard) {
        std::vector<int> present;
        for (const auto& s : yard) present.push_back(s.kind.no);
        const int n = d_.draw(29), snow = d_.draw(5);
        auto matches = rules::arrivalMatches(cat_.special, 4, n, snow, weather, 3, present);
        if (matches.empty()) return 0;
        return matches[static_cast<std::size_t>(d_.draw(static_cast<int>(matches.size())))];
    }

    bool wantsMore(const Stay& s) const {
        return rules::departurePayment(s.satisfaction, s.kind.target, favouritesEaten(s), 0, 0).percent < 100;
    }
    static bool favouritesEaten(const Stay& s) {
        return std::all_of(s.kind.favourites.begin(), s.kind.favourites.end(),
                           [&](int f) { return s.eaten.count(f) > 0; });
    }

    // Pays for a food, gold through the exchange (100 silver a gold koban).
    bool buy(const Food& f) {
        const int cost = f.silver ? f.silver : f.gold * 100;
        if (silver_ < cost) return false;
        silver_ -= cost;
        return true;
    }

    const Food* foodFor(const Stay& s) const {
        auto food = [&](int no) { return &cat_.foods.at(static_cast<std::size_t>(no - 1)); };
        if (s.kind.favourites.empty()) return food(3);  // canned food: most cats like it
        // Favourites found but not all eaten cannot be: eating one shows it.
        // Known favourites: what it ate; still to find: one it has not refused.
        const bool allFound = favouritesEaten(s);
        if (allFound) {
            const Food* best = nullptr;
            for (int f : s.kind.favourites)
                if (!best || food(f)->satisfaction > best->satisfaction) best = food(f);
            return best;
        }
        if (trial_ == Holdings::Trial::canned) return s.refused.count(3) ? nullptr : food(3);
        auto cost = [](const Food& f) { return f.silver ? f.silver : f.gold * 100; };
        const Food* next = nullptr;
        for (const auto& f : cat_.foods) {
            if (s.refused.count(f.no) || s.eaten.count(f.no)) continue;
            if (!next || (trial_ == Holdings::Trial::dearestFirst ? cost(f) > cost(*next) : cost(f) < cost(*next)))
                next = &f;
        }
        return next;
    }

    void care(Stay& s, int m) {
        if (m >= s.arrival + s.kind.life * 60 || !wantsMore(s)) return;
        const double never = -1;
        // A meal when hungry.
        const double sinceMeal = s.lastEat < 0 ? never : (m - s.lastEat) * 60.0;
        const double hunger = sinceMeal < 0 ? 0.03 : rules::hungerValue(sinceMeal, s.kind.eatTime);
        if (hunger < 0.7) {
            if (const Food* f = foodFor(s); f && buy(*f)) {
                const bool eats = s.kind.favourites.empty() ||
                                  std::count(s.kind.favourites.begin(), s.kind.favourites.end(), f->no) > 0;
                if (eats) {
                    s.satisfaction += rules::mealOutcome(f->satisfaction + d_.draw(20)).gain;
                    s.eaten.insert(f->no);
                    s.lastEat = m;
                } else {
                    s.refused.insert(f->no);
                }
                return;  // a meal, or a refusal, takes the minute
            }
        }
        // A stroke when it may be stroked again (not for a cat that dislikes it).
        if (s.kind.stroke != -1) {
            const double since = s.lastStroke < 0 ? 3600 : (m - s.lastStroke) * 60.0;
            if (since >= (s.kind.stroke != 0 ? 600 : 1200)) {
                const auto o = rules::strokeOutcome(s.kind.stroke, since, s.satisfaction, d_.draw(20));
                if (o.recorded) {
                    s.satisfaction += o.gain;
                    s.lastStroke = m;
                }
                return;
            }
        }
        // Carried to a toy (its favourite when the yard has it).
        if (toys_.empty()) return;
        const double since = s.lastPlay < 0 ? 1800 : (m - s.lastPlay) * 60.0;
        if (s.kind.play == -1 || since < (s.kind.play == 1 ? 600 : 1200)) return;
        const auto favourites = rules::favouriteItems(s.kind.onlyItems);
        int type = toys_[static_cast<std::size_t>(d_.draw(static_cast<int>(toys_.size())))];
        bool favourite = false;
        for (int t : toys_)
            if (std::count(favourites.begin(), favourites.end(), t)) type = t, favourite = true;
        const Toy& toy = cat_.toys.at(type);
        if (!favourite && rules::refusesPlay(s.kind.play, toy.action, d_.draw(10))) return;
        const auto o = rules::playOutcome(s.kind.play, toy.action, since, favourite, toy.satisfaction, d_.draw(10),
                                          [this] { return d_.draw(10); });
        if (o.recorded) {
            s.satisfaction += o.gain;
            s.lastPlay = m;
        }
    }

    void leave(Stay& s, std::map<int, Tally>& tally) {
        s.done = true;
        const auto pay = rules::departurePayment(s.satisfaction, s.kind.target, favouritesEaten(s), s.kind.silver,
                                                 s.kind.gold);
        Tally& t = tally[s.kind.rare];
        ++t.stays;
        t.percentSum += std::min(pay.percent, 100);
        if (pay.percent >= 100) {
            ++t.paid;
            silver_ += pay.silver;
        }
    }

    const Catalogue& cat_;
    int silver_;
    std::vector<int> toys_;
    int places_;
    Holdings::Trial trial_;
    Draws& d_;
};

class FirstPremium : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/qb_premium_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = new std::string(tmpl);
        catalogue_ = new Catalogue(*dir_);
    }
    static void TearDownTestSuite() {
        dbdetail::closeConnection();
        std::error_code ec;
        std::filesystem::remove_all(*dir_, ec);
        delete catalogue_;
        delete dir_;
    }
    static std::string* dir_;
    static Catalogue* catalogue_;
};
std::string* FirstPremium::dir_ = nullptr;
Catalogue* FirstPremium::catalogue_ = nullptr;

// The seeded bot, following the guide, first holds 8 gold on its first
// afternoon with 1562 silver, the gift ball (item 1) and a paper ball
// (item 13) in the yard.
const Holdings kGuideFollower{1562, Holdings::Trial::dearestFirst, {1, 13}, 3};

std::map<int, Tally> playOut(const Catalogue& c, const Holdings& h, int catnips) {
    Draws d(20270104);
    std::map<int, Tally> tally;
    static constexpr int kHours[] = {8, 11, 14, 17, 20, 23};
    for (int i = 0; i < catnips; ++i) {
        Owner owner(c, h, d);
        owner.playCatnip(kHours[i % 6], tally);
    }
    return tally;
}

// Printed for the record: the share of paid stays by rarity for an owner who
// tries foods (either order) and, beside it, for one who gives canned food
// only, as the guide's page on favourites read while they showed "？" until
// eaten. The owners who try foods are paid for most 4- and 5-star stays.
TEST_F(FirstPremium, PaysForMostFourAndFiveStarStays) {
    ASSERT_EQ(num(catalogue_->catnip[3][5]), 8) << "the special catnip's gold price the holdings are for";
    using Trial = Holdings::Trial;
    std::map<Trial, std::map<int, Tally>> results;
    for (Trial trial : {Trial::dearestFirst, Trial::cheapestFirst, Trial::canned}) {
        Holdings h = kGuideFollower;
        h.trial = trial;
        results[trial] = playOut(*catalogue_, h, 1200);
    }
    std::printf("rarity  stays  paid (dearest first / cheapest first / canned food only), mean result\n");
    for (const auto& [rare, t] : results[Trial::dearestFirst]) {
        std::printf("%6d  %5d", rare, t.stays);
        for (Trial trial : {Trial::dearestFirst, Trial::cheapestFirst, Trial::canned}) {
            const Tally& r = results[trial][rare];
            std::printf("  %3.0f%% (%3.0f%%)", 100.0 * r.paid / r.stays, static_cast<double>(r.percentSum) / r.stays);
        }
        std::printf("\n");
    }
    for (Trial trial : {Trial::dearestFirst, Trial::cheapestFirst})
        for (int rare : {4, 5}) {
            SCOPED_TRACE("rarity " + std::to_string(rare) + (trial == Trial::dearestFirst ? ", dearest" : ", cheapest") +
                         " food first");
            ASSERT_TRUE(results[trial].count(rare));
            const Tally& t = results[trial].at(rare);
            EXPECT_GE(2 * t.paid, t.stays) << t.paid << " of " << t.stays << " stays paid";
        }
}

} // namespace
