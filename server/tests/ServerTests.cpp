// The server over real loopback HTTP, on each database: its real SQLite file
// and a real PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "TestBackend.h"
#include "qbserver/GameServer.h"

using namespace qbserver;
namespace fs = std::filesystem;

namespace {

// 2026-12-22 06:10:00 UTC
constexpr std::time_t kNow = 1797919800;

using qbtest::Backend;

class ServerTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / ("qb_server_test_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::string error;
        target_ = qbtest::databaseFor(GetParam(), dir_.string(), &error);
        ASSERT_FALSE(target_.empty()) << error;
        startServer();
    }
    void TearDown() override {
        inspector_.reset();
        server_.reset();
        fs::remove_all(dir_);
    }
    void startServer(std::vector<AppEntry> apps = {}) {
        ServerSettings s;
        s.dbPath = target_;
        s.dbConnections = 4;
        s.appList = std::move(apps);
        s.threads = 8;
        s.clock = [this] { return now_.load(); };
        s.requestLog = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            log_.push_back(line);
        };
        server_ = std::make_unique<GameServer>(s);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        client_->set_read_timeout(5, 0);
    }

    std::string post(const std::string& path, const std::string& body) {
        auto res = client_->Post(("/" + path).c_str(), body, "application/x-www-form-urlencoded");
        if (!res) return "<no reply>";
        if (res->status != 200) return "<status " + std::to_string(res->status) + ">";
        return res->body;
    }
    std::string registerOwner(const std::string& name) {
        return post("owners.php", "&ownerName=" + name + "&uuid=device-1");
    }
    std::string bye(int owner, int catNo, int percent, int kind = 3) {
        return post("bye.php", "&cat_no=" + std::to_string(catNo) + "&arrival=2026-12-22%2001:02:03&type=" +
                                   std::to_string(kind) + "&priceA=40&priceB=3&percent=" +
                                   std::to_string(percent) + "&ownerNo=" + std::to_string(owner));
    }
    // The first column of the first row of a query, read straight from the database.
    long long count(const std::string& sql) {
        if (!inspector_) inspector_ = qbtest::inspect(GetParam(), target_);
        if (!inspector_) return -1;
        auto r = inspector_->query(sql.c_str(), {});
        if (!r.ok || r.rows.empty()) return -1;
        return std::atoll(r.rows[0][0].c_str());
    }
    // Owners 1..n with the given departures each (cat numbers from 1).
    void seedOwners(const std::vector<std::vector<int>>& percents) {
        for (std::size_t o = 0; o < percents.size(); ++o) {
            ASSERT_EQ(registerOwner("owner" + std::to_string(o + 1)), std::to_string(o + 1));
            int cat = 1;
            for (int p : percents[o]) ASSERT_NE(bye(static_cast<int>(o + 1), cat++, p), "-9999");
        }
    }

    fs::path dir_;
    std::string target_;
    std::unique_ptr<SqlConnection> inspector_;
    std::atomic<std::time_t> now_{kNow};
    std::unique_ptr<GameServer> server_;
    std::unique_ptr<httplib::Client> client_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

} // namespace

TEST_P(ServerTest, RegistrationNumbersOwnersFromOneAndKeepsTheDecodedName) {
    EXPECT_EQ(registerOwner("tama%20chan"), "1");
    EXPECT_EQ(registerOwner("%E5%B0%8F%E7%8C%AB"), "2");
    EXPECT_EQ(count("SELECT count(*) FROM owners WHERE owner_no = 1 AND name = 'tama chan'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM owners WHERE owner_no = 2 AND name = '小猫'"), 1);
}

