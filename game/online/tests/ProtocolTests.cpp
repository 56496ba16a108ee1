// Request bodies and the reading of replies, without a network.
#include <gtest/gtest.h>

#include "engine/HttpClient.h"
#include "online/Protocol.h"

using namespace online;

namespace {
// Wraps text as a reply that has already passed readReply, so the parser tests below exercise only
// the parsing.
Reply ok(const std::string& text) { return {Outcome::Ok, text}; }
} // namespace

// Each body is compared as a whole string, so a renamed key, a changed order, a lost leading '&'
// or a missing escape fails here.
TEST(RequestBodies, KeepKeysAndOrderAndEncodeEveryValue) {
    EXPECT_EQ(registrationBody("tama chan", "ab-12"), "&ownerName=tama%20chan&uuid=ab-12");
    // '+', '=' and '/' are allowed in a name and would change its meaning on a
    // form decoder if sent as they are.
    EXPECT_EQ(registrationBody("a+b=c/d", "x y"), "&ownerName=a%2Bb%3Dc%2Fd&uuid=x%20y");
    // Encoding works on bytes, not characters: these two characters are six UTF-8 bytes and become
    // six %XX groups in upper-case hex.
    EXPECT_EQ(registrationBody("\xE5\xB0\x8F\xE7\x8C\xAB", "u"), "&ownerName=%E5%B0%8F%E7%8C%AB&uuid=u");
    EXPECT_EQ(timeCheckBody(12), "&owner=12&status=test");
    // The colons and the space of the arrival time are escaped while its hyphens stay. The owner
    // number is a separate argument and goes last.
    EXPECT_EQ(departureBody({7, "2026-12-22 01:02:03", 5, 42, 3, 105}, 12),
              "&cat_no=7&arrival=2026-12-22%2001%3A02%3A03&type=5&priceA=42&priceB=3&percent=105&ownerNo=12");
    // Here the key owner carries the name and ownerNo the number, whereas the time check sends the
    // number under owner.
    EXPECT_EQ(nameChangeBody("new name", 3), "&owner=new%20name&ownerNo=3");
    EXPECT_EQ(rankingBody(2, 3), "&type=2&ownerNo=3");
    EXPECT_EQ(appListBody("58730462xvq"), "&k=58730462xvq");
}

TEST(ReplyReading, FailuresBomAndRefusal) {
    EXPECT_EQ(readReply(nullptr).outcome, Outcome::TransportFailure);
    engine::HttpResponse r;
    // The body is a readable "5", so the failure can only come from the flag: a body is not
    // trusted when the request did not succeed.
    r.succeeded = false;
    r.body = "5";
    EXPECT_EQ(readReply(&r).outcome, Outcome::TransportFailure);
    r.succeeded = true;
    // With the flag now true, the status alone decides. A redirect and a status of 0 count as
    // transport failures just like 404 and 500.
    for (long status : {0L, 404L, 500L, 302L}) {
        r.status = status;
        EXPECT_EQ(readReply(&r).outcome, Outcome::TransportFailure) << status;
    }
    r.status = 200;
    // The three-byte UTF-8 mark is removed before the text is compared with "-9999", so a marked
    // refusal is still recognised. Two bytes of the mark are ordinary text and stay. The refusal
    // must match exactly: one trailing space makes it an Ok reply.
    const std::pair<std::string, Reply> cases[] = {
        {"5", {Outcome::Ok, "5"}},
        {"\xEF\xBB\xBF-9999", {Outcome::Refused, "-9999"}},
        {"-9999", {Outcome::Refused, "-9999"}},
        {"\xEF\xBB\xBF", {Outcome::Ok, ""}},
        {"\xEF\xBB", {Outcome::Ok, "\xEF\xBB"}},
        {"-9999 ", {Outcome::Ok, "-9999 "}},
    };
    for (const auto& [body, want] : cases) {
        r.body = body;
        Reply got = readReply(&r);
        EXPECT_EQ(got.outcome, want.outcome) << body;
        EXPECT_EQ(got.text, want.text) << body;
    }
}

// Surrounding whitespace is dropped, then the whole remainder must be one positive number.
// "99999999999" does not fit an int and is malformed here, whereas parseDeparture caps the same
// text. A refusal passes through with its outcome unchanged.
TEST(ReplyReading, RegistrationTakesOnlyAPositiveOwnerNumber) {
    EXPECT_EQ(parseRegistration(ok("17")).ownerNo, 17);
    EXPECT_EQ(parseRegistration(ok(" 17\n")).ownerNo, 17);
    for (const char* bad : {"", "0", "-3", "abc", "12a", "99999999999", "1 2"})
        EXPECT_EQ(parseRegistration(ok(bad)).outcome, Outcome::Malformed) << bad;
    EXPECT_EQ(parseRegistration({Outcome::Refused, "-9999"}).outcome, Outcome::Refused);
}

