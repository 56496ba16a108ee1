#pragma once
#include <string>

namespace qbserver {

// The answer to one request: a reply text, a refusal ("-9999"), or an
// internal failure (the database failed or cannot be reached; the request
// changed nothing). A refusal and a failure say why, for the request log.
struct Outcome {
    enum class Kind { Reply, Refused, Failed } kind = Kind::Failed;
    std::string text;
    const char* reason = "";
    static Outcome reply(std::string t) { return {Kind::Reply, std::move(t), ""}; }
    static Outcome refused(const char* why) { return {Kind::Refused, {}, why}; }
    static Outcome failed(const char* why = "database-error") { return {Kind::Failed, {}, why}; }
};

} // namespace qbserver
