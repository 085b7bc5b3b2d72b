/*
 * Turns a path text into steps and back, and follows those steps through a JSON text in place,
 * handing out byte spans instead of building a tree. Parsing picks the JSON Pointer or the dotted
 * form by the first character; a lookup then starts at the span of the whole value and narrows it
 * one step at a time. Each container's list is kept under its first byte, so later lookups through
 * it need no second scan. Offsets in these lists count from the start of the whole text. A step
 * that cannot be taken throws a Failure naming the place reached.
 */
#include "save/JsonPath.h"

#include <algorithm>
#include <optional>

#include "common/Failure.h"
#include "save/Text.h"

namespace quillmarch {
namespace {

// An array index as JSON Pointer writes one: digits, no leading zero but in "0" itself.
std::optional<std::size_t> IndexOf(std::string_view step) {
  // Nine digits at most keep the value below 1000000000, so the multiplication below cannot
  // overflow. "0" passes; "" and "01" do not.
  if (step.empty() || (step.size() > 1 && step[0] == '0') || step.size() > 9) return std::nullopt;
  std::size_t index = 0;
  for (const char c : step) {
    if (!IsDigit(c)) return std::nullopt;
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return index;
}

Failure BadPath(std::string_view text, std::string_view why) {
  return Failure("Not a path: \"" + std::string(text) + "\" (" + std::string(why) + ")");
}

// Expects the leading '/', which is why reading starts at 1. An empty name is a step like any
// other: "/" gives one, and "/a/" ends in one. No step is marked as index only, so "0" can name a
// member or an element, as the container decides.
JsonPath ParsePointer(std::string_view text) {
  JsonPath path;
  std::size_t at = 1;
  for (;;) {
    const std::size_t end = std::min(text.find('/', at), text.size());
    std::string name;
    for (std::size_t i = at; i < end; ++i) {
      if (text[i] != '~') {
        name += text[i];
        continue;
      }
      // The '\0' makes a '~' at the end of a step fail like any wrong escape. Escapes are decoded
      // once, from left to right: "~01" becomes "~1", not "/".
      const char next = i + 1 < end ? text[i + 1] : '\0';
      if (next != '0' && next != '1')
        throw BadPath(text, "a JSON Pointer writes ~ as ~0 and / as ~1");
      name += next == '0' ? '~' : '/';
      ++i;
    }
    path.push_back({std::move(name), false});
    if (end == text.size()) return path;
    at = end + 1;
  }
}

// The end of the JSON string that opens at `at` (after its closing quotation mark); npos where
// it does not close.
std::size_t QuotedEnd(std::string_view text, std::size_t at) {
  for (++at; at < text.size(); ++at) {
    // The character after a backslash is skipped unseen, so an escaped quotation mark does not
    // close the string.
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return std::string_view::npos;
}

// The step in brackets at `at` of a dotted path, a quoted name or an index; after it.
std::size_t BracketStep(std::string_view text, std::size_t at, JsonPath& path) {
  if (text.substr(at).starts_with("[\"")) {
    // A name in quotation marks, JSON's way: any name at all, '=', '.' and '/' among them.
    const std::size_t end = QuotedEnd(text, at + 1);
    // The bracket must follow the closing quotation mark at once; a ']' inside the name does not
    // count.
    if (end == std::string_view::npos || end >= text.size() || text[end] != ']')
      throw BadPath(text, "a [\" without its \"]");
    // The quotation marks stay in for the JSON check, which thus covers the escapes before the
    // inside is decoded. For ["a"] at 0, end is 4, this takes the three characters from 1, and the
    // caller goes on at 5.
    const std::string_view quoted = text.substr(at + 1, end - at - 1);
    if (!IsJsonText(quoted)) throw BadPath(text, "a quoted name must be JSON text");
    path.push_back({DecodeJsonString(quoted.substr(1, quoted.size() - 2)), false});
    return end + 1;
  }
  const std::size_t close = text.find(']', at);
  if (close == std::string_view::npos) throw BadPath(text, "a [ without its ]");
  const std::string_view index = text.substr(at + 1, close - at - 1);
  if (!IndexOf(index)) throw BadPath(text, "[" + std::string(index) + "] is no array index");
  // The index stays as text but is marked as index only, so that StepInto refuses it on an object,
  // even one with a member of that name.
  path.push_back({std::string(index), true});
  return close + 1;
}

// Each turn reads one step and the dot after it, if there is one: "a.b[2].c" gives a, b, 2 and c.
// A second dot in a row, or one at the start, leaves an empty name and fails.
JsonPath ParseDotted(std::string_view text) {
  JsonPath path;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '[') {
      at = BracketStep(text, at, path);
    } else {
      const std::size_t end = std::min(text.find_first_of(".[", at), text.size());
      if (end == at) throw BadPath(text, "an empty name");
      path.push_back({std::string(text.substr(at, end - at)), false});
      at = end;
    }
    if (at < text.size() && text[at] == '.') {
      // Without this test the loop would simply end after the dot, and "a." would pass for "a".
      if (++at == text.size()) throw BadPath(text, "an empty name");
    } else if (at < text.size() && text[at] != '[') {
      // Only a bracket step can lead here, as in "a[0]b": an unquoted name runs on to a dot, a
      // bracket or the end.
      throw BadPath(text, "a name must follow ] after a dot");
    }
  }
  return path;
}

// Stricter than ParseDotted, which takes any unquoted name without '.' or '['. Names outside ASCII
// letters, digits, '_' and '$' count as not plain.
bool IsPlainName(std::string_view name) {
  if (name.empty() || IsDigit(name[0])) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !IsDigit(c) && c != '_' && c != '$') return false;
  }
  return true;
}

