#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "save/JsonPath.h"

namespace quillmarch {

// One value of a save as `tree` and `search` show it.
struct JsonNode {
  JsonPath path;
  std::vector<bool> indexes;  // which steps of the path met an array
  std::size_t depth = 0;      // below the value the listing started at
  JsonSpan span{};            // where its JSON text lies, a string's quotation marks included
  JsonKind kind = JsonKind::kNull;
  std::string json;   // a number's, true/false's or null's text, a text's JSON; "" for containers
  std::string shown;  // a text decoded and cut short, else `json`
  // An object's members as JSON.parse counts them (a name given twice is one member), or an
  // array's elements.
  std::size_t size = 0;
  std::vector<std::string> labels;  // an array's elements': each one's name, title or id, or ""
  // A member that a later member of the same name shadows, or a value inside one: JSON.parse
  // keeps only the last, so the game never reads it. It is listed, as such, and never edited.
  bool shadowed = false;
};

// How a listing marks a shadowed node.
inline constexpr std::string_view kShadowedNote = "ignored: a later member of this name counts";

// The value at `under` and, `depth` levels down, every member and element below it, in the
// text's order. Throws as JsonLookup::Find does.
std::vector<JsonNode> JsonTreeOf(std::string_view text, const JsonPath& under, std::size_t depth);
// The same in a text of either encoding.
std::vector<JsonNode> JsonTreeOf(EncodedText text, const JsonPath& under, std::size_t depth);
// The same through a lookup, starting from the containers it has listed.
std::vector<JsonNode> JsonTreeOf(JsonLookup& lookup, const JsonPath& under, std::size_t depth);

// The node, and, `depth` levels down, every member and element below it, found by its span (a
// shadowed member's children too, which no path reaches): the node as given, its kind, size
// and labels listed again.
std::vector<JsonNode> JsonTreeBelow(JsonLookup& lookup, const JsonNode& node, std::size_t depth);

// Whether a node's member name (an element's index is none), or its value (a text decoded, a
// number, true/false or null as written), holds `needle`, ignoring the case of letters (Latin,
// Greek and Cyrillic: CaseFolded).
bool NodeHolds(const JsonNode& node, std::string_view needle);

// `text` (UTF-8) with every capital letter of the Latin, Greek and Cyrillic scripts as its
// small letter, and ASCII as it is otherwise: how search compares texts in any case.
std::string CaseFolded(std::string_view text);

// Every value that NodeHolds finds `needle` at, in the text's order; a shadowed one too,
// marked as such.
std::vector<JsonNode> SearchJson(std::string_view text, std::string_view needle);
std::vector<JsonNode> SearchJson(EncodedText text, std::string_view needle);

}  // namespace quillmarch