TEST_P(ServerTest, BadRegistrationsAreRefusedAndStoreNothing) {
    const char* bodies[] = {
        "&ownerName=&uuid=d",           "&ownerName=a%2Cb&uuid=d",
        "&ownerName=a&uuid=",           "&ownerName=a",
        "&uuid=d",                      "&ownerName=aaaaaaaaaaaaaaaaaaaaa&uuid=d",
        "&ownerName=a%FF&uuid=d",       "&ownerName=a%zz&uuid=d",
        "&ownerName=a&ownerName=b&uuid=d", "&ownerName=a&uuid=has%20blank",
        "&ownerName=a%C2%85&uuid=d",    "&ownerName=%E2%80%AEab&uuid=d",
        "&ownerName=a%E2%80%A8b&uuid=d", "&ownerName=%20&uuid=d",
    };
    for (const char* b : bodies) EXPECT_EQ(post("owners.php", b), "-9999") << b;
    EXPECT_EQ(count("SELECT count(*) FROM owners"), 0);
    EXPECT_EQ(registerOwner("ok"), "1");
}

TEST_P(ServerTest, TimeCheckGivesTheWeatherAndTheServerUtcTime) {
    ASSERT_EQ(registerOwner("a"), "1");
    std::string reply = post("ntimer_2016.php", "&owner=1&status=test");
    ASSERT_EQ(reply.size(), 21u) << reply;
    int weather = reply[0] - '0';
    EXPECT_EQ(weather, weatherForDate("2026-12-22"));
    EXPECT_EQ(reply.substr(1), ",2026-12-22 06:10:00");

    server_->setFixedWeather(3);
    EXPECT_EQ(post("ntimer_2016.php", "&owner=1&status=test"), "3,2026-12-22 06:10:00");

    for (const char* b : {"&owner=2&status=test", "&owner=0&status=test", "&owner=x&status=test",
                          "&owner=1", "&owner=1&status=a%20b", "&status=test"})
        EXPECT_EQ(post("ntimer_2016.php", b), "-9999") << b;
}

TEST(Weather, IsFixedPerDateAndCoversEveryKind) {
    int seen[5] = {};
    for (int day = 1; day <= 28; ++day)
        for (int month = 1; month <= 12; ++month) {
            char date[16];
            std::snprintf(date, sizeof date, "2026-%02d-%02d", month, day);
            int w = weatherForDate(date);
            ASSERT_GE(w, 1);
            ASSERT_LE(w, 4);
            EXPECT_EQ(w, weatherForDate(date));
            ++seen[w];
        }
    for (int w = 1; w <= 4; ++w) EXPECT_GT(seen[w], 0) << w;
    EXPECT_GT(seen[1], seen[4]);
}

TEST_P(ServerTest, DepartureIsRecordedOnceAndAnswersTheAveragePercentage) {
    ASSERT_EQ(registerOwner("a"), "1");
    EXPECT_EQ(bye(1, 1, 105), "105");
    EXPECT_EQ(bye(1, 2, 50), "77");
    // The same visit reported again (a retry after a lost reply) changes nothing.
    EXPECT_EQ(bye(1, 2, 50), "77");
    EXPECT_EQ(bye(1, 2, 100), "77");
    EXPECT_EQ(count("SELECT count(*) FROM departures"), 2);
    EXPECT_EQ(count("SELECT guests FROM owners WHERE owner_no = 1"), 2);
    EXPECT_EQ(count("SELECT percent FROM departures WHERE cat_no = 2"), 50);
    EXPECT_EQ(count("SELECT count(*) FROM departures WHERE arrival = '2026-12-22 01:02:03' AND kind = 3 "
                    "AND price_a = 40 AND price_b = 3"),
              2);
}