// What a failure calls the value a path leads to.
std::string Described(const JsonPath& path, const std::vector<bool>& indexes) {
  // The empty path is written as an empty text, which would leave a gap in the message.
  return path.empty() ? std::string("the save") : PathText(path, indexes);
}

}  // namespace

// An empty text is the empty path, which leads to the whole value. A dotted path whose first name
// starts with '/' has to quote it, as in ["/a"], or it is read as a pointer.
JsonPath ParseJsonPath(std::string_view text) {
  if (text.empty()) return {};
  if (text[0] == '/') return ParsePointer(text);
  return ParseDotted(text);
}

namespace {

// The dotted form: an index in brackets, a plain name after a dot, any other name quoted.
std::string DottedText(const JsonPath& path, const std::vector<bool>& indexes) {
  std::string text;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // `indexes` may be shorter than the path; steps beyond its end are written as names.
    if (i < indexes.size() && indexes[i]) {
      text += '[' + path[i].name + ']';
    } else if (IsPlainName(path[i].name)) {
      text += (i == 0 ? "" : ".") + path[i].name;
    } else {
      text += "[\"" + EscapeJsonString(path[i].name) + "\"]";
    }
  }
  return text;
}

// The reverse of ParsePointer. Going character by character keeps the '~' of a fresh escape from
// being escaped again.
std::string PointerText(const JsonPath& path) {
  std::string text;
  for (const JsonPathStep& step : path) {
    text += '/';
    for (const char c : step.name) {
      if (c == '~') {
        text += "~0";
      } else if (c == '/') {
        text += "~1";
      } else {
        text += c;
      }
    }
  }
  return text;
}

}  // namespace

std::string PathText(const JsonPath& path, const std::vector<bool>& indexes) {
  // A name holding '=' is written quoted in the dotted form, so that `set PATH=VALUE` can
  // take the path back: a JSON Pointer has no way to set the '=' apart.
  const bool equals = std::any_of(path.begin(), path.end(), [](const JsonPathStep& step) {
    return step.name.find('=') != std::string::npos;
  });
  // The dotted form needs a first step known to be a member, and plain names or indexes
  // throughout. So a, "b c" becomes /a/b c, while a, "b=c" becomes a["b=c"].
  bool plain = !path.empty() && !indexes.empty() && !indexes[0];
  for (std::size_t i = 0; i < path.size() && plain; ++i)
    plain = (i < indexes.size() && indexes[i]) || IsPlainName(path[i].name);
  return equals || plain ? DottedText(path, indexes) : PointerText(path);
}

// Splits at the first '=' outside a quoted name: a["b=c"]=5 gives a["b=c"] and 5, and x=1=2 gives
// x and 1=2. Neither half is trimmed or parsed here.
std::optional<std::pair<std::string, std::string>> SplitAssignment(std::string_view assignment) {
  for (std::size_t at = 0; at < assignment.size(); ++at) {
    if (assignment.substr(at).starts_with("[\"")) {
      const std::size_t end = QuotedEnd(assignment, at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      // This is the closing quotation mark; the loop's own increment then moves past it.
      at = end - 1;
    } else if (assignment[at] == '=') {
      return std::pair(std::string(assignment.substr(0, at)),
                       std::string(assignment.substr(at + 1)));
    }
  }
  return std::nullopt;
}

Failure TooDeep(const std::string& where) {
  return Failure("The save nests deeper than " + std::to_string(kDeepestJson) + " levels at " +
                 where);
}

std::string_view KindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::kObject:
      return "object";
    case JsonKind::kArray:
      return "array";
    case JsonKind::kText:
      return "text";
    case JsonKind::kNumber:
      return "number";
    case JsonKind::kBoolean:
      return "true/false";
    case JsonKind::kNull:
      break;
  }
  return "null";
}

