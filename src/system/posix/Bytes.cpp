/*
 * Searches with memmem from the given offset on, and turns the address found back into an offset
 * from the start of the bytes.
 */
#include <string.h>

#include "system/Bytes.h"

namespace quillmarch {

std::size_t FindBytes(std::string_view bytes, std::string_view pattern, std::size_t from) {
  // Past the end, the length left would wrap round to a huge number.
  if (from > bytes.size()) return std::string_view::npos;
  const void* hit =
      memmem(bytes.data() + from, bytes.size() - from, pattern.data(), pattern.size());
  return hit == nullptr ? std::string_view::npos
                        : static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
}

}  // namespace quillmarch
