// Key-value store file loader: must never crash, must reject or fully load,
// and what it loads must survive a write and a second load unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/KeyValueFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An odd first byte switches the checksum off for the rest, so that the
    // entry parser behind it gets explored too.
    const bool checkSum = size == 0 || (data[0] & 1) == 0;
    const std::string text = size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    engine::detail::KvMap entries;
    std::string error;
    if (!engine::detail::parseKeyValues(text, entries, error, checkSum)) {
        if (error.empty() || !entries.empty()) std::abort();
        return 0;
    }
    engine::detail::KvMap again;
    if (!engine::detail::parseKeyValues(engine::detail::serializeKeyValues(entries), again, error)) std::abort();
    if (again != entries) std::abort();
    return 0;
}