TEST_P(ServerTest, BadDeparturesAreRefusedAndChangeNothing) {
    ASSERT_EQ(registerOwner("a"), "1");
    const std::string ok = "&arrival=2026-12-22%2001:02:03&type=3&priceA=40&priceB=3&percent=90";
    const std::string bodies[] = {
        "&cat_no=1" + ok + "&ownerNo=2",  // unknown owner
        "&cat_no=1" + ok + "&ownerNo=0",
        "&cat_no=0" + ok + "&ownerNo=1",
        "&cat_no=-1" + ok + "&ownerNo=1",
        "&cat_no=1x" + ok + "&ownerNo=1",
        "&cat_no=1" + ok,
        "&cat_no=1&arrival=2026-12-22&type=3&priceA=40&priceB=3&percent=90&ownerNo=1",
        "&cat_no=1&arrival=2026-02-30%2001:02:03&type=3&priceA=40&priceB=3&percent=90&ownerNo=1",
        "&cat_no=1&arrival=2026-12-22%2001:02:03&type=&priceA=40&priceB=3&percent=90&ownerNo=1",
        "&cat_no=1&arrival=2026-12-22%2001:02:03&type=3&priceA=-4&priceB=3&percent=90&ownerNo=1",
        "&cat_no=1&arrival=2026-12-22%2001:02:03&type=3&priceA=40&priceB=3&percent=9.5&ownerNo=1",
        "&cat_no=1&arrival=2026-12-22%2001:02:03'%20OR%201=1&type=3&priceA=40&priceB=3&percent=90&ownerNo=1",
    };
    for (const auto& b : bodies) EXPECT_EQ(post("bye.php", b), "-9999") << b;
    EXPECT_EQ(count("SELECT count(*) FROM departures"), 0);
    EXPECT_EQ(count("SELECT guests + percent_sum FROM owners"), 0);
}

