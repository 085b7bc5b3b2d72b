#include "save/Json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "common/Failure.h"
#include "encoding/Utf8.h"
#include "save/ContainerEnd.h"
#include "save/Splice.h"
#include "save/Text.h"

namespace quillmarch {
namespace {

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

std::string DecodeJsonString(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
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
          out += raw[i];  // not an escape after all: keep it as written
          continue;
        }
        std::uint32_t codePoint = *unit;
        i += 4;
        if (IsHighSurrogate(*unit) && i + 2 < raw.size() && raw[i + 2] == '\\' &&
            raw[i + 3] == 'u') {
          const std::optional<std::uint32_t> low = ParseHex4(raw, i + 4);
          if (low && IsLowSurrogate(*low)) {
            codePoint = CodePointOfPair(*unit, *low);
            i += 6;
          }
        }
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

namespace {

template <typename E>
std::size_t SkipSpace(const CodeUnits<E>& text, std::size_t at) {
  while (at < text.size() && IsJsonSpace(text[at])) ++at;
  return at;
}

// What a string's scan stops at, one table lookup a unit: strings can be long.
struct StopTable {
  bool inString[256] = {};  // '"' and '\\'
  constexpr StopTable() {
    inString[static_cast<unsigned char>('"')] = inString[static_cast<unsigned char>('\\')] = true;
  }
};
constexpr StopTable kStops;

// A unit above 0xFF (UTF-16 only) is never one of JSON's own characters.
inline bool Stops(const bool (&table)[256], char32_t unit) { return unit < 256 && table[unit]; }

// The end of the string whose opening quotation mark is at `at`, after its closing one.
template <typename E>
std::optional<std::size_t> StringEnd(const CodeUnits<E>& text, std::size_t at) {
  const std::size_t size = text.size();
  ++at;
  while (at < size) {
    while (at < size && !Stops(kStops.inString, text[at])) ++at;
    if (at >= size) break;
    if (text[at] == '"') return at + 1;
    at += 2;  // the backslash and the character it escapes
  }
  return std::nullopt;
}

// The end of the value that starts at `at`: a string, an object or array with all it holds,
// or a number or literal.
template <typename E>
std::optional<std::size_t> JsonValueEnd(const CodeUnits<E>& text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  if (text[at] == '"') return StringEnd(text, at);
  if (text[at] == '{' || text[at] == '[') return json_scan::ContainerEnd(text, at);
  const std::size_t begin = at;
  while (at < text.size() && !IsJsonSpace(text[at]) && text[at] != ',' && text[at] != '}' &&
         text[at] != ']')
    ++at;
  if (at == begin) return std::nullopt;
  return at;
}

// A member's name, decoded, from its units between the quotation marks.
template <typename E>
std::string MemberName(const CodeUnits<E>& text, std::size_t begin, std::size_t end) {
  return DecodeJsonString(text.ToUtf8(begin, end));
}

template <typename E>
std::optional<std::vector<JsonMember>> MembersIn(const CodeUnits<E>& text) {
  constexpr std::size_t kUnit = CodeUnits<E>::kUnitBytes;
  std::size_t at = SkipSpace(text, 0);
  if (at >= text.size() || text[at] != '{') return std::nullopt;
  std::vector<JsonMember> members;
  at = SkipSpace(text, at + 1);
  if (at < text.size() && text[at] == '}') return members;
  for (;;) {
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    const std::size_t nameBegin = at;
    const std::optional<std::size_t> nameEnd = StringEnd(text, at);
    if (!nameEnd) return std::nullopt;
    std::string name = MemberName(text, at + 1, *nameEnd - 1);
    at = SkipSpace(text, *nameEnd);
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    at = SkipSpace(text, at + 1);
    const std::optional<std::size_t> valueEnd = JsonValueEnd(text, at);
    if (!valueEnd) return std::nullopt;
    const bool isString = text[at] == '"';
    members.push_back({std::move(name), (isString ? at + 1 : at) * kUnit,
                       (isString ? *valueEnd - 1 : *valueEnd) * kUnit, isString,
                       nameBegin * kUnit});
    at = SkipSpace(text, *valueEnd);
    if (at < text.size() && text[at] == '}') return members;
    if (at >= text.size() || text[at] != ',') return std::nullopt;
    at = SkipSpace(text, at + 1);
  }
}

template <typename E>
std::optional<std::vector<JsonSpan>> ElementsIn(const CodeUnits<E>& text) {
  constexpr std::size_t kUnit = CodeUnits<E>::kUnitBytes;
  std::size_t at = SkipSpace(text, 0);
  if (at >= text.size() || text[at] != '[') return std::nullopt;
  std::vector<JsonSpan> elements;
  at = SkipSpace(text, at + 1);
  if (at < text.size() && text[at] == ']') return elements;
  for (;;) {
    const std::optional<std::size_t> end = JsonValueEnd(text, at);
    if (!end) return std::nullopt;
    elements.push_back({at * kUnit, *end * kUnit});
    at = SkipSpace(text, *end);
    if (at < text.size() && text[at] == ']') return elements;
    if (at >= text.size() || text[at] != ',') return std::nullopt;
    at = SkipSpace(text, at + 1);
  }
}

}  // namespace

std::optional<std::vector<JsonMember>> ObjectMembers(EncodedText text) {
  return WithUnits(text, [](const auto& units) { return MembersIn(units); });
}

std::optional<std::vector<JsonMember>> ObjectMembers(std::string_view text) {
  return MembersIn(CodeUnits<Utf8Units>(text));
}

std::optional<std::vector<JsonSpan>> ArrayElements(EncodedText text) {
  return WithUnits(text, [](const auto& units) { return ElementsIn(units); });
}

std::optional<std::vector<JsonSpan>> ArrayElements(std::string_view text) {
  return ElementsIn(CodeUnits<Utf8Units>(text));
}

std::optional<std::string> WithoutMember(std::string_view text, std::string_view name) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(text);
  if (!members || members->empty()) return std::nullopt;
  // A member's whole span runs to its value's end, a string's closing quotation mark included.
  const auto end = [](const JsonMember& member) {
    return member.valueEnd + (member.isString ? 1 : 0);
  };
  std::string kept(text.substr(0, members->front().nameBegin));
  bool removed = false;
  bool first = true;
  for (std::size_t i = 0; i < members->size(); ++i) {
    const JsonMember& member = (*members)[i];
    if (member.name == name) {
      removed = true;
      continue;
    }
    // A member after the first one kept keeps the comma (and spacing) that stood before it.
    if (!first) {
      const std::size_t before = end((*members)[i - 1]);
      kept.append(text.substr(before, member.nameBegin - before));
    }
    kept.append(text.substr(member.nameBegin, end(member) - member.nameBegin));
    first = false;
  }
  if (!removed) return std::nullopt;
  kept.append(text.substr(end(members->back())));
  return kept;
}

JsonSpan WholeValue(const JsonMember& member, TextEncoding encoding) {
  const std::size_t quote = !member.isString ? 0 : encoding == TextEncoding::kUtf8 ? 1 : 2;
  return {member.valueBegin - quote, member.valueEnd + quote};
}

const JsonMember* LastMemberNamed(const std::vector<JsonMember>& members, std::string_view name) {
  const auto found = std::find_if(members.rbegin(), members.rend(),
                                  [&](const JsonMember& member) { return member.name == name; });
  return found == members.rend() ? nullptr : &*found;
}

std::optional<std::string_view> NumberMember(std::string_view text,
                                             const std::vector<JsonMember>& members,
                                             std::string_view name) {
  const JsonMember* member = LastMemberNamed(members, name);
  if (member == nullptr || member->isString) return std::nullopt;
  const std::string_view raw =
      text.substr(member->valueBegin, member->valueEnd - member->valueBegin);
  if (!IsJsonNumber(raw)) return std::nullopt;
  return raw;
}

std::optional<std::string> WithMemberValue(std::string_view text, std::string_view name,
                                           std::string_view value, bool add) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(text);
  const std::size_t close = text.find_last_of('}');
  if (!members || close == std::string_view::npos) return std::nullopt;
  const JsonMember* member = LastMemberNamed(*members, name);
  if (member == nullptr) {
    if (!add) return std::nullopt;
    return Spliced(text, {{close, close,
                           (members->empty() ? "\"" : ",\"") + EscapeJsonString(name) +
                               "\":" + std::string(value)}});
  }
  // A string's span lies inside its quotation marks: the splice takes them in.
  const std::size_t begin = member->isString ? member->valueBegin - 1 : member->valueBegin;
  const std::size_t end = member->isString ? member->valueEnd + 1 : member->valueEnd;
  if (text.substr(begin, end - begin) == value) return std::nullopt;
  return Spliced(text, {{begin, end, std::string(value)}});
}

