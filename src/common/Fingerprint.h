#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmarch {

// A 64-bit fingerprint of bytes, fed a piece at a time: what a change's journal keeps of the
// bytes it writes, to know afterwards whether a file still holds them, and what a backup's
// manifest keeps of each copy, to know it undamaged. It tells the editor's own bytes from the
// game's later save and a sound copy from a damaged one, not a forgery from the real thing,
// and runs at memory speed, so that a big save's change costs next to nothing more for it.
class Fingerprint {
 public:
  void Add(std::string_view bytes);
  // 16 lower-case hex digits; the object is spent.
  std::string Hex();

  static std::string Of(std::string_view bytes) {
    Fingerprint fingerprint;
    fingerprint.Add(bytes);
    return fingerprint.Hex();
  }

 private:
  // Four lanes, one word each in turn, so that the processor works on them side by side.
  void Block(const unsigned char* block);

  std::uint64_t lanes_[4] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL,
                             0x27D4EB2F165667C5ULL};
  std::uint64_t length_ = 0;
  unsigned char pending_[32] = {};
  std::size_t pendingSize_ = 0;
};

}  // namespace quillmarch