TEST_P(ServerTest, ConcurrentRepeatsOfOneDepartureLeaveOneRecord) {
    ASSERT_EQ(registerOwner("a"), "1");
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", server_->port());
            for (int i = 0; i < 10; ++i) {
                auto res = c.Post("/bye.php",
                                  "&cat_no=" + std::to_string(i + 1) +
                                      "&arrival=2026-12-22%2001:02:03&type=3&priceA=1&priceB=0&percent=" +
                                      std::to_string(10 * (i + 1)) + "&ownerNo=1",
                                  "application/x-www-form-urlencoded");
                if (res && res->status == 200 && res->body != "-9999") ++answered;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(answered, 80);
    EXPECT_EQ(count("SELECT count(*) FROM departures"), 10);
    EXPECT_EQ(count("SELECT guests FROM owners"), 10);
    EXPECT_EQ(count("SELECT percent_sum FROM owners"), 550);
    EXPECT_EQ(bye(1, 1, 10), "55");
}

TEST_P(ServerTest, NameChangeRenamesKnownOwnersOnly) {
    ASSERT_EQ(registerOwner("old"), "1");
    EXPECT_NE(post("owner_name.php", "&owner=new%20name&ownerNo=1"), "-9999");
    EXPECT_EQ(count("SELECT count(*) FROM owners WHERE name = 'new name'"), 1);
    for (const char* b : {"&owner=x&ownerNo=2", "&owner=a%21&ownerNo=1", "&owner=&ownerNo=1", "&owner=x"})
        EXPECT_EQ(post("owner_name.php", b), "-9999") << b;
    EXPECT_EQ(count("SELECT count(*) FROM owners WHERE name = 'new name'"), 1);
}

TEST_P(ServerTest, OwnerRankingsCountOnlyOwnersWithMoreThanTenGuests) {
    std::vector<int> eleven90(11, 90), eleven100(11, 100), ten100(10, 100), twelve80(12, 80);
    seedOwners({eleven90, eleven100, ten100, twelve80, eleven90});
    // owner number, score, name, rank; equal scores share a rank.
    EXPECT_EQ(post("ranking.php", "&type=1&ownerNo=3"),
              "4,2,100,owner2,1,1,90,owner1,2,5,90,owner5,2,4,80,owner4,4");
    // Number of guests: every owner with at least one.
    EXPECT_EQ(post("ranking_3.php", "&type=1&ownerNo=1"),
              "5,4,12,owner4,1,1,11,owner1,2,2,11,owner2,2,5,11,owner5,2,3,10,owner3,5");
}

TEST_P(ServerTest, TypeTwoRankingsCountThisMonthOnly) {
    std::vector<int> eleven(11, 70);
    seedOwners({eleven});
    now_ = kNow + 31 * 86400;  // January
    ASSERT_EQ(registerOwner("late"), "2");
    for (int c = 1; c <= 11; ++c) ASSERT_EQ(bye(2, c, 60), "60");
    EXPECT_EQ(post("ranking.php", "&type=2&ownerNo=1"), "1,2,60,late,1");
    EXPECT_EQ(post("ranking_3.php", "&type=2&ownerNo=1"), "1,2,11,late,1");
    EXPECT_EQ(post("ranking.php", "&type=1&ownerNo=1"), "2,1,70,owner1,1,2,60,late,2");
}

TEST_P(ServerTest, KindRankingListsTheBestPercentagePerOwner) {
    seedOwners({{80, 120, 100}, {95}});  // a better percentage replaces the best, a worse one does not
    ASSERT_EQ(bye(2, 2, 150, 7), "122");  // another kind
    EXPECT_EQ(count("SELECT guests FROM owner_kinds WHERE kind = 3 AND owner_no = 1"), 3);
    // score, owner number, name
    EXPECT_EQ(post("ranking_2.php", "&type=3&ownerNo=1"), "2,120,1,owner1,95,2,owner2");
    EXPECT_EQ(post("ranking_2.php", "&type=7&ownerNo=1"), "1,150,2,owner2");
    EXPECT_EQ(post("ranking_2.php", "&type=9&ownerNo=1"), "0");
}

TEST_P(ServerTest, RankingsRefuseBadTypesAndUnknownOwners) {
    ASSERT_EQ(registerOwner("a"), "1");
    EXPECT_EQ(post("ranking.php", "&type=1&ownerNo=1"), "0");
    for (const char* b : {"&type=3&ownerNo=1", "&type=0&ownerNo=1", "&type=1&ownerNo=2", "&type=1"}) {
        EXPECT_EQ(post("ranking.php", b), "-9999") << b;
        EXPECT_EQ(post("ranking_3.php", b), "-9999") << b;
    }
    for (const char* b : {"&type=0&ownerNo=1", "&type=1&ownerNo=9", "&type=a&ownerNo=1"})
        EXPECT_EQ(post("ranking_2.php", b), "-9999") << b;
}

TEST_P(ServerTest, AppListNeedsTheAccessKey) {
    EXPECT_EQ(post("getlist.php", std::string("&k=") + kDefaultAccessKey), "[]");
    for (const char* b : {"&k=wrong", "&k=", "", "&k=58730462xvq&k=58730462xvq"})
        EXPECT_EQ(post("getlist.php", b), "-9999") << b;
    server_->setAppList({{"com.example.one", "app1"}, {"com.example.two", "app2"}});
    EXPECT_EQ(post("getlist.php", "&k=58730462xvq"),
              R"([{"appId":"app1","packagename":"com.example.one"},{"appId":"app2","packagename":"com.example.two"}])");
}

TEST(AppListFile, AcceptsOnlyAListOfStringPairs) {
    std::vector<AppEntry> apps;
    EXPECT_TRUE(parseAppList(R"([{"packagename":"p","appId":"a","extra":1}])", apps));
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].packagename, "p");
    for (const char* bad : {"{}", "[1]", R"([{"packagename":"p"}])", R"([{"packagename":1,"appId":"a"}])", "[", ""})
        EXPECT_FALSE(parseAppList(bad, apps)) << bad;
}