// A reply is the weather, a comma and a full date and time. A bad weather does not spoil the
// reply: 0, 5, "x" and -1 all become 1, so 5 is not moved to the nearest bound. A time cut short
// or a missing comma makes the reply malformed.
TEST(ReplyReading, TimeCheckNeedsTwoFieldsAndClampsTheWeather) {
    auto t = parseTimeCheck(ok("2,2026-12-22 06:10:00"));
    EXPECT_EQ(t.outcome, Outcome::Ok);
    EXPECT_EQ(t.weather, 2);
    EXPECT_EQ(t.serverTime, "2026-12-22 06:10:00");
    for (const char* w : {"0", "5", "x", "-1"})
        EXPECT_EQ(parseTimeCheck(ok(std::string(w) + ",2026-12-22 06:10:00")).weather, 1) << w;
    for (const char* bad : {"", "2,2026-12-22 06:10", "2,2026-12-22 06:1", "22222222222222222222",
                            "2 2026-12-22 06:10:00"})
        EXPECT_EQ(parseTimeCheck(ok(bad)).outcome, Outcome::Malformed) << bad;
}

TEST(ReplyReading, DepartureNeedsADigitOnlyNumberCharactersAndNoNegativeTotal) {
    // The number is read from the front once all characters have been accepted: "12-3" passes
    // because '-' is allowed, and reading stops there at 12. Too large a value is capped, so
    // "99999999999" gives the largest int.
    const std::pair<const char*, int> good[] = {{"123", 123}, {"  123", 123}, {" 12", 12}, {"0", 0},
                                                {"\t7 ", 7},  {"12-3", 12},   {"99999999999", 2147483647}};
    for (const auto& [text, want] : good) {
        auto d = parseDeparture(ok(text));
        EXPECT_EQ(d.outcome, Outcome::Ok) << text;
        EXPECT_EQ(d.totalSatisfaction, want) << text;
    }
    // "123a" starts like a good number but fails because the character check covers the whole
    // text. "-" and blank text have only allowed characters but no digit. Negative totals are
    // malformed even when they lie below the int range.
    for (const char* bad : {"123a", "12a", "", "  ", "-", "\t", "1.5", "1,2", "OK", "-5", "-2147483648",
                            "-99999999999", " -1"})
        EXPECT_EQ(parseDeparture(ok(bad)).outcome, Outcome::Malformed) << bad;
}

TEST(ReplyReading, RankingsClampTheEntryCountToTheFieldsPresent) {
    // After the count, each owner entry takes four fields: owner number, score, name and rank.
    auto r = parseOwnerRanking(ok("2,5,104,tama,1,9,99,mike,2"));
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[1].ownerNo, 9);
    EXPECT_EQ(r.entries[1].score, 99);
    EXPECT_EQ(r.entries[1].name, "mike");
    EXPECT_EQ(r.entries[1].rank, 2);
    // The result holds the smaller of the stated count and the complete entries present.
    // "3,1,50,a,1,2,40,b" has seven fields after the count, enough for one entry of four, so the
    // incomplete second one is dropped. In the last case the count of 1 wins over two complete
    // entries.
    const std::pair<const char*, std::size_t> owner[] = {
        {"0", 0}, {"", 0}, {"garbage", 0}, {"999999999,1,50,a,1", 1},
        {"3,1,50,a,1,2,40,b", 1}, {"1,1,50,a,1,2,40,b,2", 1}};
    for (const auto& [text, n] : owner) EXPECT_EQ(parseOwnerRanking(ok(text)).entries.size(), n) << text;
    // A negative count or score (a percentage, a number of cats) is no
    // ranking: the reply is malformed, and nothing of it is shown.
    for (const char* bad : {"-4,1,2,a,1", "-2147483648", "2,1,50,a,1,2,-40,b,2"}) {
        // The last text has a valid first entry and a negative score in the second; the valid one
        // must not survive.
        const auto r = parseOwnerRanking(ok(bad));
        EXPECT_EQ(r.outcome, Outcome::Malformed) << bad;
        EXPECT_TRUE(r.entries.empty()) << bad;
    }
    for (const char* bad : {"-1", "2,120,1,tama,-95,2,mike"}) {
        const auto r = parseKindRanking(ok(bad));
        EXPECT_EQ(r.outcome, Outcome::Malformed) << bad;
        EXPECT_TRUE(r.entries.empty()) << bad;
    }

    // A kind entry takes three fields, in the order score, owner number and name, with no rank.
    auto k = parseKindRanking(ok("2,120,1,tama,95,2,mike"));
    ASSERT_EQ(k.entries.size(), 2u);
    EXPECT_EQ(k.entries[0].score, 120);
    EXPECT_EQ(k.entries[0].ownerNo, 1);
    EXPECT_EQ(k.entries[1].name, "mike");
    // A count at the int limit would overflow if it were multiplied by three to check the length,
    // so this guards the way the clamp is calculated.
    EXPECT_EQ(parseKindRanking(ok("2147483647,1,2,a")).entries.size(), 1u);
    EXPECT_EQ(parseKindRanking(ok("7")).entries.size(), 0u);
    EXPECT_EQ(parseOwnerRanking({Outcome::Refused, "-9999"}).outcome, Outcome::Refused);
}

