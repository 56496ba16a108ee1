// The database side on both backends: the ranking plans, the schema
// steps, and several servers sharing one PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "PostgresConnection.h"
#include "Records.h"
#include "SeedData.h"
#include "SqliteConnection.h"
#include "Store.h"
#include "TestPostgres.h"
#include "qbserver/GameServer.h"

using namespace qbserver;
namespace fs = std::filesystem;

namespace {

fs::path tempDir(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("qb_store_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Opens a store on the target (bringing the schema up to date), closes it,
// and gives a plain connection for looking inside.
std::unique_ptr<SqlConnection> preparedConnection(const std::string& target, bool postgres) {
    Store store;
    std::string error;
    EXPECT_TRUE(store.open(target, {}, &error)) << error;
    store.close();
    if (postgres) return PostgresConnection::open(target, nullptr);
    return SqliteConnection::open(target, true, nullptr);
}

struct PlanCase {
    const char* sql;
    std::initializer_list<SqlValue> params;
    const char* index;
};

// Every ranking reads its own index from the start, and that index alone
// gives the ranking table's columns: no scan of the owners, no sort of them.
void expectIndexedRankings(SqlConnection& c, bool postgres) {
    const PlanCase cases[] = {
        {ownerRankingSql(OwnerRanking::AverageAllTime), {std::int64_t{100}}, "owners_by_average"},
        {ownerRankingSql(OwnerRanking::AverageMonth), {std::string("2026-12"), std::int64_t{100}},
         "owner_months_by_average"},
        {ownerRankingSql(OwnerRanking::GuestsAllTime), {std::int64_t{100}}, "owners_by_guests"},
        {ownerRankingSql(OwnerRanking::GuestsMonth), {std::string("2026-12"), std::int64_t{100}},
         "owner_months_by_guests"},
        {kindRankingSql(), {std::int64_t{7}, std::int64_t{70}}, "owner_kinds_by_best"},
    };
    for (const auto& pc : cases) {
        auto lines = c.plan(pc.sql, pc.params);
        ASSERT_FALSE(lines.empty()) << pc.sql << ": " << c.lastError();
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        EXPECT_NE(all.find(std::string(postgres ? "Index Only Scan using " : "COVERING INDEX ") + pc.index),
                  std::string::npos)
            << all;
        for (const auto& l : lines) {
            if (postgres) {
                EXPECT_EQ(l.find("Seq Scan"), std::string::npos) << all;
                EXPECT_EQ(l.find("Sort"), std::string::npos) << all;
            } else {
                EXPECT_EQ(l.find("TEMP B-TREE"), std::string::npos) << all;
                if (l.rfind("SCAN", 0) == 0) {
                    EXPECT_NE(l.find("USING"), std::string::npos) << all;
                }
            }
        }
    }
}

} // namespace

TEST(SqliteStore, RankingsReadTheirIndexes) {
    auto dir = tempDir("plans");
    auto c = preparedConnection((dir / "s.db").string(), false);
    ASSERT_TRUE(c);
    ASSERT_TRUE(qbtest::seedOwners(*c, 20000)) << c->lastError();
    expectIndexedRankings(*c, false);
    c.reset();
    fs::remove_all(dir);
}

TEST(PostgresStore, RankingsReadTheirIndexes) {
    std::string error;
    std::string target = qbtest::freshPostgresSchema(&error);
    ASSERT_FALSE(target.empty()) << error;
    auto c = preparedConnection(target, true);
    ASSERT_TRUE(c);
    ASSERT_TRUE(qbtest::seedOwners(*c, 20000)) << c->lastError();
    expectIndexedRankings(*c, true);
}

namespace {

// A database of the first schema, made before versions were recorded, with
// an owner in it: a server brings it up to date keeping the owner, a second
// start changes nothing, and a database from a newer server is refused.
void expectOlderDatabaseBroughtUpToDate(const std::string& target, bool postgres) {
    {
        auto old = postgres ? std::unique_ptr<SqlConnection>(PostgresConnection::open(target, nullptr))
                            : std::unique_ptr<SqlConnection>(SqliteConnection::open(target, true, nullptr));
        ASSERT_TRUE(old);
        ASSERT_TRUE(old->exec(old->migrations()[0].sql)) << old->lastError();
        ASSERT_TRUE(old->exec("INSERT INTO owners (name, registered_at, guests, percent_sum) "
                              "VALUES ('old', '2026-01-01 00:00:00', 12, 1200)"))
            << old->lastError();
    }
    auto c = preparedConnection(target, postgres);
    ASSERT_TRUE(c);
    const std::string newest = std::to_string(c->migrations().back().version);
    const std::string steps = std::to_string(c->migrations().size());
    auto versions = c->query("SELECT count(*), max(version) FROM schema_version", {});
    ASSERT_TRUE(versions.ok) << c->lastError();
    EXPECT_EQ(versions.rows[0][0], steps);
    EXPECT_EQ(versions.rows[0][1], newest);
    EXPECT_EQ(ownerRanking(*c, 1, OwnerRanking::AverageAllTime, "", 100).text, "1,1,100,old,1");
    EXPECT_EQ(ownerRanking(*c, 1, OwnerRanking::GuestsAllTime, "", 100).text, "1,1,12,old,1");
    // The next owner is numbered after the one already there.
    c->beginWrite();
    EXPECT_EQ(registerOwner(*c, "new", "2026-12-22 00:00:00").text, "2");
    ASSERT_TRUE(c->exec("COMMIT")) << c->lastError();
    // A second start changes nothing.
    c = preparedConnection(target, postgres);
    EXPECT_EQ(c->query("SELECT count(*) FROM schema_version", {}).rows[0][0], steps);

    // A database from a newer server is not touched.
    ASSERT_TRUE(c->exec("INSERT INTO schema_version (version) VALUES (99)"));
    c.reset();
    Store store;
    std::string error;
    EXPECT_FALSE(store.open(target, {}, &error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

} // namespace

TEST(SqliteStore, AnOlderDatabaseIsBroughtUpToDateWithItsData) {
    auto dir = tempDir("upgrade");
    expectOlderDatabaseBroughtUpToDate((dir / "s.db").string(), false);
    fs::remove_all(dir);
}

TEST(PostgresStore, AnOlderDatabaseIsBroughtUpToDateWithItsData) {
    std::string error;
    std::string target = qbtest::freshPostgresSchema(&error);
    ASSERT_FALSE(target.empty()) << error;
    expectOlderDatabaseBroughtUpToDate(target, true);
}

TEST(SqliteStore, TheWriteAheadLogIsBounded) {
    auto dir = tempDir("wal");
    auto c = SqliteConnection::open((dir / "s.db").string(), true, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->query("PRAGMA journal_mode", {}).rows[0][0], "wal");
    EXPECT_EQ(c->query("PRAGMA journal_size_limit", {}).rows[0][0], "67108864");
    EXPECT_EQ(c->query("PRAGMA wal_autocheckpoint", {}).rows[0][0], "10000");
    c.reset();
    fs::remove_all(dir);
}

// Three servers on one database, every departure reported to all three at
// once: each is stored exactly once, and the totals add up.
TEST(PostgresServers, ThreeServersStoreEachRepeatedDepartureOnce) {
    std::string error;
    std::string target = qbtest::freshPostgresSchema(&error);
    ASSERT_FALSE(target.empty()) << error;
    std::vector<std::unique_ptr<GameServer>> servers;
    for (int i = 0; i < 3; ++i) {
        ServerSettings s;
        s.dbPath = target;
        s.dbConnections = 4;
        servers.push_back(std::make_unique<GameServer>(s));
        ASSERT_TRUE(servers.back()->start(&error)) << error;
    }
    const char* form = "application/x-www-form-urlencoded";
    constexpr int kOwners = 6, kCats = 25;
    // Owners registered on different servers get distinct numbers.
    std::vector<std::string> owners;
    for (int o = 0; o < kOwners; ++o) {
        httplib::Client c("127.0.0.1", servers[static_cast<std::size_t>(o % 3)]->port());
        auto r = c.Post("/owners.php", "&ownerName=p" + std::to_string(o) + "&uuid=d", form);
        ASSERT_TRUE(r && r->status == 200);
        owners.push_back(r->body);
    }
    std::sort(owners.begin(), owners.end());
    EXPECT_EQ(std::unique(owners.begin(), owners.end()), owners.end());

    std::atomic<int> answered{0}, wrong{0};
    std::vector<std::thread> players;
    for (const auto& owner : owners)
        for (const auto& server : servers)
            players.emplace_back([&, owner, port = server->port()] {
                httplib::Client c("127.0.0.1", port);
                c.set_keep_alive(true);
                c.set_tcp_nodelay(true);  // else each body waits for the ack of its headers
                for (int cat = 1; cat <= kCats; ++cat) {
                    auto r = c.Post("/bye.php",
                                    "&cat_no=" + std::to_string(cat) +
                                        "&arrival=2026-12-22%2001:02:03&type=" + std::to_string(1 + cat % 4) +
                                        "&priceA=1&priceB=0&percent=" + std::to_string(10 * cat) + "&ownerNo=" + owner,
                                    form);
                    if (r && r->status == 200 && r->body != "-9999") ++answered;
                    else ++wrong;
                }
            });
    for (auto& t : players) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(answered, kOwners * 3 * kCats);

    auto c = PostgresConnection::open(target, &error);
    ASSERT_TRUE(c) << error;
    auto totals = c->query(
        "SELECT (SELECT count(*) FROM departures), (SELECT count(DISTINCT (owner_no, cat_no)) FROM departures), "
        "(SELECT sum(guests) FROM owners), (SELECT sum(percent_sum) FROM owners), "
        "(SELECT sum(guests) FROM owner_months), (SELECT sum(guests) FROM owner_kinds)",
        {});
    ASSERT_TRUE(totals.ok) << c->lastError();
    const std::string stored = std::to_string(kOwners * kCats);
    EXPECT_EQ(totals.rows[0][0], stored);
    EXPECT_EQ(totals.rows[0][1], stored);
    EXPECT_EQ(totals.rows[0][2], stored);
    EXPECT_EQ(totals.rows[0][3], std::to_string(kOwners * 10 * kCats * (kCats + 1) / 2));
    EXPECT_EQ(totals.rows[0][4], stored);
    EXPECT_EQ(totals.rows[0][5], stored);
    // And every server now answers the same total for a repeat.
    for (const auto& server : servers) {
        httplib::Client client("127.0.0.1", server->port());
        auto r = client.Post("/bye.php",
                             "&cat_no=1&arrival=2026-12-22%2001:02:03&type=2&priceA=1&priceB=0&percent=10&ownerNo=" +
                                 owners[0],
                             form);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->body, std::to_string(10 * (kCats + 1) / 2));
    }
}

// Writes that queue while the writer is busy commit together. One of them
// failing after it wrote, and one refused, leave nothing behind; the others
// are stored, and each is answered once.
TEST(SqliteStore, AFailedWriteInABatchIsUndoneAlone) {
    auto dir = tempDir("batch");
    const std::string target = (dir / "s.db").string();
    std::atomic<int> answered[6] = {};
    std::vector<Outcome::Kind> kinds(6, Outcome::Kind::Reply);
    {
        Store store;
        std::string error;
        ASSERT_TRUE(store.open(target, {}, &error)) << error;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        auto registering = [](int i, Outcome::Kind result) {
            return [i, result](SqlConnection& c) {
                Outcome o = registerOwner(c, "owner " + std::to_string(i), "2026-12-22 00:00:00");
                return result == Outcome::Kind::Reply ? o : Outcome::failed();
            };
        };
        // The first write holds the writer until the others have queued.
        store.write([&](SqlConnection& c) {
            released.wait();
            return registerOwner(c, "owner 0", "2026-12-22 00:00:00");
        }, [&](Outcome o) { kinds[0] = o.kind; ++answered[0]; }, 0);
        for (int i = 1; i < 6; ++i) {
            Store::Task task = i == 2   ? registering(i, Outcome::Kind::Failed)
                               : i == 4 ? Store::Task([](SqlConnection&) { return Outcome::refused(); })
                                        : registering(i, Outcome::Kind::Reply);
            store.write(std::move(task), [&, i](Outcome o) { kinds[i] = o.kind; ++answered[i]; }, 0);
        }
        release.set_value();
        store.close();
    }
    for (auto& n : answered) EXPECT_EQ(n.load(), 1);
    EXPECT_EQ(kinds, (std::vector<Outcome::Kind>{Outcome::Kind::Reply, Outcome::Kind::Reply, Outcome::Kind::Failed,
                                                 Outcome::Kind::Reply, Outcome::Kind::Refused, Outcome::Kind::Reply}));
    auto c = SqliteConnection::open(target, false, nullptr);
    ASSERT_TRUE(c);
    auto names = c->query("SELECT name FROM owners ORDER BY name", {});
    ASSERT_TRUE(names.ok);
    std::vector<std::string> stored;
    for (const auto& row : names.rows) stored.push_back(row[0]);
    EXPECT_EQ(stored, (std::vector<std::string>{"owner 0", "owner 1", "owner 3", "owner 5"}));
    c.reset();
    fs::remove_all(dir);
}
