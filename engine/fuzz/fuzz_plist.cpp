// Property-list reader: must never crash, and whatever it accepts must come
// back unchanged through the writer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::PlistResult r = engine::parsePlist(text);
    if (!r.ok) {
        if (r.error.empty() || !r.value.isNull()) std::abort();
        return 0;
    }
    engine::PlistResult again = engine::parsePlist(engine::writePlist(r.value));
    if (!again.ok || !(again.value == r.value)) std::abort();
    return 0;
}