TEST(ReplyReading, AppListSkipsWhatIsNotAListOfApps) {
    // The second object has an extra key x, which must be ignored and not cost the entry.
    auto two = parseAppList(ok(R"([{"packagename":"p1","appId":"a1"},{"packagename":"p2","appId":"a2","x":1}])"));
    EXPECT_FALSE(two.skip);
    ASSERT_EQ(two.apps.size(), 2u);
    EXPECT_EQ(two.apps[1].packagename, "p2");
    EXPECT_EQ(two.apps[1].appId, "a2");

    for (const char* notAList : {"{}", "-9999", "", "garbage", "[", "5", R"([{"packagename":"p","appId":"a"}])"})
        EXPECT_TRUE(parseAppList(ok(notAList)).skip) << notAList;
    EXPECT_TRUE(parseAppList({Outcome::Refused, "-9999"}).skip);

    // An empty array is a real answer with no apps, which callers can tell from a skipped reply by
    // the flag.
    auto empty = parseAppList(ok("[]"));
    EXPECT_FALSE(empty.skip);
    EXPECT_TRUE(empty.apps.empty());

    // Bad elements are dropped one by one without skipping the list. An entry needs a non-empty
    // string as packagename; an appId of the wrong type only leaves that field empty, so the last
    // object is kept.
    auto odd = parseAppList(ok(R"([1,"x",{"packagename":5},{"packagename":""},{"packagename":"p","appId":7}])"));
    EXPECT_FALSE(odd.skip);
    ASSERT_EQ(odd.apps.size(), 1u);
    EXPECT_EQ(odd.apps[0].packagename, "p");
    EXPECT_EQ(odd.apps[0].appId, "");

    EXPECT_EQ(parseAppList({Outcome::TransportFailure, ""}).outcome, Outcome::TransportFailure);
}

TEST(ReplyReading, ArbitraryBytesAreReadWithoutHarm) {
    // Replies built from the protocol's own characters and random bytes, in
    // every reader: each gives some outcome, and rankings never hold more
    // entries than the reply has fields for.
    std::uint32_t seed = 12345;
    // The fixed seed makes every run produce the same replies, so a failure can be repeated.
    // Unsigned arithmetic wraps by definition, and the shift discards the low bits, which repeat
    // quickly in a generator of this kind.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // The comma is listed three times so that it is drawn more often and more texts split into
    // several fields.
    const std::string alphabet = "0123456789,,,- \t[]{}\":abc\xEF\xBB\xBF\xFF";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        std::size_t len = next() % 40;
        for (std::size_t k = 0; k < len; ++k)
            text.push_back(next() % 4 == 0 ? static_cast<char>(next() & 0xFF) : alphabet[next() % alphabet.size()]);
        engine::HttpResponse response;
        response.succeeded = true;
        response.status = 200;
        response.body = text;
        Reply r = readReply(&response);
        // The outcomes are ignored on purpose: these calls only have to return, whatever the
        // bytes.
        parseRegistration(r);
        parseTimeCheck(r);
        parseDeparture(r);
        parseAppList(r);
        // Fields are counted in the text readReply returned, since that is what the parsers see.
        // One field is the count itself, so eight fields leave seven: room for one owner entry of
        // four, or two kind entries of three.
        std::size_t fields = splitCommas(r.text).size();
        EXPECT_LE(parseOwnerRanking(r).entries.size() * 4, fields - 1);
        EXPECT_LE(parseKindRanking(r).entries.size() * 3, fields - 1);
    }
}