TEST_P(ServerTest, MaintenanceRefusesEveryGameRequestButServesThePages) {
    ASSERT_EQ(registerOwner("a"), "1");
    server_->setMaintenance(true);
    EXPECT_EQ(registerOwner("b"), "-9999");
    EXPECT_EQ(post("ntimer_2016.php", "&owner=1&status=test"), "-9999");
    EXPECT_EQ(bye(1, 1, 100), "-9999");
    EXPECT_EQ(post("owner_name.php", "&owner=x&ownerNo=1"), "-9999");
    EXPECT_EQ(post("ranking.php", "&type=1&ownerNo=1"), "-9999");
    EXPECT_EQ(post("ranking_2.php", "&type=1&ownerNo=1"), "-9999");
    EXPECT_EQ(post("ranking_3.php", "&type=1&ownerNo=1"), "-9999");
    EXPECT_EQ(post("getlist.php", "&k=58730462xvq"), "-9999");
    EXPECT_EQ(count("SELECT count(*) FROM owners"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM departures"), 0);
    auto page = client_->Get("/support.php");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    server_->setMaintenance(false);
    EXPECT_EQ(registerOwner("b"), "2");
}

TEST_P(ServerTest, ServesTheFourChinesePages) {
    const std::pair<const char*, const char*> pages[] = {
        {"/rule.php", "使用条款"}, {"/policy.php", "隐私政策"}, {"/support.php", "支持"}, {"/credit.php", "制作人员"}};
    for (const auto& [path, title] : pages) {
        auto res = client_->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(res->body.find(std::string("<title>") + title + "</title>"), std::string::npos) << path;
    }
    // The privacy page says the device identifier is not kept.
    EXPECT_NE(client_->Get("/policy.php")->body.find("不会保存"), std::string::npos);
}

TEST_P(ServerTest, OddRequestsGetAnHttpErrorNotACrash) {
    auto get = client_->Get("/bye.php");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 404);
    auto big = client_->Post("/owners.php", std::string(64 * 1024, 'a'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    // Up to 16 KiB is a body like any other, form encoded or not.
    EXPECT_EQ(post("owners.php", "&ownerName=a&uuid=d&pad=" + std::string(12 * 1024, 'a')), "1");
    EXPECT_EQ(registerOwner("a"), "2");
}

TEST_P(ServerTest, RequestLogHasOneLinePerRequestWithoutBodiesOrIdentifiers) {
    ASSERT_EQ(post("owners.php", "&ownerName=secretname&uuid=device-abc"), "1");
    post("getlist.php", "&k=58730462xvq");
    client_->Get("/nosuch%0Apath?uuid=device-abc");
    // A line is written just after its reply went out: wait for all three.
    std::vector<std::string> lines;
    for (int i = 0; i < 2000 && lines.size() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(logMutex_);
        lines = log_;
    }
    ASSERT_EQ(lines.size(), 3u);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines[0], "GET (other) 404");
    EXPECT_EQ(lines[1].rfind("POST /getlist.php 200 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("POST /owners.php 200 ", 0), 0u) << lines[2];
    std::lock_guard<std::mutex> lock(logMutex_);
    for (const auto& line : log_)
        for (const char* secret : {"secretname", "device-abc", "58730462xvq", "\n"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_P(ServerTest, DataSurvivesARestart) {
    ASSERT_EQ(registerOwner("a"), "1");
    ASSERT_EQ(bye(1, 1, 100), "100");
    client_.reset();
    server_->stop();
    startServer();
    EXPECT_EQ(bye(1, 1, 100), "100");
    EXPECT_EQ(bye(1, 2, 50), "75");
    EXPECT_EQ(registerOwner("b"), "2");
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ServerTest, ::testing::Values(Backend::Sqlite), qbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Postgres, ServerTest, ::testing::Values(Backend::Postgres), qbtest::backendName);

TEST(EmbeddedServer, StartsOnceOnLoopbackAndStops) {
    auto dir = fs::temp_directory_path() / ("qb_embedded_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int port = startEmbeddedServer((dir / "e.db").string());
    ASSERT_GT(port, 0);
    EXPECT_EQ(startEmbeddedServer((dir / "other.db").string()), port);
    httplib::Client c("127.0.0.1", port);
    auto res = c.Post("/owners.php", "&ownerName=a&uuid=d", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "1");
    stopEmbeddedServer();
    EXPECT_FALSE(c.Post("/owners.php", "&ownerName=a&uuid=d", "application/x-www-form-urlencoded"));
    fs::remove_all(dir);
}
