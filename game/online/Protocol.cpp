/*
 * Turns game values into form bodies for the requests, and the servers' raw replies into typed
 * results. A reply takes two steps: readReply settles whether there is a usable body at all, then
 * one parse function reads its text, so the parsers can rely on the byte-order mark being gone.
 * Except for the app list, a parser copies the outcome first and returns at once unless it is Ok,
 * leaving the other fields at their defaults. Bad content is reported as Malformed or, for the app
 * list, as skip. Nothing is kept between calls.
 */
#include "online/Protocol.h"

#include <climits>
#include <cstdio>

#include "engine/HttpClient.h"
#include "engine/Json.h"

namespace online {

int errorCode(Outcome outcome) {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when an outcome is added.
    switch (outcome) {
        case Outcome::Ok: return 0;
        case Outcome::Refused: return 102;
        case Outcome::TransportFailure:
        case Outcome::Malformed: break;
    }
    return 100;
}

std::string formValue(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Worst case: every byte becomes three characters.
    out.reserve(value.size() * 3);
    // The unsigned type matters: as a negative signed char, a UTF-8 byte would give a negative
    // index into hex below.
    for (unsigned char c : value) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            // High half first: '+' is 0x2B and becomes "%2B", a space becomes "%20".
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string registrationBody(const std::string& ownerName, const std::string& uuid) {
    // Each body here begins with '&', which form decoders read as an empty first pair. Text goes
    // through formValue; numbers are only digits and a sign, so they are appended as they are.
    return "&ownerName=" + formValue(ownerName) + "&uuid=" + formValue(uuid);
}

std::string timeCheckBody(int ownerNo) { return "&owner=" + std::to_string(ownerNo) + "&status=test"; }

std::string departureBody(const DepartureReport& d, int ownerNo) {
    // The arrival text needs encoding for its space and colons: "2026-12-22 01:02:03" is sent as
    // "2026-12-22%2001%3A02%3A03".
    return "&cat_no=" + std::to_string(d.catNo) + "&arrival=" + formValue(d.arrival) +
           "&type=" + std::to_string(d.kind) + "&priceA=" + std::to_string(d.priceA) +
           "&priceB=" + std::to_string(d.priceB) + "&percent=" + std::to_string(d.percent) +
           "&ownerNo=" + std::to_string(ownerNo);
}

std::string nameChangeBody(const std::string& ownerName, int ownerNo) {
    return "&owner=" + formValue(ownerName) + "&ownerNo=" + std::to_string(ownerNo);
}

std::string rankingBody(int type, int ownerNo) {
    return "&type=" + std::to_string(type) + "&ownerNo=" + std::to_string(ownerNo);
}

std::string appListBody(const std::string& accessKey) { return "&k=" + formValue(accessKey); }

Reply readReply(const engine::HttpResponse* response) {
    Reply r;
    // The early returns rely on Reply starting out as TransportFailure with empty text.
    if (!response || !response->succeeded) return r;
    if (response->status < 200 || response->status > 299) return r;
    r.text = response->body;
    // This has to come before the comparison below, or a refusal behind a byte-order mark would
    // count as Ok. The size test keeps the three index reads inside the text.
    if (r.text.size() > 2 && static_cast<unsigned char>(r.text[0]) == 0xEF &&
        static_cast<unsigned char>(r.text[1]) == 0xBB && static_cast<unsigned char>(r.text[2]) == 0xBF)
        r.text.erase(0, 3);
    // The whole body must match exactly; "-9999" inside a longer reply is left to the parsers.
    r.outcome = r.text == "-9999" ? Outcome::Refused : Outcome::Ok;
    return r;
}

// Text without leading digits gives 0, so callers that must tell "0" from garbage check the text
// themselves.
int atoiRules(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Holding v at 2147483648 keeps the next v * 10 within long long however many digits
        // follow. It is one above INT_MAX so that, negated, it is exactly INT_MIN.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The result has at least one field, even for empty text, so callers may read element 0 unchecked.
// "a,,b" gives three fields, and a trailing comma adds an empty last one.
std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

namespace {
// A ranking whose count or a score is negative (counts, percentages and
// numbers of cats never are) is no answer: nothing of it is shown.
template <class Result>
Result malformedRanking(Result out) {
    out.entries.clear();
    out.outcome = Outcome::Malformed;
    return out;
}
} // namespace

RegistrationResult parseRegistration(const Reply& r) {
    RegistrationResult out;
    out.outcome = r.outcome;
    if (r.outcome != Outcome::Ok) return out;
    // Only a positive whole number is an owner number; owner 0 would look
    // like "not registered" and register again on every start.
    std::size_t b = r.text.find_first_not_of(" \t\r\n");
    std::size_t e = r.text.find_last_not_of(" \t\r\n");
    std::string digits = b == std::string::npos ? std::string() : r.text.substr(b, e - b + 1);
    // At most ten digits reach stoll, which therefore cannot throw for range. Ten digits can still
    // exceed an int: "2147483648" passes here and is turned down by the INT_MAX test below.
    bool ok = !digits.empty() && digits.size() <= 10 && digits.find_first_not_of("0123456789") == std::string::npos;
    long long v = ok ? std::stoll(digits) : 0;
    if (!ok || v <= 0 || v > INT_MAX) {
        out.outcome = Outcome::Malformed;
        return out;
    }
    out.ownerNo = static_cast<int>(v);
    return out;
}

TimeCheckResult parseTimeCheck(const Reply& r) {
    TimeCheckResult out;
    out.outcome = r.outcome;
    if (r.outcome != Outcome::Ok) return out;
    auto fields = splitCommas(r.text);
    // Too short for "w,YYYY-MM-DD hh:mm:ss", or no second field at all.
    if (r.text.size() <= 19 || fields.size() < 2) {
        out.outcome = Outcome::Malformed;
        return out;
    }
    int w = atoiRules(fields[0]);
    // An unknown weather does not spoil the reply, since the time is still of use: "7,..." is read
    // as weather 1.
    out.weather = (w >= 1 && w <= 4) ? w : 1;
    out.serverTime = fields[1];
    return out;
}

DepartureResult parseDeparture(const Reply& r) {
    DepartureResult out;
    out.outcome = r.outcome;
    if (r.outcome != Outcome::Ok) return out;
    // The loop admits only digits, '-', spaces and tabs, so an HTML page fails at its first '<'
    // instead of being read as 0 by atoiRules.
    bool digit = false;
    for (char c : r.text) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != '-' && c != ' ' && c != '\t') {
            out.outcome = Outcome::Malformed;
            return out;
        }
    }
    // A body without any digit (empty, blanks, a lone '-') confirms nothing:
    // the departure must not be closed on it.
    if (!digit) {
        out.outcome = Outcome::Malformed;
        return out;
    }
    out.totalSatisfaction = atoiRules(r.text);
    // A total of satisfaction percentages is never negative: such a number
    // is no answer, and is neither stored nor shown.
    if (out.totalSatisfaction < 0) {
        out.totalSatisfaction = 0;
        out.outcome = Outcome::Malformed;
    }
    return out;
}

NameChangeResult parseNameChange(const Reply& r) { return NameChangeResult{r.outcome}; }

// The text is a count followed by four fields per entry: owner number, score, name, rank. An empty
// body splits into one empty field, which reads as count 0 and gives an Ok result without entries.
OwnerRankingResult parseOwnerRanking(const Reply& r) {
    OwnerRankingResult out;
    out.outcome = r.outcome;
    if (r.outcome != Outcome::Ok) return out;
    auto f = splitCommas(r.text);
    long long n = atoiRules(f[0]);
    // Whole entries present after the count; the division drops an incomplete last one. Eight
    // fields hold (8 - 1) / 4 = 1 entry.
    long long held = static_cast<long long>((f.size() - 1) / 4);
    if (n > held) n = held;  // never read fields that are not there
    for (long long k = 0; k < n; ++k) {
        std::size_t at = 1 + 4 * static_cast<std::size_t>(k);
        out.entries.push_back({atoiRules(f[at]), atoiRules(f[at + 1]), f[at + 2], atoiRules(f[at + 3])});
    }
    // A negative count runs the loop zero times, so without this test it would pass for an empty
    // ranking.
    bool negative = n < 0;
    for (const auto& e : out.entries) negative = negative || e.score < 0;
    if (negative) return malformedRanking(out);
    return out;
}

KindRankingResult parseKindRanking(const Reply& r) {
    KindRankingResult out;
    out.outcome = r.outcome;
    if (r.outcome != Outcome::Ok) return out;
    auto f = splitCommas(r.text);
    long long n = atoiRules(f[0]);
    // Three fields per entry here, in the order score, owner number, name: eight fields hold (8 -
    // 1) / 3 = 2 entries.
    long long held = static_cast<long long>((f.size() - 1) / 3);
    if (n > held) n = held;
    for (long long k = 0; k < n; ++k) {
        std::size_t at = 1 + 3 * static_cast<std::size_t>(k);
        out.entries.push_back({atoiRules(f[at]), atoiRules(f[at + 1]), f[at + 2]});
    }
    bool negative = n < 0;
    for (const auto& e : out.entries) negative = negative || e.score < 0;
    if (negative) return malformedRanking(out);
    return out;
}

AppListResult parseAppList(const Reply& r) {
    AppListResult out;
    if (r.outcome == Outcome::TransportFailure) return out;
    // The refusal is not checked here: "-9999" is not a list, so it is skipped.
    out.outcome = Outcome::Ok;
    auto json = engine::parseJson(r.text);
    // An empty array is not skipped: it gives Ok with no apps, which callers can tell apart from
    // skip.
    if (!json.ok || !json.value.isArray() || json.value.asArray().size() == 1) {
        out.skip = true;
        return out;
    }
    for (const auto& e : json.value.asArray()) {
        // An unusable element is dropped on its own and the rest of the list still counts. A
        // missing or non-text appId does not drop it.
        if (!e.isDict()) continue;
        const auto& p = e["packagename"];
        if (!p.isString() || p.asString().empty()) continue;
        const auto& a = e["appId"];
        out.apps.push_back({p.asString(), a.isString() ? a.asString() : std::string()});
    }
    return out;
}

} // namespace online
