/*
 * Reads and replaces save values by searching the JSON text for key patterns instead of parsing
 * it, so the bytes outside a replaced key and value stay as they were. A lookup finds the first
 * unescaped key from the company object on and measures its raw value. Reading shows that value,
 * while replacing searches for the key and raw value together and swaps each whole match. Number
 * text goes in as given, so CheckBoxes has to run before ReplaceFields, which validates nothing
 * itself.
 */
#include <cstdint>

#include "editor/Editor.h"

namespace quillmarch {
namespace {

// The company object comes after other records that have their own "name" (the current
// research project's, for one), so fields are looked for from the company on.
constexpr std::string_view kCompanyStart = "\"company\":{";

// A number's value is looked for within this many characters from its key's first one.
constexpr std::size_t kScanWindow = 71;

// A text without a company object is searched from its beginning.
std::size_t ScanStart(std::string_view text) {
  const std::size_t company = text.find(kCompanyStart);
  return company == std::string_view::npos ? 0 : company;
}

// The scan window counts characters, not bytes, so the trailing bytes of a UTF-8 sequence must not
// use up room.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }

bool EndsNumber(char c) { return c == ',' || c == '}' || c == ']'; }

// Where the value starting at `begin` ends: a number before ',', '}' or ']' or at the end of
// the scan window; the name at its closing quotation mark, passing escaped ones.
std::size_t ValueEnd(std::string_view text, std::size_t begin, const SaveField& field) {
  std::size_t i = begin;
  if (field.kind == FieldKind::kText) {
    while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2U : 1U;
    // A backslash as the last byte makes the loop step one past the end, hence the clamp.
    return std::min(i, text.size());
  }
  // The key counts towards the window: "cash": takes 7 of the 71 characters, which leaves 64 for
  // the value.
  std::size_t room = kScanWindow - field.key.size();
  for (; i < text.size() && !EndsNumber(text[i]); ++i) {
    if (IsContinuationByte(text[i])) continue;
    if (room == 0) break;
    --room;
  }
  return i;
}

// Tells a complete value from one cut off by the scan window or one that merely starts with the
// searched text. The end of the text counts as a complete end for both kinds.
bool IsWholeValueEnd(std::string_view text, std::size_t position, const SaveField& field) {
  if (position == text.size()) return true;
  return field.kind == FieldKind::kText ? text[position] == '"' : EndsNumber(text[position]);
}

// A quotation mark after an odd number of backslashes is escaped: it lies inside a string,
// so it cannot open a member name.
bool IsEscaped(std::string_view text, std::size_t quote) {
  // One backslash before the quotation mark escapes it; two are an escaped backslash, and the mark
  // after them is a real one.
  std::size_t backslashes = 0;
  while (backslashes < quote && text[quote - backslashes - 1] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// Half-open byte offsets into the text that was scanned, so they no longer hold once that text is
// changed. A name's range excludes both of its quotation marks.
struct RawValue {
  std::size_t begin;
  std::size_t end;
};

// The key must match in exact case here, while the search for replacements ignores ASCII case.
std::optional<RawValue> FindRawValue(std::string_view text, const SaveField& field) {
  std::size_t key = text.find(field.key, ScanStart(text));
  while (key != std::string_view::npos && IsEscaped(text, key)) key = text.find(field.key, key + 1);
  if (key == std::string_view::npos) return std::nullopt;
  const std::size_t begin = key + field.key.size();
  return RawValue{begin, ValueEnd(text, begin, field)};
}

// Gives the form that boxes hold and are compared with. The raw form is still needed to find the
// value in the text, as one name can be escaped in several ways.
std::string Shown(std::string_view raw, const SaveField& field) {
  return field.kind == FieldKind::kText ? DecodeJsonString(raw) : std::string(raw);
}

// Bytes outside A to Z pass unchanged, so UTF-8 sequences stay intact and the locale plays no
// part.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Case-blind search. Every field key starts with a quotation mark, which has no case, so the
// candidates are found with a plain character search.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view pattern,
                                  std::size_t from) {
  const char first = pattern.front();
  // A first character that is a letter in either case rules out the quick jump, since a plain
  // search would miss its other case.
  const bool firstIsCaseless = AsciiLower(first) == first && (first < 'a' || first > 'z');
  for (std::size_t at = from; at + pattern.size() <= text.size(); ++at) {
    if (firstIsCaseless) {
      at = text.find(first, at);
      if (at == std::string_view::npos || at + pattern.size() > text.size()) break;
    }
    if (EqualsIgnoringAsciiCase(text.substr(at, pattern.size()), pattern)) return at;
  }
  return std::string_view::npos;
}

// Splits the code point into groups of six bits behind a lead byte that tells the length: 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// None when fewer than four characters are left or one of them is not a hex digit, so the caller
// can keep the text as written.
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

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string DecodeJsonString(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is copied like a plain character.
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
          // Skips the step at the bottom of the loop, so that only the backslash is used up and
          // the 'u' is copied on the next pass.
          continue;
        }
        std::uint32_t codePoint = *unit;
        // With the two steps at the end of the pass this moves over all six characters of the
        // escape. Until then, i + 2 is the character right after it.
        i += 4;
        if (IsHighSurrogate(*unit) && i + 2 < raw.size() && raw[i + 2] == '\\' &&
            raw[i + 3] == 'u') {
          const std::optional<std::uint32_t> low = ParseHex4(raw, i + 4);
          if (low && IsLowSurrogate(*low)) {
            // Each half of the pair carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200
            // = 0x1F600.
            codePoint = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
            i += 6;
          }
        }
        // A surrogate without its partner has no valid UTF-8 form, so the replacement character
        // takes its place.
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

// Escapes just what JSON demands inside a string: quotation marks, backslashes and control
// characters. A slash and UTF-8 bytes go through as they are, so a name read with "\/" is written
// back with a plain "/".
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

// Walks the JSON number grammar from left to right with one shared position: sign, whole part,
// fraction, exponent. The text passes only if each part that is begun has its digits and nothing
// is left over, so "", "-", "+5", ".5" and "1." all fail.
void CheckJsonNumber(const SaveField& field, std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > start;
  };
  bool valid = true;
  if (i < text.size() && text[i] == '-') ++i;
  // A leading zero must stand alone: "007" stops after its first digit and fails below because
  // text remains.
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
  if (!valid || i != text.size()) {
    throw Failure("Not a number for " + std::string(field.label) + ": \"" + std::string(text) +
                  "\"");
  }
}

void CheckBoxes(std::string_view text, const std::array<std::string, kSaveFields.size()>& boxes) {
  for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
    const SaveField& field = kSaveFields[i];
    // A name needs no check, since escaping makes its text fit inside a JSON string.
    if (field.kind != FieldKind::kNumber) continue;
    const std::optional<RawValue> raw = FindRawValue(text, field);
    // A field that is absent from the save is not replaced either, so whatever its box holds does
    // no harm.
    if (!raw) continue;
    const std::string_view oldValue = text.substr(raw->begin, raw->end - raw->begin);
    if (oldValue == boxes[i]) continue;  // not replaced
    CheckJsonNumber(field, boxes[i]);
    // A number put in place of an object, an array or a string, or of the head of a longer
    // value, would break the save.
    const bool plain = !oldValue.empty() && oldValue.front() != '{' && oldValue.front() != '[' &&
                       oldValue.front() != '"' && IsWholeValueEnd(text, raw->end, field);
    if (!plain) {
      throw Failure("Cannot change " + std::string(field.label) +
                    ": the save does not hold a plain number there");
    }
  }
}

std::optional<std::string> ScanFieldValue(std::string_view text, const SaveField& field) {
  const std::optional<RawValue> raw = FindRawValue(text, field);
  if (!raw) return std::nullopt;
  return Shown(text.substr(raw->begin, raw->end - raw->begin), field);
}

namespace {

// The text with the field replaced, or none when nothing changes.
std::optional<std::string> Replaced(std::string_view text, const SaveField& field,
                                    std::string_view boxText) {
  const std::optional<RawValue> raw = FindRawValue(text, field);
  if (!raw) return std::nullopt;
  const std::string_view oldValue = text.substr(raw->begin, raw->end - raw->begin);
  // An unchanged box leaves the text alone, however its value happens to be written.
  if (Shown(oldValue, field) == boxText) return std::nullopt;

  // The pattern uses the raw value, so a name is found as it is escaped in the save. With cash at
  // 100 it is "cash":100, which also begins "cash":1000; the check for a whole value below passes
  // over that one.
  const std::string oldPattern = std::string(field.key) + std::string(oldValue);
  // A name's closing quotation mark is in neither the pattern nor the new text, so the one in the
  // save stays. The key is written in the field table's case, even where the match differed in
  // case.
  const std::string newText =
      std::string(field.key) +
      (field.kind == FieldKind::kText ? EscapeJsonString(boxText) : std::string(boxText));

  std::string result;
  result.reserve(text.size() + newText.size());
  std::size_t copied = 0;
  // Equal values in records before the company object are left alone.
  std::size_t at = ScanStart(text);
  while ((at = FindIgnoringAsciiCase(text, oldPattern, at)) != std::string_view::npos) {
    const std::size_t end = at + oldPattern.size();
    if (!IsWholeValueEnd(text, end, field) || IsEscaped(text, at)) {
      ++at;  // a longer value that only begins like the old one, or no key at all
      continue;
    }
    // `copied` marks how far the old text has been moved to the result, so passed-over candidates
    // are carried along with the next piece.
    result.append(text.substr(copied, at - copied));
    result += newText;
    // Searching goes on in the old text after the match, so a new value is never itself matched,
    // even if it contains the old one.
    copied = at = end;
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace

std::string ReplaceField(std::string_view text, const SaveField& field, std::string_view boxText) {
  std::optional<std::string> replaced = Replaced(text, field, boxText);
  return replaced ? std::move(*replaced) : std::string(text);
}

std::string ReplaceFields(std::string text,
                          const std::array<std::string, kSaveFields.size()>& boxes) {
  // Each field is looked up afresh in the text the previous one produced, because a replacement of
  // another length shifts the offsets. Boxes and fields are paired by index.
  for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
    if (std::optional<std::string> replaced = Replaced(text, kSaveFields[i], boxes[i]))
      text = std::move(*replaced);
  }
  return text;
}

}  // namespace quillmarch
