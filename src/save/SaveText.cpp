#include "save/SaveText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/Failure.h"
#include "encoding/ConvertText.h"
#include "encoding/Utf8.h"
#include "save/Json.h"
#include "save/NumberRules.h"
#include "save/Splice.h"
#include "save/Text.h"
#include "system/Bytes.h"

namespace quillmarch {
namespace {

constexpr std::string_view kCompanyStart = "\"company\":{";

// A number's value is looked for within this many characters from its key's first one, as
// the editor always has: the value shown is what players know from it, and a longer number is
// shown cut and refused as a Write's target (it is no plain, whole number there) rather than
// read further. Characters, not bytes, so that UTF-8 and UTF-16LE texts show the same.
constexpr std::size_t kScanWindow = 71;

constexpr std::size_t kNone = std::string_view::npos;

bool EndsNumber(char32_t c) { return c == ',' || c == '}' || c == ']'; }
char32_t AsciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

struct Utf8 {
  static constexpr std::size_t kUnitBytes = 1;
  static char32_t At(const unsigned char* unit) { return unit[0]; }
  static bool IsContinuation(char32_t unit) { return (unit & 0xC0U) == 0x80U; }
};

struct Utf16Le {
  static constexpr std::size_t kUnitBytes = 2;
  static char32_t At(const unsigned char* unit) {
    return static_cast<char32_t>(unit[0] | (unit[1] << 8));
  }
  static bool IsContinuation(char32_t unit) { return IsLowSurrogate(unit); }
};

// A text as code units of one encoding. Positions count code units.
template <typename Encoding>
class CodeUnits {
 public:
  static constexpr std::size_t kUnitBytes = Encoding::kUnitBytes;
  static constexpr bool kUtf8 = std::is_same_v<Encoding, Utf8>;

  explicit CodeUnits(std::string_view bytes)
      : bytes_(bytes), data_(reinterpret_cast<const unsigned char*>(bytes.data())) {}

  std::size_t size() const { return bytes_.size() / kUnitBytes; }
  char32_t operator[](std::size_t i) const { return Encoding::At(data_ + i * kUnitBytes); }

  std::string_view Bytes(std::size_t begin, std::size_t end) const {
    return bytes_.substr(begin * kUnitBytes, (end - begin) * kUnitBytes);
  }
  std::string ToUtf8(std::size_t begin, std::size_t end) const {
    if constexpr (kUtf8) {
      return std::string(Bytes(begin, end));
    } else {
      // Numbers, the values most often shown, are ASCII and need no converter.
      std::string ascii;
      for (std::size_t i = begin; i < end; ++i) {
        const char32_t unit = (*this)[i];
        if (unit >= 0x80) return ConvertText(Bytes(begin, end), "UTF-16LE", "UTF-8");
        ascii += static_cast<char>(unit);
      }
      return ascii;
    }
  }
  static std::string Encode(std::string_view utf8) {
    if constexpr (kUtf8) {
      return std::string(utf8);
    } else {
      std::string units;
      for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0x80U) != 0)
          return ConvertText(utf8, "UTF-8", "UTF-16LE");
        units += c;
        units += '\0';
      }
      return units;
    }
  }

  // The first exact occurrence of an ASCII text at or after `from`.
  std::size_t Find(std::string_view ascii, std::size_t from) const {
    const std::string pattern = Encode(ascii);
    for (std::size_t at = from * kUnitBytes; at < bytes_.size();) {
      const std::size_t offset = FindBytes(at, pattern);
      if (offset == kNone) return kNone;
      if (offset % kUnitBytes == 0) return offset / kUnitBytes;
      at = offset + 1;  // the bytes straddle two code units
    }
    return kNone;
  }

  // The first '"' at or after `from` that is followed by an ASCII letter of `letters` (bit 0
  // for 'a'), in either case.
  std::size_t FindKeyStart(std::size_t from, std::uint32_t letters) const {
    const std::size_t units = size();
    for (std::size_t at = from; at + 1 < units; ++at) {
      const unsigned char* unit = data_ + at * kUnitBytes;
      if (unit[0] != '"') continue;
      if constexpr (!kUtf8) {
        if (unit[1] != 0 || unit[3] != 0) continue;
      }
      const unsigned letter = (unit[kUnitBytes] | 0x20U) - 'a';
      if (letter < 26 && ((letters >> letter) & 1U) != 0) return at;
    }
    return kNone;
  }

 private:
  std::size_t FindBytes(std::size_t from, std::string_view pattern) const {
    return quillmarch::FindBytes(bytes_, pattern, from);
  }

  std::string_view bytes_;
  const unsigned char* data_;
};

