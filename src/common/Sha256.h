#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmarch {

// SHA-256 (FIPS 180-4), fed a piece at a time, so that a big file is never held whole. A
// backup keeps the digest of each file it copies, to know a damaged copy before restoring it.
class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  // The digest as 64 lower-case hex digits; the object is spent.
  std::string HexDigest();

 private:
  void Block(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t totalBytes_ = 0;
};

}  // namespace quillmarch
