// The request reader on its own: a request reads the same however the
// network cuts it into pieces, and a refused one is refused at any cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RequestParser.h"

using namespace qbserver;

namespace {

struct Read {
    RequestParser::State state;
    int status = 0;
    ParsedRequest request;
    std::string rest;  // what the parser left (the next request's bytes)
};

// Feeds `text` in pieces ending at each of `cuts`, as reads from a socket.
Read readInPieces(const std::string& text, const std::vector<std::size_t>& cuts) {
    RequestParser parser(ParserLimits{});
    std::string pending;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(text.size());
    for (std::size_t end : ends) {
        pending += text.substr(from, end - from);
        from = end;
        pending.erase(0, parser.feed(pending));
        if (parser.state() == RequestParser::State::Complete || parser.state() == RequestParser::State::Failed) break;
    }
    pending += text.substr(from);
    return {parser.state(), parser.errorStatus(), parser.request(), pending};
}

const std::string kChunked =
    "POST /bye.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nExpect: 100-continue\r\n"
    "X-Forwarded-For: 198.51.100.1, 203.0.113.9\r\n\r\n"
    "5;name=value\r\n&a=12\r\n3\r\n&b=\r\n0\r\nX-Trailer: t\r\n\r\n";
// An empty line first, which is skipped wherever it is cut.
const std::string kLength = "\r\nPOST /owners.php?x=1 HTTP/1.0\r\nContent-Length: 6\r\n\r\n&a=1&b";
const std::string kFolded = "POST /owners.php HTTP/1.1\r\nHost: x\r\nContent-Length:\r\n 6\r\n\r\n&a=1&b";

} // namespace

TEST(RequestReading, ARequestReadsTheSameAtEveryCut) {
    for (const std::string& text : {kChunked, kLength}) {
        const Read whole = readInPieces(text + "GET /next", {});
        ASSERT_EQ(whole.state, RequestParser::State::Complete) << text;
        EXPECT_EQ(whole.rest, "GET /next");
        for (std::size_t cut = 1; cut < text.size(); ++cut) {
            const Read split = readInPieces(text + "GET /next", {cut});
            ASSERT_EQ(split.state, RequestParser::State::Complete) << "cut at " << cut;
            EXPECT_EQ(split.request.body, whole.request.body) << "cut at " << cut;
            EXPECT_EQ(split.rest, "GET /next") << "cut at " << cut;
        }
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < text.size(); ++i) everyByte.push_back(i);
        EXPECT_EQ(readInPieces(text, everyByte).request.body, whole.request.body) << "a byte at a time";
    }
    const Read chunked = readInPieces(kChunked, {});
    EXPECT_EQ(chunked.request.body, "&a=12&b=");
    EXPECT_EQ(chunked.request.path, "/bye.php");
    EXPECT_TRUE(chunked.request.wantsContinue);
    EXPECT_EQ(chunked.request.forwardedFor, "203.0.113.9");
    const Read length = readInPieces(kLength, {});
    EXPECT_EQ(length.request.path, "/owners.php");
    EXPECT_TRUE(length.request.close) << "HTTP/1.0 closes";
}

TEST(RequestReading, ARefusedRequestIsRefusedAtEveryCut) {
    for (std::size_t cut = 1; cut < kFolded.size(); ++cut) {
        const Read r = readInPieces(kFolded, {cut});
        EXPECT_EQ(r.state, RequestParser::State::Failed) << "cut at " << cut;
        EXPECT_EQ(r.status, 400) << "cut at " << cut;
    }
    // A CR at the end of one piece and a byte other than LF at the start of
    // the next.
    const std::string bareCr = "POST /x HTTP/1.1\r\nHost: x\rX: y\r\n\r\n";
    EXPECT_EQ(readInPieces(bareCr, {bareCr.find('\r', 20) + 1}).status, 400);
    // A head over the cap, however slowly it comes.
    const std::string big = "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n";
    std::vector<std::size_t> steps;
    for (std::size_t i = 100; i < big.size(); i += 100) steps.push_back(i);
    EXPECT_EQ(readInPieces(big, steps).status, 431);
}
