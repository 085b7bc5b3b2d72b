/*
 * Finds where the values of a JSON object or array lie in a text, reading only as much grammar as
 * that takes. The public functions pick the text's code unit, then one template walks the units of
 * either encoding and hands back spans in bytes. Nested containers are stepped over whole, so a
 * caller goes deeper by asking again with a value's own text. The lookups by name work on such a
 * list of members, and their offsets hold only for the text it was made from. Full checking is
 * left to CheckJsonGrammar, whose verdict the last functions reduce to a yes, a no or none.
 */
#include "save/Json.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/Failure.h"
#include "encoding/Utf8.h"
#include "save/ContainerEnd.h"
#include "save/JsonGrammar.h"
#include "save/Text.h"

namespace quillmarch {
namespace {

// Gives text.size() when nothing but white space is left, so callers test the bound before they
// read a unit.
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
  // The run is located, not checked: 12abc counts as one value here, and NumberMember tests the
  // digits itself.
  while (at < text.size() && !IsJsonSpace(text[at]) && text[at] != ',' && text[at] != '}' &&
         text[at] != ']')
    ++at;
  // An empty run means no value stands here, as at the closing bracket of [1,], so a trailing
  // comma in an array gives none.
  if (at == begin) return std::nullopt;
  return at;
}

// A member's name, decoded, from its units between the quotation marks.
template <typename E>
std::string MemberName(const CodeUnits<E>& text, std::size_t begin, std::size_t end) {
  // Converting before decoding gives names in UTF-8 whichever encoding the text has, so lookups
  // compare them directly.
  return DecodeJsonString(text.ToUtf8(begin, end));
}

// Positions are counted in units and multiplied by kUnit only when a member is stored. In {"a":
// 12} the name begins at unit 1 and the value spans 6 to 8, stored as 2 and 12 to 16 for UTF-16LE.
// What follows the closing brace is not looked at.
template <typename E>
std::optional<std::vector<JsonMember>> MembersIn(const CodeUnits<E>& text) {
  constexpr std::size_t kUnit = CodeUnits<E>::kUnitBytes;
  std::size_t at = SkipSpace(text, 0);
  if (at >= text.size() || text[at] != '{') return std::nullopt;
  std::vector<JsonMember> members;
  at = SkipSpace(text, at + 1);
  if (at < text.size() && text[at] == '}') return members;
  for (;;) {
    // Reached again after each comma, so a closing brace right behind a comma gives none.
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
    members.push_back(
        {std::move(name), at * kUnit, *valueEnd * kUnit, text[at] == '"', nameBegin * kUnit});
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

// The pointer leads into `members` and holds only while that vector lives unchanged.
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
  // `text` must be the one the members were listed from; the result is a view into it, not a copy.
  const std::string_view raw =
      text.substr(member->valueBegin, member->valueEnd - member->valueBegin);
  if (!IsJsonNumber(raw)) return std::nullopt;
  return raw;
}

std::optional<JsonMember> StringMemberSpan(std::string_view text, std::string_view name) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(text);
  if (!members) return std::nullopt;
  const JsonMember* member = LastMemberNamed(*members, name);
  if (member == nullptr || !member->isString) return std::nullopt;
  // Returned by value because the list it points into ends with this call.
  return *member;
}

std::optional<std::string> StringMember(std::string_view text, std::string_view name) {
  // Lists the whole object on each call; for several names, list once and use the overload that
  // takes the members.
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(text);
  if (!members) return std::nullopt;
  return StringMember(text, *members, name);
}

std::optional<std::string> StringMember(std::string_view text,
                                        const std::vector<JsonMember>& members,
                                        std::string_view name) {
  const JsonMember* member = LastMemberNamed(members, name);
  if (member == nullptr || !member->isString) return std::nullopt;
  // Drops the two quotation marks: a value "ab" spanning 5 to 9 is read from 6 for 2 bytes.
  // StringEnd guarantees both marks are there.
  return DecodeJsonString(
      text.substr(member->valueBegin + 1, member->valueEnd - member->valueBegin - 2));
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
        // Copied together with its backslash, so an escaped quotation mark does not end the
        // string.
        compact += text[++i];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    // Outside strings the space simply goes, which would join 1 2 into 12; valid JSON never has
    // two such tokens side by side.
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
  // None means a fault, while false means valid JSON with white space between its tokens.
  if (verdict.fault) return std::nullopt;
  return verdict.compact;
}

// Asks has_value() because a contained false still stands for valid text.
bool IsJsonText(EncodedText text) { return CheckJsonText(text).has_value(); }

bool IsJsonText(std::string_view text) { return CheckJsonText(text).has_value(); }

}  // namespace quillmarch
