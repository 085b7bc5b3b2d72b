// JSON's strings: decoded as JSON.parse reads them, escaped as JSON.stringify writes them.
#include <cstdint>
#include <optional>

#include "encoding/Utf8.h"
#include "save/Json.h"

namespace quillmarch {
namespace {

// Reads four hex digits of either case starting at `at`, the first the highest: "00e9" gives 14 *
// 16 + 9 = 233. None where fewer than four characters are left or one is no hex digit, so that the
// caller can tell a broken escape from the value 0.
std::optional<std::uint32_t> ParseHex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

// Takes the text between the quotation marks, without them. It refuses nothing: what is no valid
// escape stays in the result as written.
std::string DecodeJsonString(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is copied like any other character.
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    const char escaped = raw[i + 1];
    switch (escaped) {
      case '"':
      case '\\':
      case '/':
        out += escaped;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        const std::optional<std::uint32_t> unit = ParseHex4(raw, i + 2);
        if (!unit) {
          // `continue` skips the `++i` below the switch, so only the backslash is used up and the
          // "u" and what follows are read as plain characters.
          out += raw[i];  // not an escape after all: keep it as written
          continue;
        }
        std::uint32_t codePoint = *unit;
        // Leaves `i` one short of the last hex digit; the `++i` below the switch and the loop's
        // own step over the rest.
        i += 4;
        if (IsHighSurrogate(*unit) && i + 2 < raw.size() && raw[i + 2] == '\\' &&
            raw[i + 3] == 'u') {
          const std::optional<std::uint32_t> low = ParseHex4(raw, i + 4);
          if (low && IsLowSurrogate(*low)) {
            codePoint = CodePointOfPair(*unit, *low);
            i += 6;
          }
        }
        // A surrogate without its partner has no UTF-8 form, so the replacement character stands
        // in for it.
        if (IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) codePoint = 0xFFFD;
        AppendUtf8(out, codePoint);
        break;
      }
      default:
        out += raw[i];  // not a JSON escape: keep it as written
        continue;
    }
    ++i;
  }
  return out;
}

// Returns the text without quotation marks around it. A "/" and the bytes of characters beyond
// ASCII pass through unchanged.
std::string EscapeJsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace quillmarch