// A quotation mark after an odd number of backslashes is escaped: it lies inside a string,
// so it cannot open a member name.
template <typename E>
bool IsEscaped(const CodeUnits<E>& text, std::size_t quote) {
  std::size_t backslashes = 0;
  while (backslashes < quote && text[quote - backslashes - 1] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

template <typename E>
std::size_t ScanStart(const CodeUnits<E>& text) {
  const std::size_t company = text.Find(kCompanyStart, 0);
  return company == kNone ? 0 : company;
}

// Where a value ends: the name at its closing quotation mark, passing escaped ones; a number
// before ',', '}', ']' or white space, or where `room` characters have been passed.
template <typename E>
std::size_t FieldValueEnd(const CodeUnits<E>& text, std::size_t i, FieldKind kind,
                          std::size_t room) {
  if (kind == FieldKind::kText) {
    while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2U : 1U;
    return std::min(i, text.size());
  }
  for (; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (EndsNumber(c) || IsJsonSpace(c)) break;
    if (E::IsContinuation(c)) continue;
    if (room == 0) break;
    --room;
  }
  return i;
}

// Whether a value that ends at `end` is whole: the name closed, a number followed by what
// may follow a JSON value.
template <typename E>
bool IsWholeEnd(const CodeUnits<E>& text, std::size_t end, FieldKind kind) {
  if (kind == FieldKind::kText) return end == text.size() || text[end] == '"';
  while (end < text.size() && IsJsonSpace(text[end])) ++end;
  return end == text.size() || EndsNumber(text[end]);
}

struct RawValue {
  std::size_t begin;  // the value's first unit, after white space (and the name's quote)
  std::size_t end;
};

template <typename E>
std::optional<RawValue> FindRawValue(const CodeUnits<E>& text, const SaveField& field,
                                     std::size_t from) {
  for (;;) {
    const std::size_t key = text.Find(field.key, from);
    if (key == kNone) return std::nullopt;
    from = key + 1;
    if (IsEscaped(text, key)) continue;
    std::size_t at = key + field.key.size();
    // JSON allows white space before a value; a number's counts against the scan window.
    std::size_t room = kScanWindow - field.key.size();
    while (at < text.size() && IsJsonSpace(text[at]) &&
           (field.kind == FieldKind::kText || room > 0)) {
      ++at;
      if (field.kind == FieldKind::kNumber) --room;
    }
    if (field.kind == FieldKind::kText) {
      if (at == text.size() || text[at] != '"') continue;  // not a string: not the company name
      ++at;
    }
    return RawValue{at, FieldValueEnd(text, at, field.kind, room)};
  }
}

template <typename E>
std::string ShownValue(const CodeUnits<E>& text, const RawValue& raw, const SaveField& field) {
  std::string value = text.ToUtf8(raw.begin, raw.end);
  return field.kind == FieldKind::kText ? DecodeJsonString(value) : value;
}

template <typename E>
FieldValues ScanIn(const CodeUnits<E>& text) {
  const std::size_t start = ScanStart(text);
  FieldValues values;
  for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
    if (const std::optional<RawValue> raw = FindRawValue(text, kSaveFields[i], start))
      values[i] = ShownValue(text, *raw, kSaveFields[i]);
  }
  return values;
}

// A planned change of one field: its first occurrence and the bytes that replace key and value.
struct PlannedEdit {
  const SaveField* field;
  RawValue first;
  std::string key;
  std::string value;
};

// An occurrence of an edited field: key and whole value, in units.
struct Occurrence {
  const PlannedEdit* edit;
  std::size_t keyBegin;
  std::size_t keyEnd;
  std::size_t valueBegin;
  std::size_t valueEnd;
};

// The occurrence of `edit` that starts with the quotation mark at `quote`, if there is one.
template <typename E>
std::optional<Occurrence> MatchAt(const CodeUnits<E>& text, std::size_t quote,
                                  const PlannedEdit& edit) {
  const std::string_view key = edit.field->key;
  if (quote + key.size() > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < key.size(); ++k) {
    if (AsciiLower(text[quote + k]) != AsciiLower(static_cast<unsigned char>(key[k])))
      return std::nullopt;
  }
  if (IsEscaped(text, quote)) return std::nullopt;
  std::size_t at = quote + key.size();
  while (at < text.size() && IsJsonSpace(text[at])) ++at;
  if (edit.field->kind == FieldKind::kText) {
    if (at == text.size() || text[at] != '"') return std::nullopt;
    ++at;
  }
  const std::size_t length = edit.first.end - edit.first.begin;
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t k = 0; k < length; ++k) {
    if (AsciiLower(text[at + k]) != AsciiLower(text[edit.first.begin + k])) return std::nullopt;
  }
  if (!IsWholeEnd(text, at + length, edit.field->kind)) return std::nullopt;
  return Occurrence{&edit, quote, quote + key.size(), at, at + length};
}

