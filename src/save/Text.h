#pragma once

#include <optional>
#include <string_view>

namespace quillmarch {

// The low-level text rules the save's JSON follows, in one place.

// JSON's white space: what may stand between tokens.
constexpr bool IsJsonSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
// The same for a byte of UTF-8 text.
constexpr bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `text` without the JSON white space at either end.
std::string_view TrimJsonSpace(std::string_view text);

// The whole number `text` holds, as the player types one (an optional '-' and digits only);
// none for anything else, an empty text among them.
std::optional<long long> WholeNumberOf(std::string_view text);

}  // namespace quillmarch