std::optional<JsonMember> StringMemberSpan(std::string_view text, std::string_view name) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(text);
  if (!members) return std::nullopt;
  const JsonMember* member = LastMemberNamed(*members, name);
  if (member == nullptr || !member->isString) return std::nullopt;
  return *member;
}

std::optional<std::string> StringMember(std::string_view text, std::string_view name) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(text);
  if (!members) return std::nullopt;
  return StringMember(text, *members, name);
}

std::optional<std::string> StringMember(std::string_view text,
                                        const std::vector<JsonMember>& members,
                                        std::string_view name) {
  const JsonMember* member = LastMemberNamed(members, name);
  if (member == nullptr || !member->isString) return std::nullopt;
  return DecodeJsonString(text.substr(member->valueBegin, member->valueEnd - member->valueBegin));
}

bool IsJsonNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > start;
  };
  bool valid = true;
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0')
    ++i;
  else
    valid = i < text.size() && text[i] != '0' && digits();
  if (valid && i < text.size() && text[i] == '.') {
    ++i;
    valid = digits();
  }
  if (valid && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    valid = digits();
  }
  return valid && i == text.size();
}

namespace {

// Bytes a string holds as they are (no quotation mark, backslash or control character): the
// bulk of a save, skipped one table lookup a unit.
constexpr std::array<bool, 256> kPlainInString = [] {
  std::array<bool, 256> plain{};
  for (std::size_t c = 0x20; c < plain.size(); ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

// Bytes a number may hold.
constexpr std::array<bool, 256> kInNumber = [] {
  std::array<bool, 256> in{};
  for (const char c : std::string_view("+-.eE0123456789")) in[static_cast<unsigned char>(c)] = true;
  return in;
}();

constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A unit a string holds as it is. Above 0xFF (UTF-16 only) every unit is, but a surrogate,
// which must pair (UTF-8 is checked whole beforehand).
inline bool PlainInString(char32_t unit) {
  return unit < 256 ? kPlainInString[unit] : !IsSurrogate(unit);
}

template <typename E>
bool IsHex4(const CodeUnits<E>& text, std::size_t at) {
  if (at + 4 > text.size()) return false;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char32_t c = text[i];
    if (!IsDigit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F')) return false;
  }
  return true;
}

// The last unit of the escape, or of the surrogate pair, at `at` inside a string; none where
// it is no valid one (a control character, an unpaired surrogate, an unknown escape).
template <typename E>
std::optional<std::size_t> CheckedEscapeEnd(const CodeUnits<E>& text, std::size_t at) {
  const std::size_t size = text.size();
  const char32_t c = text[at];
  if (IsSurrogate(c)) {
    if (!IsHighSurrogate(c) || at + 1 == size || !IsLowSurrogate(text[at + 1])) return std::nullopt;
    return at + 1;
  }
  if (c != '\\' || ++at >= size) return std::nullopt;
  const char32_t escaped = text[at];
  if (escaped == 'u') return IsHex4(text, at + 1) ? std::optional(at + 4) : std::nullopt;
  if (escaped >= 128 ||
      std::string_view("\"\\/bfnrt").find(static_cast<char>(escaped)) == std::string_view::npos)
    return std::nullopt;
  return at;
}

// The end of the JSON string that opens at `at`, checked as JSON.parse checks it (and, in
// UTF-16, that its surrogates pair); none where it is no string.
template <typename E>
std::optional<std::size_t> CheckedStringEnd(const CodeUnits<E>& text, std::size_t at) {
  const std::size_t size = text.size();
  for (++at; at < size; ++at) {
    while (at < size && PlainInString(text[at])) ++at;
    if (at == size) break;
    if (text[at] == '"') return at + 1;
    const std::optional<std::size_t> end = CheckedEscapeEnd(text, at);
    if (!end) return std::nullopt;
    at = *end;
  }
  return std::nullopt;
}

// The end of the number or literal at `at`; none where there is none.
template <typename E>
std::optional<std::size_t> CheckedScalarEnd(const CodeUnits<E>& text, std::size_t at) {
  const char32_t first = text[at];
  if (first == 't' || first == 'f' || first == 'n') {
    const std::string_view literal = first == 't' ? "true" : first == 'f' ? "false" : "null";
    if (at + literal.size() > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < literal.size(); ++i) {
      if (text[at + i] != static_cast<char32_t>(literal[i])) return std::nullopt;
    }
    return at + literal.size();
  }
  std::size_t end = at;
  while (end < text.size() && text[end] < 256 && kInNumber[text[end]]) ++end;
  if (end == at) return std::nullopt;
  if constexpr (CodeUnits<E>::kUtf8) {
    if (!IsJsonNumber(text.Bytes(at, end))) return std::nullopt;
  } else if (!IsJsonNumber(text.ToUtf8(at, end))) {
    return std::nullopt;
  }
  return end;
}

// Skips white space, noting in `spaced` that there was some.
template <typename E>
std::size_t SkipSpaces(const CodeUnits<E>& text, std::size_t at, bool& spaced) {
  const std::size_t from = at;
  while (at < text.size() && IsJsonSpace(text[at])) ++at;
  spaced = spaced || at != from;
  return at;
}

// After a member's name and its colon, from `at` on; none where there is no such name.
template <typename E>
std::optional<std::size_t> AfterMemberName(const CodeUnits<E>& text, std::size_t at, bool& spaced) {
  at = SkipSpaces(text, at, spaced);
  if (at == text.size() || text[at] != '"') return std::nullopt;
  const std::optional<std::size_t> name = CheckedStringEnd(text, at);
  if (!name) return std::nullopt;
  at = SkipSpaces(text, *name, spaced);
  if (at == text.size() || text[at] != ':') return std::nullopt;
  return at + 1;
}

// After a ',' or a closing bracket that follows a value inside `open`; none where neither
// stands there. `expectValue` tells which it was.
template <typename E>
std::optional<std::size_t> AfterValue(const CodeUnits<E>& text, std::size_t at, std::string& open,
                                      bool& expectValue, bool& spaced) {
  const char32_t c = text[at];
  if (open.empty()) return std::nullopt;  // something after the whole value
  if ((c == ']' && open.back() == '[') || (c == '}' && open.back() == '{')) {
    open.pop_back();
    return at + 1;
  }
  if (c != ',') return std::nullopt;
  expectValue = true;
  return open.back() == '{' ? AfterMemberName(text, at + 1, spaced) : std::optional(at + 1);
}

// After an opening bracket at `at`: after its closing one where it is empty (`expectValue`
// false then), else where its first value starts.
template <typename E>
std::optional<std::size_t> AfterOpening(const CodeUnits<E>& text, std::size_t at, std::string& open,
                                        bool& expectValue, bool& spaced) {
  const char c = text[at] == '[' ? '[' : '{';
  const std::size_t next = SkipSpaces(text, at + 1, spaced);
  if (next < text.size() && text[next] == static_cast<char32_t>(c == '[' ? ']' : '}')) {
    expectValue = false;
    return next + 1;
  }
  open.push_back(c);
  return c == '{' ? AfterMemberName(text, next, spaced) : std::optional(next);
}

template <typename E>
std::optional<bool> CheckUnits(const CodeUnits<E>& text) {
  // Open arrays and objects, innermost last: no recursion, however deep a damaged text nests.
  std::string open;
  std::size_t at = 0;
  bool expectValue = true;  // else a ',' or a closing bracket
  bool spaced = false;      // white space between tokens (not around the whole value)
  for (;;) {
    bool around = false;
    at = SkipSpaces(text, at, open.empty() ? around : spaced);
    if (at == text.size()) {
      if (!open.empty() || expectValue) return std::nullopt;
      return !spaced;
    }
    std::optional<std::size_t> next;
    if (!expectValue) {
      next = AfterValue(text, at, open, expectValue, spaced);
    } else if (text[at] == '[' || text[at] == '{') {
      next = AfterOpening(text, at, open, expectValue, spaced);
    } else {
      next = text[at] == '"' ? CheckedStringEnd(text, at) : CheckedScalarEnd(text, at);
      expectValue = false;
    }
    if (!next) return std::nullopt;
    at = *next;
  }
}

}  // namespace

std::string CompactJson(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      compact += c;
      if (c == '\\' && i + 1 < text.size()) {
        compact += text[++i];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '"') inString = true;
    compact += c;
  }
  return compact;
}

bool IsCompactJson(std::string_view text) {
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (IsJsonSpace(c)) {
      return false;
    }
  }
  return true;
}