void RefuseUnlessPlain(const SaveField& field, bool plain) {
  if (!plain) {
    throw Failure("Cannot change " + std::string(field.label) +
                  ": the save does not hold a plain number there");
  }
}

// Refuses an edit before anything is built: a name that is no UTF-8, a number that is no
// JSON number, or one that would take the place of something that is no plain, whole number.
template <typename E>
void CheckEdit(const CodeUnits<E>& text, const RawValue& raw, const SaveField& field,
               const std::string& edit) {
  if (field.kind == FieldKind::kText) {
    if (!IsValidUtf8(edit)) throw Failure("Not a valid UTF-8 text for " + std::string(field.label));
    return;
  }
  CheckJsonNumber(field, edit);
  CheckGameCanHold(field, edit);
  const char32_t first = raw.begin < raw.end ? text[raw.begin] : U'\0';
  RefuseUnlessPlain(field, raw.begin < raw.end && first != '{' && first != '[' && first != '"' &&
                               IsWholeEnd(text, raw.end, field.kind));
}

// A number as the game's JavaScript would write it ("1e5" becomes "100000"), so that the save
// holds what the game's next save would; anything else, and a number beyond a double's range
// (refused later, naming the text typed), as given.
std::string AsTheGameWrites(const SaveField& field, const std::string& edit) {
  if (field.kind != FieldKind::kNumber || !IsJsonNumber(edit)) return edit;
  const double value = JsonNumberValue(edit);
  return std::isfinite(value) ? JsNumberText(value) : edit;
}

// The edits that change a value the text shows, each with its change.
template <typename E>
std::vector<PlannedEdit> PlanEdits(const CodeUnits<E>& text, const FieldEdits& edits, bool check,
                                   std::size_t start, std::vector<FieldChange>& changes) {
  std::vector<PlannedEdit> planned;
  for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
    const SaveField& field = kSaveFields[i];
    if (!edits[i]) continue;
    const std::optional<RawValue> raw = FindRawValue(text, field, start);
    if (!raw) continue;
    std::string old = ShownValue(text, *raw, field);
    const std::string wanted = AsTheGameWrites(field, *edits[i]);
    // A value given as shown, or one the game would write as shown, stays as it is written.
    if (old == *edits[i] || old == wanted) continue;
    if (check) CheckEdit(text, *raw, field, *edits[i]);
    planned.push_back(
        {&field, *raw, CodeUnits<E>::Encode(field.key),
         CodeUnits<E>::Encode(field.kind == FieldKind::kText ? EscapeJsonString(wanted) : wanted)});
    changes.push_back({i, std::move(old), wanted});
  }
  return planned;
}

