/*
 * Leaves the search to std::string_view::find, which also gives npos for a start past the end.
 */
#include "system/Bytes.h"

namespace quillmarch {

std::size_t FindBytes(std::string_view bytes, std::string_view pattern, std::size_t from) {
  return bytes.find(pattern, from);
}

}  // namespace quillmarch
