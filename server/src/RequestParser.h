#pragma once
// Reads HTTP/1.1 requests from a connection's bytes, strictly: whatever a
// proxy in front could frame another way is an error (answered, then the
// connection closed), never a guess. So a folded line, white space before a
// colon, a control character in a value, a line ended by CR or LF alone,
// two Host, Content-Length or Transfer-Encoding headers, Content-Length with
// Transfer-Encoding, and any transfer coding other than chunked are all
// refused; a body over the cap is refused however it is sent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qbserver {

struct ParserLimits {
    std::size_t maxBody = 16 * 1024;
    // The request line and the headers (and a chunked body's trailer).
    std::size_t maxHead = 8 * 1024;
    int maxHeaders = 64;
};

// One request as read: what the server needs of its head, and its body.
struct ParsedRequest {
    std::string method;
    std::string path;  // the target up to any '?'
    bool http10 = false;
    bool close = false;         // "Connection: close", or HTTP/1.0
    bool wantsContinue = false; // "Expect: 100-continue"
    std::string forwardedFor;   // the last address of X-Forwarded-For
    std::string realIp;         // X-Real-IP
    std::string body;
};

class RequestParser {
public:
    enum class State { Head, Body, Complete, Failed };

    explicit RequestParser(const ParserLimits& limits) : limits_(limits) {}

    // Reads as much of `data` as belongs to the current request; the bytes
    // it did not take (the next request's) are left to the caller.
    std::size_t feed(std::string_view data);
    State state() const { return state_; }
    // True once any byte of a request has arrived.
    bool started() const { return started_; }
    // True from the end of the head until the body is read.
    bool headDone() const { return state_ == State::Body || state_ == State::Complete; }
    const ParsedRequest& request() const { return request_; }
    ParsedRequest takeRequest();
    // For a failed request: the status to answer and why, for the log.
    int errorStatus() const { return errorStatus_; }
    const char* errorReason() const { return errorReason_; }
    // Ready for the next request; the memory of a large head is given back.
    void reset();

private:
    enum class BodyStep { Length, ChunkSize, ChunkData, ChunkEnd, Trailer };

    std::size_t fail(int status, const char* reason, std::size_t consumed);
    // The head from its request line to its empty line, without that line.
    bool parseHead(std::string_view head);
    bool parseRequestLine(std::string_view line);
    bool parseField(std::string_view line, bool trailer);
    // Checks the framing once every header is known.
    bool settleFraming();
    std::size_t feedBody(std::string_view data);
    // A CRLF-ended line gathered into line_; false until one is complete.
    bool takeLine(std::string_view data, std::size_t& at, std::size_t cap, bool& failed);

    ParserLimits limits_;
    State state_ = State::Head;
    bool started_ = false;
    std::string head_;  // the head so far, while it comes in pieces
    ParsedRequest request_;
    int contentLengths_ = 0, transferEncodings_ = 0, hosts_ = 0, headers_ = 0;
    std::uint64_t contentLength_ = 0;
    bool chunked_ = false;
    bool badCoding_ = false;
    BodyStep bodyStep_ = BodyStep::Length;
    std::uint64_t remaining_ = 0;  // bytes of the body or of the current chunk
    std::string line_;             // a chunk-size or trailer line in pieces
    bool pendingCr_ = false;       // the line's CR has come, its LF not yet
    std::size_t trailerBytes_ = 0;
    int errorStatus_ = 0;
    const char* errorReason_ = "";
};

} // namespace qbserver
