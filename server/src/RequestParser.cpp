/*
 * Parses one HTTP/1.x request from bytes that arrive in pieces of any size. feed() gathers the
 * head, has parseHead read its lines and settleFraming decide how the body is delimited, then
 * passes the rest of the same piece to feedBody. The state moves from Head to Body to Complete,
 * skips Body when there is none, and can turn to Failed with a status and reason. feed() returns
 * how many bytes it used; bytes after a complete request stay with the caller, who must call
 * reset() before feeding the next one.
 */
#include "RequestParser.h"

#include <algorithm>

namespace qbserver {
namespace {

// The characters HTTP allows in a method or field name. Colon, blanks and bytes from 0x80 up are
// not among them, so parseField can scan a name until this fails.
bool isTchar(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A field value's bytes: visible characters, blanks and obs-text; never a
// control character (NUL, CR or LF alone, DEL, ...).
bool isValueByte(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

// Folds ASCII letters only, independent of the locale, as protocol names need.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The result points into the caller's buffer and lives no longer than it.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// -1 for anything else, which is how the chunk size loop finds the end of the digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Where the head ends in buf (just past its empty line), scanning from
// `from`; 0 while it has not ended. *bad is set by a CR or LF alone.
std::size_t headEnd(std::string_view buf, std::size_t from, bool* bad) {
    for (std::size_t i = from; i < buf.size(); ++i) {
        if (buf[i] == '\n' && (i == 0 || buf[i - 1] != '\r')) *bad = true;
        // A CR that is the last byte so far is not judged: its LF may come with the next piece,
        // and the caller's rescan looks at it again.
        if (buf[i] == '\r' && i + 1 < buf.size() && buf[i + 1] != '\n') *bad = true;
        if (*bad) return 0;
        // For "GET / HTTP/1.1\r\nHost: a\r\n\r\n" this returns 27: 14 + 2 + 7 bytes and the four
        // that end the head.
        if (i >= 3 && buf[i] == '\n' && buf.substr(i - 3, 4) == "\r\n\r\n") return i + 1;
    }
    return 0;
}

} // namespace

// Returns consumed unchanged so that feed() and feedBody() can fail and return in one statement.
// The bool helpers pass 0 and drop the result, since feed() reports its own count.
std::size_t RequestParser::fail(int status, const char* reason, std::size_t consumed) {
    state_ = State::Failed;
    errorStatus_ = status;
    errorReason_ = reason;
    return consumed;
}

// Replaces the whole parser, so header counts, a pending CR and body progress do not carry over
// into the next request; only the limits stay.
void RequestParser::reset() {
    *this = RequestParser(limits_);
}

// Moves the request out but leaves the state as it is; reset() is still needed before the next
// request.
ParsedRequest RequestParser::takeRequest() { return std::move(request_); }

std::size_t RequestParser::feed(std::string_view data) {
    std::size_t used = 0;
    if (state_ == State::Head && !data.empty()) {
        started_ = true;
        // Empty lines before a request line are skipped (a client may end a
        // body with an extra CRLF).
        while (head_.empty() && data.size() - used >= 2 && data[used] == '\r' && data[used + 1] == '\n') used += 2;
        const std::string_view rest = data.substr(used);
        bool bad = false;
        std::size_t end = 0;
        std::string_view head;
        // With nothing buffered, a head that is complete in this piece is parsed in place, without
        // a copy. Only an unfinished one is kept in head_.
        if (head_.empty()) {
            end = headEnd(rest, 0, &bad);
            if (end) {
                head = rest.substr(0, end);
                used += end;
            } else if (!bad) {
                if (rest.size() > limits_.maxHead + 4) return fail(431, "header-too-large", data.size());
                head_.assign(rest);
                used = data.size();
            }
        } else {
            const std::size_t before = head_.size();
            // Buffers no more than maxHead + 4 bytes in total, the longest head allowed with its
            // ending. The copy may run past the head into the body, which is harmless because used
            // is counted from end.
            head_.append(rest.substr(0, limits_.maxHead + 4 - std::min(before, limits_.maxHead + 4)));
            // Goes back three bytes because the four-byte ending may be split between pieces.
            end = headEnd(head_, before >= 3 ? before - 3 : 0, &bad);
            if (end) {
                // The first `before` bytes were counted by earlier calls, so only the remainder
                // came from this piece.
                used += end - before;
                head = std::string_view(head_).substr(0, end);
            } else {
                used = data.size();
            }
        }
        if (bad) return fail(400, "bare-cr-or-lf", used);
        if (!end) return head_.size() > limits_.maxHead ? fail(431, "header-too-large", used) : used;
        // The limit leaves out the closing CRLF CRLF: with maxHead 100, an end of 104 passes and
        // 105 fails.
        if (end - 4 > limits_.maxHead) return fail(431, "header-too-large", used);
        const bool parsed = parseHead(head.substr(0, end - 4)) && settleFraming();
        // Frees the buffer. It has to follow the parsing, because head may be a view into head_.
        std::string().swap(head_);
        if (!parsed) return used;
    }
    // Runs in the same call as the head, so body bytes that came along are not left over. After a
    // request without a body the state is already Complete and this is skipped.
    if (state_ == State::Body) used += feedBody(data.substr(used));
    return used;
}

bool RequestParser::parseHead(std::string_view head) {
    // Empty lines before the request line (their CR and LF in two pieces).
    std::size_t at = 0;
    while (head.substr(at, 2) == "\r\n") at += 2;
    bool first = true;
    for (;;) {
        const std::size_t eol = head.find("\r\n", at);
        const std::string_view line = head.substr(at, eol == std::string_view::npos ? std::string_view::npos : eol - at);
        // The closing CRLFs were cut off by the caller, so the last line is the one with no CRLF
        // after it.
        if (first ? !parseRequestLine(line) : !parseField(line, false)) return false;
        first = false;
        if (eol == std::string_view::npos) return true;
        at = eol + 2;
    }
}

bool RequestParser::parseRequestLine(std::string_view line) {
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    // Refuses an empty method, a missing second space and an empty target. A third space ends up
    // in version and fails its length check.
    if (sp1 == 0 || sp2 == std::string_view::npos || sp2 == sp1 + 1) {
        fail(400, "bad-request-line", 0);
        return false;
    }
    const std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                           version = line.substr(sp2 + 1);
    for (unsigned char c : method)
        if (!isTchar(c)) {
            fail(400, "bad-request-line", 0);
            return false;
        }
    for (unsigned char c : target)
        if (c <= 0x20 || c >= 0x7F) {
            fail(400, "bad-request-line", 0);
            return false;
        }
    // The shape is checked before the number: "HTTP/2.0" is well formed and gets 505 below, while
    // "http/1.1" gets 400 here.
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9') {
        fail(400, "bad-request-line", 0);
        return false;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        fail(505, "http-version", 0);
        return false;
    }
    std::string_view path = target;
    // The absolute form ("http://host/path") names the same path.
    for (std::string_view scheme : {"http://", "https://"})
        if (path.size() > scheme.size() && equalsIgnoringCase(path.substr(0, scheme.size()), scheme)) {
            const std::size_t slash = path.find('/', scheme.size());
            path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
        }
    // front() needs a non-empty path, which the check for an empty target above guarantees.
    if (path.front() != '/' && path != "*") {
        fail(400, "bad-request-line", 0);
        return false;
    }
    request_.method.assign(method);
    // The query is dropped: "/rule.php?x=1" becomes "/rule.php". The strings are copied because
    // the head's bytes are gone after feed().
    request_.path.assign(path.substr(0, path.find('?')));
    request_.http10 = version == "HTTP/1.0";
    // HTTP/1.0 closes by default, and the Connection field can only turn close on, so keep-alive
    // does not undo this.
    request_.close = request_.http10;
    return true;
}

// Checks one field line and, unless it is a trailer, takes over the fields that matter. Framing
// fields are only noted here; settleFraming judges them once all are known, as they may come in
// any order.
bool RequestParser::parseField(std::string_view line, bool trailer) {
    if (line.empty() || line.front() == ' ' || line.front() == '\t') {
        fail(400, "folded-line", 0);
        return false;
    }
    std::size_t colon = 0;
    while (colon < line.size() && isTchar(static_cast<unsigned char>(line[colon]))) ++colon;
    if (colon == line.size() || line[colon] != ':') {
        const bool blank = colon < line.size() && (line[colon] == ' ' || line[colon] == '\t');
        fail(400, blank ? "space-before-colon" : "bad-header-name", 0);
        return false;
    }
    if (colon == 0) {
        fail(400, "bad-header-name", 0);
        return false;
    }
    for (unsigned char c : line.substr(colon + 1))
        if (!isValueByte(c)) {
            fail(400, "control-character", 0);
            return false;
        }
    // headers_ runs on through the trailer, so head and trailer fields share one limit.
    if (++headers_ > limits_.maxHeaders) {
        fail(431, "too-many-headers", 0);
        return false;
    }
    // A trailer field is checked and counted but changes nothing: the framing it might name is
    // already in use.
    if (trailer) return true;
    const std::string_view name = line.substr(0, colon), value = trimBlanks(line.substr(colon + 1));
    if (equalsIgnoringCase(name, "content-length")) {
        ++contentLengths_;
        // Digits only, so a sign, an inner blank or a list such as "5, 5" is refused.
        if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
            fail(400, "bad-length", 0);
            return false;
        }
        contentLength_ = 0;
        for (char c : value) contentLength_ = std::min<std::uint64_t>(contentLength_ * 10 + static_cast<unsigned>(c - '0'),
                                                                       std::uint64_t{1} << 62);
    } else if (equalsIgnoringCase(name, "transfer-encoding")) {
        ++transferEncodings_;
        // Remembered instead of failed at once, so that a duplicate or conflicting framing field
        // is reported first. "gzip, chunked" counts as unknown too.
        badCoding_ = badCoding_ || !equalsIgnoringCase(value, "chunked");
    } else if (equalsIgnoringCase(name, "host")) {
        ++hosts_;
    } else if (equalsIgnoringCase(name, "connection")) {
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            // The value is a comma-separated list: "keep-alive, Close" sets close.
            if (equalsIgnoringCase(trimBlanks(rest.substr(0, comma)), "close")) request_.close = true;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    } else if (equalsIgnoringCase(name, "expect")) {
        if (!equalsIgnoringCase(value, "100-continue")) {
            fail(417, "expectation", 0);
            return false;
        }
        request_.wantsContinue = true;
    } else if (equalsIgnoringCase(name, "x-forwarded-for")) {
        const std::size_t comma = value.rfind(',');
        // Keeps the last entry, the one added by the nearest proxy: "a, b" gives "b". If the field
        // is repeated, the later line replaces the earlier.
        request_.forwardedFor.assign(trimBlanks(comma == std::string_view::npos ? value : value.substr(comma + 1)));
    } else if (equalsIgnoringCase(name, "x-real-ip")) {
        request_.realIp.assign(value);
    }
    return true;
}

// Runs after the last field and before any body byte. A head whose body length could be read in
// two ways is refused, even when both lengths are equal, because a proxy might pick the other
// reading and lose its place in the connection.
bool RequestParser::settleFraming() {
    if (hosts_ > 1) return fail(400, "two-hosts", 0), false;
    if (hosts_ == 0 && !request_.http10) return fail(400, "no-host", 0), false;
    if (contentLengths_ > 1) return fail(400, "two-lengths", 0), false;
    if (transferEncodings_ > 1) return fail(400, "two-codings", 0), false;
    if (transferEncodings_ && contentLengths_) return fail(400, "length-and-coding", 0), false;
    if (transferEncodings_) {
        if (request_.http10) return fail(400, "coding-in-http10", 0), false;
        if (badCoding_) return fail(501, "unknown-coding", 0), false;
        chunked_ = true;
    }
    if (contentLength_ > limits_.maxBody) return fail(413, "body-too-large", 0), false;
    // A client waits for the go-ahead only when it has a body to send, and HTTP/1.0 has no interim
    // reply.
    request_.wantsContinue = request_.wantsContinue && !request_.http10 && (chunked_ || contentLength_ > 0);
    if (chunked_) {
        bodyStep_ = BodyStep::ChunkSize;
    } else {
        bodyStep_ = BodyStep::Length;
        remaining_ = contentLength_;
        // Comes after the maxBody check, so the reservation never exceeds that limit.
        request_.body.reserve(static_cast<std::size_t>(contentLength_));
    }
    state_ = chunked_ || contentLength_ > 0 ? State::Body : State::Complete;
    return true;
}

// Collects a line in line_ across calls. True means its CRLF was read; false with failed unset
// means more data is needed. cap counts the line without its CRLF, so a cap of 0 accepts only an
// empty line. The caller clears line_ after use.
bool RequestParser::takeLine(std::string_view data, std::size_t& at, std::size_t cap, bool& failed) {
    while (at < data.size()) {
        const char c = data[at++];
        if (pendingCr_) {
            pendingCr_ = false;
            if (c != '\n') return failed = true, false;
            return true;
        }
        if (c == '\r') {
            pendingCr_ = true;
        } else if (c == '\n' || line_.size() >= cap) {
            return failed = true, false;
        } else {
            line_.push_back(c);
        }
    }
    return false;
}

std::size_t RequestParser::feedBody(std::string_view data) {
    std::size_t at = 0;
    // "4\r\nabcd\r\n0\r\n\r\n" goes through ChunkSize, ChunkData, ChunkEnd, ChunkSize and Trailer
    // to Complete; a cut at any byte resumes from the same step.
    while (state_ == State::Body && at < data.size()) {
        bool failed = false;
        switch (bodyStep_) {
            case BodyStep::Length:
            case BodyStep::ChunkData: {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, data.size() - at));
                request_.body.append(data.substr(at, n));
                at += n;
                remaining_ -= n;
                if (remaining_ == 0) {
                    if (bodyStep_ == BodyStep::Length) state_ = State::Complete;
                    else bodyStep_ = BodyStep::ChunkEnd;
                }
                break;
            }
            case BodyStep::ChunkSize: {
                if (!takeLine(data, at, 256, failed)) {
                    if (failed) return fail(400, "bad-chunk", at);
                    break;
                }
                std::size_t i = 0;
                std::uint64_t size = 0;
                while (i < line_.size() && hexDigit(line_[i]) >= 0) {
                    // Fifteen hex digits are at most 60 bits, so neither size nor the sum with the
                    // body length below can wrap. Leading zeros count as digits.
                    if (i >= 15) return fail(413, "body-too-large", at);
                    size = size * 16 + static_cast<unsigned>(hexDigit(line_[i++]));
                }
                std::string_view rest = std::string_view(line_).substr(i);
                while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
                // After the digits only blanks or an extension may follow; the extension is
                // checked for control characters and otherwise ignored.
                bool extensionOk = rest.empty() || rest.front() == ';';
                for (unsigned char c : rest) extensionOk = extensionOk && isValueByte(c);
                if (i == 0 || !extensionOk) return fail(400, "bad-chunk", at);
                line_.clear();
                if (size == 0) {
                    bodyStep_ = BodyStep::Trailer;
                } else if (request_.body.size() + size > limits_.maxBody) {
                    return fail(413, "body-too-large", at);
                } else {
                    remaining_ = size;
                    bodyStep_ = BodyStep::ChunkData;
                }
                break;
            }
            case BodyStep::ChunkEnd:
                // The data must be followed directly by CRLF; any other byte means the chunk size
                // was wrong.
                if (!takeLine(data, at, 0, failed)) {
                    if (failed) return fail(400, "bad-chunk", at);
                    break;
                }
                bodyStep_ = BodyStep::ChunkSize;
                break;
            case BodyStep::Trailer: {
                // All trailer lines together share one budget of maxHead, with two bytes added per
                // line for its CRLF.
                const std::size_t cap = limits_.maxHead > trailerBytes_ ? limits_.maxHead - trailerBytes_ : 0;
                if (!takeLine(data, at, cap, failed)) {
                    // A line that filled its cap is reported as too large, otherwise the cause was
                    // a lone CR or LF.
                    if (failed) return line_.size() >= cap ? fail(431, "header-too-large", at) : fail(400, "bad-trailer", at);
                    break;
                }
                trailerBytes_ += line_.size() + 2;
                if (line_.empty()) {
                    state_ = State::Complete;
                } else if (!parseField(line_, true)) {
                    state_ = State::Failed;
                    return at;
                }
                line_.clear();
                break;
            }
        }
    }
    return at;
}

} // namespace qbserver