// Carries its own article, for use inside a sentence; KindName gives the bare word.
std::string AKindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::kObject:
      return "an object";
    case JsonKind::kArray:
      return "an array";
    case JsonKind::kText:
      return "a text";
    case JsonKind::kNumber:
      return "a number";
    case JsonKind::kBoolean:
      return "true or false";
    case JsonKind::kNull:
      break;
  }
  return "null";
}

// Judges by the first character alone, so the value must start without white space. It validates
// nothing: whatever matches no other case counts as a number, and an empty value as null.
JsonKind KindOf(std::string_view value) {
  switch (value.empty() ? 'n' : value[0]) {
    case '{':
      return JsonKind::kObject;
    case '[':
      return JsonKind::kArray;
    case '"':
      return JsonKind::kText;
    case 't':
    case 'f':
      return JsonKind::kBoolean;
    case 'n':
      return JsonKind::kNull;
    default:
      return JsonKind::kNumber;
  }
}

JsonLookup::JsonLookup(EncodedText text) : text_(text) {
  WithUnits(text, [&](const auto& units) {
    std::size_t begin = 0;
    std::size_t end = units.size();
    while (begin < end && IsJsonSpace(units[begin])) ++begin;
    while (end > begin && IsJsonSpace(units[end - 1])) --end;
    // The trimming counts code units, the span bytes: two leading spaces in UTF-16 make it begin
    // at 4. A text of white space alone leaves an empty span, which KindAt calls null.
    whole_ = {begin * units.kUnitBytes, end * units.kUnitBytes};
  });
}

// The index must come from this same text, since its lists are looked up by byte offset.
JsonLookup::JsonLookup(EncodedText text, JsonIndex&& index) : JsonLookup(text) {
  for (auto& [begin, members] : index.objects) members_.emplace(begin, std::move(members));
  for (auto& [begin, elements] : index.arrays) elements_.emplace(begin, std::move(elements));
}

// Never scans: null means either not listed yet or known to have no members list. MembersAt
// settles which.
const std::vector<JsonMember>* JsonLookup::ListedMembers(JsonSpan span) const {
  const auto listed = members_.find(span.begin);
  return listed != members_.end() && listed->second ? &*listed->second : nullptr;
}

const std::vector<JsonSpan>* JsonLookup::ListedElements(JsonSpan span) const {
  const auto listed = elements_.find(span.begin);
  return listed != elements_.end() && listed->second ? &*listed->second : nullptr;
}

// `prefix` and `found.indexes` grow together, one entry a step, so a failure can describe the
// container reached so far. An empty path returns the whole value.
FoundValue JsonLookup::Find(const JsonPath& path) {
  FoundValue found{whole_, {}};
  JsonPath prefix;
  for (const JsonPathStep& step : path) {
    found.span = StepInto(found.span, step, prefix, found.indexes);
    prefix.push_back(step);
  }
  return found;
}