// One pass from the company on finds every occurrence. Member names of JSON text are dense,
// so a quotation mark is only looked at further when the letter after it starts a key.
template <typename E>
std::vector<Occurrence> FindOccurrences(const CodeUnits<E>& text, std::size_t start,
                                        const std::vector<PlannedEdit>& planned) {
  std::uint32_t keyLetters = 0;
  for (const PlannedEdit& edit : planned)
    keyLetters |= 1U << (AsciiLower(static_cast<unsigned char>(edit.field->key[1])) - 'a');
  std::vector<Occurrence> occurrences;
  for (std::size_t at = text.FindKeyStart(start, keyLetters); at != kNone;) {
    std::optional<Occurrence> found;
    for (const PlannedEdit& edit : planned) {
      if ((found = MatchAt(text, at, edit))) break;
    }
    if (found) occurrences.push_back(*found);
    at = text.FindKeyStart(found ? found->valueEnd : at + 1, keyLetters);
  }
  return occurrences;
}

// The new text: the old bytes with each occurrence's key respelt and its value replaced.
template <typename E>
std::string Respelt(const CodeUnits<E>& text, const std::vector<Occurrence>& occurrences) {
  constexpr std::size_t kUnit = CodeUnits<E>::kUnitBytes;
  std::vector<Splice> splices;
  splices.reserve(occurrences.size() * 2);
  for (const Occurrence& o : occurrences) {
    splices.push_back({o.keyBegin * kUnit, o.keyEnd * kUnit, o.edit->key});
    splices.push_back({o.valueBegin * kUnit, o.valueEnd * kUnit, o.edit->value});
  }
  return Spliced(text.Bytes(0, text.size()), std::move(splices));
}

template <typename E>
EditedText EditIn(const CodeUnits<E>& text, const FieldEdits& edits, bool check) {
  const std::size_t start = ScanStart(text);
  EditedText result;
  const std::vector<PlannedEdit> planned = PlanEdits(text, edits, check, start, result.changes);
  if (!planned.empty()) result.bytes = Respelt(text, FindOccurrences(text, start, planned));
  return result;
}

// Runs `work` on the text's units in their own encoding.
template <typename Work>
auto WithUnits(EncodedText text, Work&& work) {
  if (text.encoding == TextEncoding::kUtf16Le) return work(CodeUnits<Utf16Le>(text.bytes));
  return work(CodeUnits<Utf8>(text.bytes));
}

}  // namespace

FieldValues ScanFields(EncodedText text) {
  return WithUnits(text, [](const auto& units) { return ScanIn(units); });
}

bool HoldsCash(EncodedText text) {
  return WithUnits(
      text, [](const auto& units) { return units.Find(kSaveFields[kCashField].key, 0) != kNone; });
}

EditedText EditFields(EncodedText text, const FieldEdits& edits) {
  return WithUnits(text, [&](const auto& units) { return EditIn(units, edits, true); });
}

std::optional<std::string> ScanFieldValue(std::string_view text, const SaveField& field) {
  const CodeUnits<Utf8> units(text);
  const std::optional<RawValue> raw = FindRawValue(units, field, ScanStart(units));
  if (!raw) return std::nullopt;
  return ShownValue(units, *raw, field);
}

std::string ReplaceField(std::string_view text, const SaveField& field, std::string_view value) {
  FieldEdits edits;
  for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
    if (kSaveFields[i].id == field.id) edits[i] = std::string(value);
  }
  EditedText edited = EditIn(CodeUnits<Utf8>(text), edits, false);
  return edited.bytes ? std::move(*edited.bytes) : std::string(text);
}

}  // namespace quillmarch
