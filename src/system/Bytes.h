#pragma once

#include <cstddef>
#include <string_view>

namespace quillmarch {

// Where `pattern` first occurs in `bytes` from `from` on; std::string_view::npos where it
// does not. Uses the C library's memmem where there is one: glibc's compares byte pairs,
// which keeps it fast on UTF-16 text, where every other byte of a pattern is 0.
std::size_t FindBytes(std::string_view bytes, std::string_view pattern, std::size_t from);

}  // namespace quillmarch
