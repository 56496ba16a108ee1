// JSON reader: must never crash; a rejected text leaves no partial value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::JsonResult r = engine::parseJson(std::string(reinterpret_cast<const char*>(data), size));
    if (!r.ok && (r.error.empty() || !r.value.isNull())) std::abort();
    return 0;
}
