#pragma once
// The on-disk form of the key-value store. One entry per line, then a trailer
// with the entry count and a checksum of everything before it, so a file that
// was cut short or damaged is recognised as such instead of half-loaded:
//
//   QBKV 1
//   b<TAB>key<TAB>0|1
//   i<TAB>key<TAB>decimal int32
//   s<TAB>key<TAB>text
//   end<TAB>count<TAB>16 hex digits (FNV-1a 64 of the bytes above)
//
// Keys and texts escape backslash, tab, CR, LF and other control bytes
// (\\ \t \r \n \xHH); every other byte, UTF-8 included, is written as is.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine::detail {

using KvValue = std::variant<bool, std::int32_t, std::string>;
using KvMap = std::map<std::string, KvValue>;

std::string serializeKeyValues(const KvMap& entries);
// False (with a reason) for anything but a complete, intact file.
// checkSum = false skips the checksum comparison only (lets the fuzzer reach
// the entry parser); the store always checks.
bool parseKeyValues(const std::string& text, KvMap& out, std::string& error, bool checkSum = true);

} // namespace engine::detail
