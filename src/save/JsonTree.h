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
  JsonKind kind = JsonKind::kNull;
  std::string json;   // a number's, true/false's or null's text, a text's JSON; "" for containers
  std::string shown;  // a text decoded and cut short, else `json`
  std::size_t size = 0;             // an object's members or an array's elements
  std::vector<std::string> labels;  // an array's elements': each one's name, title or id, or ""
};

// The value at `under` and, `depth` levels down, every member and element below it, in the
// text's order. Throws as FindJsonValue does.
std::vector<JsonNode> JsonTreeOf(std::string_view text, const JsonPath& under, std::size_t depth);
// The same in a text of either encoding.
std::vector<JsonNode> JsonTreeOf(EncodedText text, const JsonPath& under, std::size_t depth);

// Whether a node's member name (an element's index is none), or its value (a text decoded, a
// number, true/false or null as written), holds `needle`, ignoring the case of ASCII letters.
bool NodeHolds(const JsonNode& node, std::string_view needle);

// Every value that NodeHolds finds `needle` at, in the text's order.
std::vector<JsonNode> SearchJson(std::string_view text, std::string_view needle);
std::vector<JsonNode> SearchJson(EncodedText text, std::string_view needle);

}  // namespace quillmarch
