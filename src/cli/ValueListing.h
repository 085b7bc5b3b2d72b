#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

#include "save/JsonPath.h"

namespace quillmarch {

// What `get`, `tree` and `search` print of a save's JSON text (UTF-8): as lines a player
// reads, or with `json` as one JSON value a script reads.

// The value at `path` as its JSON text, exactly as stored.
void PrintValue(JsonLookup& save, const JsonPath& path, bool json, std::ostream& out);
// The value at `path` and what lies below it, `depth` levels down, one line each.
void PrintTree(JsonLookup& save, const JsonPath& path, std::size_t depth, bool json,
               std::ostream& out);
// Every value whose member name or value holds `needle`, one line each.
void PrintSearch(EncodedText save, std::string_view needle, bool json, std::ostream& out);

}  // namespace quillmarch
