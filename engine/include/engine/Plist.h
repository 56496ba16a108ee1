#pragma once
// XML property lists (dict, array, string, integer, real, true/false; date and
// data read as strings). Malformed input gives ok == false, never a crash.
#include <string>

#include "engine/Value.h"

namespace engine {

struct PlistResult {
    bool ok = false;
    Value value;        // the top-level object
    std::string error;  // why parsing failed
};

PlistResult parsePlist(const std::string& xml);
PlistResult readPlistFile(const std::string& path);
std::string writePlist(const Value& value);
// Written atomically (FileUtils::writeFileAtomically semantics).
bool writePlistFile(const std::string& path, const Value& value);

} // namespace engine