std::optional<bool> CheckJsonText(std::string_view text) {
  if (!IsValidUtf8(text)) return std::nullopt;
  return CheckUnits(CodeUnits<Utf8Units>(text));
}

std::optional<bool> CheckJsonText(EncodedText text) {
  if (text.encoding == TextEncoding::kUtf8) return CheckJsonText(text.bytes);
  if (text.bytes.size() % 2 != 0) return std::nullopt;
  return CheckUnits(CodeUnits<Utf16LeUnits>(text.bytes));
}

bool IsJsonText(EncodedText text) { return CheckJsonText(text).has_value(); }

bool IsJsonText(std::string_view text) { return CheckJsonText(text).has_value(); }

namespace {

// The power of ten of a JSON number's first significant digit: 2 for "123.4", -2 for "0.01".
// Only asked of a number out of a double's range, so it has such a digit.
long DecimalOrder(std::string_view number) {
  const std::size_t mantissaEnd = std::min(number.find_first_of("eE"), number.size());
  const std::size_t point = std::min(number.find('.'), mantissaEnd);
  const std::size_t first = std::min(number.find_first_of("123456789"), mantissaEnd);
  long order =
      first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
  if (mantissaEnd < number.size()) {
    std::string_view digits = number.substr(mantissaEnd + 1);
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    long exponent = 0;
    for (const char digit : digits) exponent = std::min(exponent * 10 + (digit - '0'), 1000000L);
    order += negative ? -exponent : exponent;
  }
  return order;
}

}  // namespace

