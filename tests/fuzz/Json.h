#pragma once

// A small JSON reader for the fuzz targets: objects keep their members in order, numbers
// keep their text, strings are decoded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmarch::fuzz {

struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  std::string text;               // a number's text, a string's decoded bytes, "true"/"false"
  std::vector<std::string> keys;  // an object's member names, in order
  std::vector<Json> items;        // an array's items, or an object's member values
};

bool operator==(const Json& a, const Json& b);

// A little-endian number from the input's first `bytes` bytes, taking them off it: how a
// target reads its choices from the fuzzer's input.
std::uint64_t Take(std::string_view& input, std::size_t bytes);

// None unless the whole text is one JSON value (surrounding white space allowed).
std::optional<Json> ParseJson(std::string_view text);

}  // namespace quillmarch::fuzz
