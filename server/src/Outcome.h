#pragma once
#include <string>

namespace qbserver {

// The answer to one request: a reply text, a refusal ("-9999"), or an
// internal failure (the database failed; the request changed nothing).
struct Outcome {
    enum class Kind { Reply, Refused, Failed } kind = Kind::Failed;
    std::string text;
    static Outcome reply(std::string t) { return {Kind::Reply, std::move(t)}; }
    static Outcome refused() { return {Kind::Refused, {}}; }
    static Outcome failed() { return {Kind::Failed, {}}; }
};

} // namespace qbserver