double JsonNumberValue(std::string_view number) {
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Out of range either way: too big is infinite, too small is zero.
    value = DecimalOrder(number) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (number.starts_with('-')) value = -value;
  }
  return value;
}

std::string JsNumberText(double value) {
  if (value == 0) return "0";  // -0 too, as JavaScript writes it
  // The shortest digits, from the library's scientific form: "d.ddde±x".
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  (void)error;
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const bool negative = scientific.starts_with('-');
  const std::size_t e = scientific.find('e');
  std::string digits(scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0)));
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  int exponent = 0;
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0), end, exponent);
  // As ECMAScript's Number::toString: k digits, the point n places after the first one.
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;
  std::string text = negative ? "-" : "";
  if (k <= n && n <= 21) {
    text += digits + std::string(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    text += digits.substr(0, static_cast<std::size_t>(n)) + "." +
            digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    text += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  } else {
    text += digits.substr(0, 1);
    if (k > 1) text += "." + digits.substr(1);
    text += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
  }
  return text;
}

void CheckJsonNumber(const SaveField& field, std::string_view text) {
  if (!IsJsonNumber(text)) {
    throw Failure("Not a number for " + std::string(field.label) + ": \"" + std::string(text) +
                  "\"");
  }
}

}  // namespace quillmarch
