/*
 * Turns a play script into a process run and its dump into searchable JSON. runGameScript writes
 * the script, starts the game through the shell and collects its text and exit status; loadDump
 * then parses a tree the script asked for, and the find functions walk it. The pointers they
 * return lead into the caller's tree, so that tree must outlive them.
 */
#include "ScriptHarness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef QB_GAME_BINARY
#define QB_GAME_BINARY ""
#endif

namespace {
// $QB_SCRIPT_GAME runs another build's game on the same scripts (the
// before-and-after pictures of a change); the build's own by default.
std::string gameBinary() {
    const char* other = std::getenv("QB_SCRIPT_GAME");
    return other && *other ? other : QB_GAME_BINARY;
}
} // namespace

bool gameBinaryAvailable() { return !gameBinary().empty() && std::filesystem::exists(gameBinary()); }

ScriptRun runGameScript(const std::string& dataDir, const std::string& script, const std::string& extraArgs) {
    ScriptRun run;
    std::filesystem::create_directories(dataDir);
    // With dataDir /tmp/t/data the script lands in /tmp/t/script.txt. A trailing slash would make
    // the data folder its own parent_path.
    const std::string scriptPath = std::filesystem::path(dataDir).parent_path().string() + "/script.txt";
    std::ofstream(scriptPath) << script;
    // Paths come from the test itself; quoting keeps spaces intact.
    const std::string cmd = "'" + gameBinary() + "' --data-dir '" + dataDir + "/' --headless --script '" +
                            scriptPath + "' " + extraArgs + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
    const int status = ::pclose(p);
    // Only a normal exit has a status to extract; anything else reads -1, as does a pipe that
    // never opened.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

nlohmann::json loadDump(const std::string& path) {
    std::ifstream in(path);
    if (!in) return nullptr;
    // The false turns exceptions off: malformed text gives a discarded value, which the searches
    // treat like null and find nothing in.
    return nlohmann::json::parse(in, nullptr, false);
}

namespace {
template <class Pred>
const nlohmann::json* findIf(const nlohmann::json& node, const Pred& pred) {
    if (!node.is_object()) return nullptr;
    if (pred(node)) return &node;
    if (auto it = node.find("children"); it != node.end())
        for (const auto& child : *it)
            if (auto* hit = findIf(child, pred)) return hit;
    return nullptr;
}
} // namespace

const nlohmann::json* findByTag(const nlohmann::json& tree, int tag) {
    return findIf(tree, [tag](const nlohmann::json& n) { return n.value("tag", -1) == tag; });
}

const nlohmann::json* findByPicture(const nlohmann::json& tree, const std::string& picture) {
    return findIf(tree, [&](const nlohmann::json& n) { return n.value("picture", std::string()) == picture; });
}
