#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Failure.h"
#include "save/Json.h"

namespace quillmarch {

// One step of a path into a JSON value: a member's name, or an array's index. A step written
// as a name ("/company/staff/1" in a JSON Pointer) is an index where it meets an array, as
// JSON Pointer reads it; one written as an index ("staff[1]") meets only an array.
struct JsonPathStep {
  std::string name;
  bool indexOnly = false;
};
using JsonPath = std::vector<JsonPathStep>;

// A path as the player writes it: a JSON Pointer ("/company/staff/1/dF", "~1" for a "/" in a
// name and "~0" for a "~"; "" the whole value), or the dotted form ("company.staff[1].dF",
// with any name quoted as JSON in brackets: company.flags["a=b"]).
// Throws a Failure naming what is wrong with a path that is neither.
JsonPath ParseJsonPath(std::string_view text);

// A path as it is shown: the dotted form where every name is a plain identifier, else the
// JSON Pointer, but for a name holding '=', which the dotted form quotes
// (company.flags["a=b"]); "(the whole save)" for the empty path. Each step met an array where
// `indexes` says so (one flag a step).
std::string PathText(const JsonPath& path, const std::vector<bool>& indexes);

// `set`'s PATH=VALUE at its '=': the first one outside a quoted name; none without one.
std::optional<std::pair<std::string, std::string>> SplitAssignment(std::string_view assignment);

// Deeper than any save the game writes: walking a text further is refused (TooDeep), so that
// a hostile file never reaches the stack's end.
inline constexpr std::size_t kDeepestJson = 256;
Failure TooDeep(const std::string& where);

enum class JsonKind { kObject, kArray, kText, kNumber, kBoolean, kNull };
// "object", "array", "text", "number", "true/false", "null".
std::string_view KindName(JsonKind kind);
// The kind in a sentence: "an object", "a text", "true or false", "null".
std::string AKindName(JsonKind kind);
// The kind of the JSON value that starts at `value`'s first character.
JsonKind KindOf(std::string_view value);
// The kind of the value at `span` of a text in either encoding.
JsonKind KindAt(EncodedText text, JsonSpan span);

// A value found by its path: where its JSON text lies (a string's quotation marks included)
// and, a flag a step, which steps met an array.
struct FoundValue {
  JsonSpan span;
  std::vector<bool> indexes;
};

// Values found by their paths in one text (as JSON.parse takes an object with a name twice,
// the last member of a name counts; a step that is not there is refused naming it: "company.staff
// has no element 9: it holds 3"), where each object's
// members and each array's elements are listed once however many paths pass through them:
// the six values of a save cost one pass over it, not one each.
class JsonLookup {
 public:
  explicit JsonLookup(EncodedText text);
  // Starting from the containers a walk over the text listed already (CheckJsonGrammar).
  JsonLookup(EncodedText text, JsonIndex&& index);

  FoundValue Find(const JsonPath& path);
  // None where the path is not there or the text on the way is no JSON.
  std::optional<FoundValue> TryFind(const JsonPath& path);
  // The members of the object at `path`, or the elements of the array there, their spans in
  // the whole text; null where the path is not there or holds no such value.
  const std::vector<JsonMember>* ObjectAt(const JsonPath& path);
  const std::vector<JsonSpan>* ElementsAt(const JsonPath& path);

  // The members of the object, or the elements of the array, at `span` where they are listed
  // already (by the walk that made the index, or an earlier lookup), their spans in the whole
  // text; null where they are not: a caller walking every container lists its own.
  const std::vector<JsonMember>* ListedMembers(JsonSpan span) const;
  const std::vector<JsonSpan>* ListedElements(JsonSpan span) const;
  // The same, listed now where they are not yet; null where the value at `span` is no object,
  // or no array.
  const std::vector<JsonMember>* MembersAt(JsonSpan span);
  const std::vector<JsonSpan>* ElementsAt(JsonSpan span);

  EncodedText Text() const { return text_; }
  std::string_view Bytes(JsonSpan span) const;
  // A span's text as UTF-8 (converted from UTF-16LE), and UTF-8 text in the text's encoding.
  std::string Utf8(JsonSpan span) const { return Utf8Of({Bytes(span), text_.encoding}); }
  std::string Encode(std::string_view utf8) const { return Encoded(utf8, text_.encoding); }

 private:
  JsonSpan StepInto(JsonSpan span, const JsonPathStep& step, const JsonPath& prefix,
                    std::vector<bool>& indexes);

  EncodedText text_;
  JsonSpan whole_{};  // the text without the white space around it
  // Each object's members and each array's elements (none: no valid one), by its first byte.
  std::map<std::size_t, std::optional<std::vector<JsonMember>>> members_;
  std::map<std::size_t, std::optional<std::vector<JsonSpan>>> elements_;
};

// Reading one JSON value's text (UTF-8) as the rules over a save's lists do.

// The elements of the array `array` holds; none where it is no array.
std::vector<std::string_view> ElementTexts(std::string_view array);
// A JSON string's text, decoded; none for any other value.
std::optional<std::string> TextValue(std::string_view json);
// The id of an element of the game's lists: the element itself where it is a text
// (researchCompleted), else its member id ({"id":"PC"}); none where it has none.
std::optional<std::string> IdOf(std::string_view element);

}  // namespace quillmarch
