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
#include "save/JsonGrammar.h"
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
  return CheckJsonText(EncodedText{text, TextEncoding::kUtf8});
}

std::optional<bool> CheckJsonText(EncodedText text) {
  const JsonGrammarVerdict verdict = CheckJsonGrammar(text);
  if (verdict.fault) return std::nullopt;
  return verdict.compact;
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
