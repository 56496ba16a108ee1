#pragma once
// Decoding and checking of everything a request carries. Every function here is
// total: bad input gives false / nullopt, never an exception.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "qbserver/NameRule.h"

namespace qbserver {

using FormFields = std::map<std::string, std::string>;

// Standard application/x-www-form-urlencoded decoding: pairs joined by '&'
// (empty pairs, such as the one before a leading '&', are skipped), '+' is a
// space, %HH a byte. A malformed escape or a key given twice fails the whole
// body: an ambiguous request is refused rather than guessed at.
bool decodeForm(std::string_view body, FormFields& out);

// Decimal digits only (no sign, no blanks), value within [min, max] (up to
// 2^63 - 1).
std::optional<std::int64_t> parseNumber(std::string_view text, std::int64_t min, std::int64_t max);

// An owner name: 1 to 20 characters whose characters the name rule allows
// (qbserver/NameRule.h; the comma would also break the ranking replies).
bool isValidOwnerName(std::string_view name);

// "YYYY-MM-DD hh:mm:ss" naming a real calendar date and time of day.
bool isValidDateTime(std::string_view text);

// A device identifier: 1 to 128 printable ASCII characters, no blanks.
bool isValidDeviceId(std::string_view text);

// A short word of letters and digits (the status field of the time check).
bool isValidWord(std::string_view text, std::size_t maxLength);

// An owner's secret as registration gives it: 32 lower-case hexadecimal digits.
bool isValidOwnerSecret(std::string_view text);

} // namespace qbserver
