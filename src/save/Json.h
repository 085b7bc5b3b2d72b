#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/EncodedText.h"
#include "save/SaveFields.h"

namespace quillmarch {

// A JSON string's contents (without its quotation marks) with every escape decoded; what is
// no escape stays as written.
std::string DecodeJsonString(std::string_view raw);
// A string's contents escaped as JSON.stringify escapes them.
std::string EscapeJsonString(std::string_view text);

// Where one value lies in a text, in bytes.
struct JsonSpan {
  std::size_t begin;
  std::size_t end;
};

// One member of a JSON object: its name (decoded) and where its whole value lies in the text,
// in bytes, a string's quotation marks included (the one convention of every span).
struct JsonMember {
  std::string name;
  std::size_t valueBegin;
  std::size_t valueEnd;
  bool isString;
  std::size_t nameBegin = 0;  // where the member starts: its name's opening quotation mark

  JsonSpan Value() const { return {valueBegin, valueEnd}; }
};

// The members of the JSON object that `text` (UTF-8) holds, in order; none when the text is
// no JSON object.
std::optional<std::vector<JsonMember>> ObjectMembers(std::string_view text);
// The same for a text in either encoding; positions count bytes, names are UTF-8.
std::optional<std::vector<JsonMember>> ObjectMembers(EncodedText text);
// Each object's members and each array's elements that a walk over a text listed, by the
// byte where the container opens (CheckJsonGrammar lists the top levels so).
struct JsonIndex {
  std::map<std::size_t, std::vector<JsonMember>> objects;
  std::map<std::size_t, std::vector<JsonSpan>> arrays;
};

// The elements of the JSON array that `text` (UTF-8) holds, in order; none when the text is
// no JSON array.
std::optional<std::vector<JsonSpan>> ArrayElements(std::string_view text);
std::optional<std::vector<JsonSpan>> ArrayElements(EncodedText text);

// The member of this name among an object's members: as with JSON.parse, the last of several
// members of one name counts. Null when there is none.
const JsonMember* LastMemberNamed(const std::vector<JsonMember>& members, std::string_view name);
// The text of that member's value when it is a JSON number; none for any other value.
std::optional<std::string_view> NumberMember(std::string_view text,
                                             const std::vector<JsonMember>& members,
                                             std::string_view name);

// Member `name` of the object `text` holds, when its value is a string (the last of several
// members of one name). None when there is no such member.
std::optional<JsonMember> StringMemberSpan(std::string_view text, std::string_view name);
// That member's string value, decoded.
std::optional<std::string> StringMember(std::string_view text, std::string_view name);
// The same, among an object's members already listed (`text` is the object's).
std::optional<std::string> StringMember(std::string_view text,
                                        const std::vector<JsonMember>& members,
                                        std::string_view name);

bool IsJsonNumber(std::string_view text);
// A JSON text without the white space between its tokens (spaces, tabs, line ends, CRLF), as
// JSON.stringify writes one: every string and number stays byte for byte, so JSON.parse reads
// the same value. `text` must be JSON text (IsJsonText).
std::string CompactJson(std::string_view text);
// Whether CompactJson would leave the text as it is (no white space outside strings); it makes
// no copy.
bool IsCompactJson(std::string_view text);
// Whether `text` is one JSON value, as JSON.parse would take it (white space around it
// allowed), in well-formed UTF-8: CheckJsonGrammar (JsonGrammar.h) decides.
bool IsJsonText(std::string_view text);
// The same check, and where it passes, whether the value is compact (IsCompactJson, white
// space around the whole value allowed): one pass for both.
std::optional<bool> CheckJsonText(std::string_view text);
// The same for a text in either encoding (a lone surrogate in UTF-16 text is taken, as
// JSON.parse takes it).
std::optional<bool> CheckJsonText(EncodedText text);
bool IsJsonText(EncodedText text);
// The value JSON.parse gives a JSON number: rounded to the nearest double, beyond the largest
// one an infinity, below the smallest one a zero.
double JsonNumberValue(std::string_view number);
// The text JavaScript gives a number, as JSON.stringify writes it into a save: the shortest
// digits that read back as `value`, with an exponent only from 1e21 up or below 1e-6
// ("100000", "0.000001", "1e-7", "1.5e+21"); "0" for both zeros. `value` must be finite.
std::string JsNumberText(double value);

// Throws Failure("Not a number for <label>: \"<text>\"") unless `text` is a JSON number.
void CheckJsonNumber(const SaveField& field, std::string_view text);

}  // namespace quillmarch
