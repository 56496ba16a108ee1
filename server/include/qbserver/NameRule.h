#pragma once
// The characters an owner name may hold, one rule for the server and for the
// game's own check before it sends a name.
#include <cstddef>
#include <optional>
#include <string_view>

namespace qbserver {

// Characters that would break the protocol's replies or are refused by the
// game: % ; : ' " ? & ! ,
inline constexpr std::string_view kForbiddenNamePunctuation = "%;:'\"?&!,";

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF);
// the number of code points, or nullopt.
std::optional<std::size_t> utf8Length(std::string_view text);

// True when the name's characters are acceptable, whatever its length:
// well-formed UTF-8; no C0 or C1 control character or DEL; no bidirectional
// override, embedding, isolate or mark (U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069, U+061C), which would reorder the text around the name in a
// ranking; no line or paragraph separator (U+2028, U+2029); no
// noncharacter (U+FDD0-U+FDEF, U+xFFFE, U+xFFFF); none of the forbidden
// punctuation; not starting with a combining mark (it has nothing to sit
// on); and at least one character that shows: white space, format
// characters (zero-width ones, invisible operators, the soft hyphen),
// variation selectors, tags, fillers (Hangul fillers, the braille blank)
// and marks alone show as an empty name.
bool nameCharactersAllowed(std::string_view name);

} // namespace qbserver
