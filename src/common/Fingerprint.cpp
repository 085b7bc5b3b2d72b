#include "common/Fingerprint.h"

#include <cstdio>
#include <cstring>

namespace quillmarch {
namespace {

constexpr std::uint64_t kMultiplier = 0xFF51AFD7ED558CCDULL;

std::uint64_t Rotate(std::uint64_t value, int by) { return (value << by) | (value >> (64 - by)); }

// MurmurHash3's finaliser: every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t value) {
  value ^= value >> 33;
  value *= kMultiplier;
  value ^= value >> 33;
  value *= 0xC4CEB9FE1A85EC53ULL;
  value ^= value >> 33;
  return value;
}

// The word as the processor loads it: the same on every system the editor runs on (x86-64,
// little-endian), which is all a fingerprint kept beside the files it describes needs.
std::uint64_t LittleEndianWord(const unsigned char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

std::uint64_t Step(std::uint64_t lane, std::uint64_t word) {
  return Rotate(lane ^ (word * kMultiplier), 29) * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL;
}

}  // namespace

void Fingerprint::Block(const unsigned char* block) {
  for (std::size_t i = 0; i < 4; ++i) lanes_[i] = Step(lanes_[i], LittleEndianWord(block + 8 * i));
}

void Fingerprint::Add(std::string_view bytes) {
  length_ += bytes.size();
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  while (pendingSize_ > 0 && left > 0) {
    pending_[pendingSize_++] = *at++;
    --left;
    if (pendingSize_ == sizeof pending_) {
      Block(pending_);
      pendingSize_ = 0;
    }
  }
  for (; left >= sizeof pending_; at += sizeof pending_, left -= sizeof pending_) Block(at);
  std::memcpy(pending_ + pendingSize_, at, left);
  pendingSize_ += left;
}

std::string Fingerprint::Hex() {
  // The bytes left over, padded with zeros; the length tells them from real zeros.
  std::memset(pending_ + pendingSize_, 0, sizeof pending_ - pendingSize_);
  Block(pending_);
  std::uint64_t state = Mix(length_);
  for (const std::uint64_t lane : lanes_) state = Mix(state ^ lane) * kMultiplier;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Mix(state)));
  return text;
}

}  // namespace quillmarch
