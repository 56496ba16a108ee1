#pragma once
// JSON reader: parses a text into a Value that is safe to walk.
// Malformed input, excessive nesting or out-of-range numbers give ok == false.
#include <string>

#include "engine/Value.h"

namespace engine {

struct JsonResult {
    bool ok = false;
    Value value;
    std::string error;
};

JsonResult parseJson(const std::string& text);

} // namespace engine
