#pragma once
// Runs the real game executable on a play script, headless, and reads back
// what it left: the dumped scene trees, the key-value store, the database.
#include <nlohmann/json.hpp>

#include <string>

struct ScriptRun {
    int exitCode = -1;
    std::string output;  // standard output and error
};

// Writes the script to dataDir/../script.txt and runs
// quillbrook --data-dir dataDir --headless --script that [extraArgs].
ScriptRun runGameScript(const std::string& dataDir, const std::string& script, const std::string& extraArgs = "");
// True when the game executable was built (tests skip otherwise).
bool gameBinaryAvailable();

nlohmann::json loadDump(const std::string& path);
// The first node (depth first) with the tag, or null.
const nlohmann::json* findByTag(const nlohmann::json& tree, int tag);
// The first node whose picture is the given frame or image name, or null.
const nlohmann::json* findByPicture(const nlohmann::json& tree, const std::string& picture);