// Gives up the reason for the failure; exceptions other than Failure still pass through.
std::optional<FoundValue> JsonLookup::TryFind(const JsonPath& path) {
  try {
    return Find(path);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

std::string_view JsonLookup::Bytes(JsonSpan span) const {
  return text_.bytes.substr(span.begin, span.end - span.begin);
}

// The first byte is key enough, as no two containers start at the same one. The pointer leads into
// this lookup's own lists.
const std::vector<JsonMember>* JsonLookup::MembersAt(JsonSpan span) {
  auto listed = members_.find(span.begin);
  if (listed == members_.end()) {
    std::optional<std::vector<JsonMember>> members =
        KindAt(text_, span) == JsonKind::kObject
            ? ObjectMembers(EncodedText{Bytes(span), text_.encoding})
            : std::nullopt;
    // The scan saw only this object's bytes and counted from 0. A value at 5 in an object that
    // begins at 100 is moved to 105.
    if (members) {
      for (JsonMember& member : *members) {
        member.nameBegin += span.begin;
        member.valueBegin += span.begin;
        member.valueEnd += span.begin;
      }
    }
    // A missing list is stored too, so a value that is no object is not scanned again.
    listed = members_.emplace(span.begin, std::move(members)).first;
  }
  return listed->second ? &*listed->second : nullptr;
}

const std::vector<JsonSpan>* JsonLookup::ElementsAt(JsonSpan span) {
  auto listed = elements_.find(span.begin);
  if (listed == elements_.end()) {
    std::optional<std::vector<JsonSpan>> elements =
        KindAt(text_, span) == JsonKind::kArray
            ? ArrayElements(EncodedText{Bytes(span), text_.encoding})
            : std::nullopt;
    if (elements) {
      for (JsonSpan& element : *elements) {
        element.begin += span.begin;
        element.end += span.begin;
      }
    }
    listed = elements_.emplace(span.begin, std::move(elements)).first;
  }
  return listed->second ? &*listed->second : nullptr;
}

// Null stands both for a path that leads nowhere and for a value without a members list.
const std::vector<JsonMember>* JsonLookup::ObjectAt(const JsonPath& path) {
  const std::optional<FoundValue> found = TryFind(path);
  return found ? MembersAt(found->span) : nullptr;
}

const std::vector<JsonSpan>* JsonLookup::ElementsAt(const JsonPath& path) {
  const std::optional<FoundValue> found = TryFind(path);
  return found ? ElementsAt(found->span) : nullptr;
}

// The container decides what a step means: "0" is a name in an object and an index in an array.
// `indexes` records the choice, which PathText needs to write the path.
JsonSpan JsonLookup::StepInto(JsonSpan span, const JsonPathStep& step, const JsonPath& prefix,
                              std::vector<bool>& indexes) {
  const JsonKind kind = KindAt(text_, span);
  const std::string where = Described(prefix, indexes);
  if (kind == JsonKind::kObject && !step.indexOnly) {
    const std::vector<JsonMember>* members = MembersAt(span);
    if (members == nullptr) throw Failure("The save is no valid JSON in " + where);
    // Where a name is repeated the last member counts, as with JSON.parse.
    const JsonMember* member = LastMemberNamed(*members, step.name);
    if (member == nullptr)
      throw Failure(where + " has no member \"" + EscapeJsonString(step.name) + "\"");
    indexes.push_back(false);
    return member->Value();
  }
  if (kind == JsonKind::kArray) {
    const std::optional<std::size_t> index = IndexOf(step.name);
    if (!index)
      throw Failure(where + " is an array: \"" + EscapeJsonString(step.name) +
                    "\" is no index into it");
    const std::vector<JsonSpan>* elements = ElementsAt(span);
    if (elements == nullptr) throw Failure("The save is no valid JSON in " + where);
    if (*index >= elements->size())
      throw Failure(where + " has no element " + step.name + ": it holds " +
                    std::to_string(elements->size()));
    indexes.push_back(true);
    return (*elements)[*index];
  }
  // An object gets this far only with a step marked as index only.
  if (kind == JsonKind::kObject)
    throw Failure(where + " is an object: [" + step.name + "] is no member of it");
  const std::string_view article =
      kind == JsonKind::kNull || kind == JsonKind::kBoolean ? "" : "a ";
  throw Failure(where + " is " + std::string(article) + std::string(KindName(kind)) +
                ": it holds no \"" + EscapeJsonString(step.name) + "\"");
}

JsonKind KindAt(EncodedText text, JsonSpan span) {
  if (span.begin >= span.end) return JsonKind::kNull;
  // A UTF-16LE unit above 0xFF is no character of JSON's own.
  const bool ascii = text.encoding == TextEncoding::kUtf8 || text.bytes[span.begin + 1] == '\0';
  // The low byte alone could mislead: U+017B is stored as 7B 01, and 7B is '{'.
  return ascii ? KindOf(text.bytes.substr(span.begin, 1)) : JsonKind::kNumber;
}

namespace {

// The value of member `name` (the last of that name) of the object `object` holds, a string's
// quotation marks included; none where there is no such member or `object` is no object.
std::optional<std::string_view> MemberValue(std::string_view object, std::string_view name) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(object);
  if (!members) return std::nullopt;
  const JsonMember* member = LastMemberNamed(*members, name);
  if (member == nullptr) return std::nullopt;
  const JsonSpan whole = member->Value();
  // A view into `object`, valid only as long as its characters are.
  return object.substr(whole.begin, whole.end - whole.begin);
}

}  // namespace

// A text that is no array gives an empty list instead of a failure. The elements are views into
// `array`.
std::vector<std::string_view> ElementTexts(std::string_view array) {
  std::vector<std::string_view> elements;
  if (const std::optional<std::vector<JsonSpan>> spans = ArrayElements(array)) {
    for (const JsonSpan& span : *spans)
      elements.push_back(array.substr(span.begin, span.end - span.begin));
  }
  return elements;
}

std::optional<std::string> TextValue(std::string_view json) {
  // The size test turns away a lone quotation mark, for which the length below would wrap around.
  if (json.size() < 2 || KindOf(json) != JsonKind::kText) return std::nullopt;
  return DecodeJsonString(json.substr(1, json.size() - 2));
}

// A text element is its own id; an object's is its "id" member, if that is a text. Both "a7" and
// {"id":"a7"} give a7, while {"id":7} gives none.
std::optional<std::string> IdOf(std::string_view element) {
  if (KindOf(element) == JsonKind::kText) return TextValue(element);
  const std::optional<std::string_view> id = MemberValue(element, "id");
  return id ? TextValue(*id) : std::nullopt;
}

}  // namespace quillmarch
