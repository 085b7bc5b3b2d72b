#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "save/EncodedText.h"

// The SSE2 intrinsics are every x86-64 processor's; elsewhere the same masks are built a unit
// at a time, with the same result.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmarch::json_scan {

// Which of 64 units are each of the characters a container's scan stops at: bit i for unit i.
struct BlockMasks {
  std::uint64_t quote = 0;
  std::uint64_t backslash = 0;
  std::uint64_t open = 0;   // '{' and '['
  std::uint64_t close = 0;  // '}' and ']'
};

inline constexpr std::size_t kBlockUnits = 64;

template <typename E>
BlockMasks MasksAt(const CodeUnits<E>& text, std::size_t at) {
  BlockMasks masks;
#if defined(__SSE2__)
  // '[' and '{' differ only in the bit 0x20, as do ']' and '}': one OR and one compare each.
  const unsigned char* data = text.data() + at * E::kUnitBytes;
  constexpr std::size_t kLoads = kBlockUnits * E::kUnitBytes / 16;
  const auto load = [data](std::size_t i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i * 16));
  };
  for (std::size_t i = 0; i < kLoads; i += E::kUnitBytes) {
    // Sixteen units as sixteen bytes. Packing UTF-16 saturates a unit above 0xFF to 0xFF or, read
    // as signed, to 0x00: neither is one of these characters.
    __m128i units = load(i);
    if constexpr (E::kUnitBytes == 2) units = _mm_packus_epi16(units, load(i + 1));
    const __m128i folded = _mm_or_si128(units, _mm_set1_epi8(0x20));
    const __m128i quote = _mm_cmpeq_epi8(units, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(units, _mm_set1_epi8('\\'));
    const __m128i open = _mm_cmpeq_epi8(folded, _mm_set1_epi8('{'));
    const __m128i close = _mm_cmpeq_epi8(folded, _mm_set1_epi8('}'));
    const unsigned shift = static_cast<unsigned>(i / E::kUnitBytes * 16);
    const auto bits = [shift](__m128i mask) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mask))) << shift;
    };
    masks.quote |= bits(quote);
    masks.backslash |= bits(backslash);
    masks.open |= bits(open);
    masks.close |= bits(close);
  }
#else
  for (std::size_t i = 0; i < kBlockUnits; ++i) {
    const char32_t unit = text[at + i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (unit == '"') masks.quote |= bit;
    if (unit == '\\') masks.backslash |= bit;
    if (unit == '{' || unit == '[') masks.open |= bit;
    if (unit == '}' || unit == ']') masks.close |= bit;
  }
#endif
  return masks;
}

// The number of bits set, without the call to libgcc that std::popcount makes on processors
// that may lack POPCNT.
constexpr int BitCount(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555U;
  bits = (bits & 0x3333333333333333U) + ((bits >> 2) & 0x3333333333333333U);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FU;
  return static_cast<int>((bits * 0x0101010101010101U) >> 56);
}

// Bit i set where an odd number of the mask's bits 0..i are set: with the quotation marks, the
// units from an opening one up to the unit before its closing one.
constexpr std::uint64_t PrefixXor(std::uint64_t bits) {
  for (unsigned shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

// Where a scan of a container stands between units.
struct ScanState {
  std::size_t at = 0;  // the next unit to read
  int depth = 0;       // containers open
  bool inString = false;
};

// Reads units one at a time from state.at up to `until` (or just past it, after an escape);
// the container's end when it is reached there.
template <typename E>
std::optional<std::size_t> StepUnits(const CodeUnits<E>& text, ScanState& state,
                                     std::size_t until) {
  while (state.at < until) {
    const char32_t unit = text[state.at++];
    if (state.inString) {
      if (unit == '\\')
        ++state.at;  // the character it escapes
      else if (unit == '"')
        state.inString = false;
    } else if (unit == '"') {
      state.inString = true;
    } else if (unit == '{' || unit == '[') {
      ++state.depth;
    } else if ((unit == '}' || unit == ']') && --state.depth == 0) {
      return state.at;
    }
  }
  return std::nullopt;
}

// Reads one block of 64 units without a backslash through its masks.
inline std::optional<std::size_t> StepBlock(const BlockMasks& masks, ScanState& state) {
  std::uint64_t inString = PrefixXor(masks.quote);
  if (state.inString) inString = ~inString;
  const std::uint64_t open = masks.open & ~inString;
  const std::uint64_t close = masks.close & ~inString;
  state.inString = (inString >> 63) != 0;
  const int closes = BitCount(close);
  if (closes < state.depth) {
    // The depth can't reach zero in this block.
    state.depth += BitCount(open) - closes;
  } else {
    for (std::uint64_t brackets = open | close; brackets != 0; brackets &= brackets - 1) {
      const int i = std::countr_zero(brackets);
      if ((close >> i & 1) == 0) {
        ++state.depth;
      } else if (--state.depth == 0) {
        return state.at + static_cast<std::size_t>(i) + 1;
      }
    }
  }
  state.at += kBlockUnits;
  return std::nullopt;
}

// The end of the object or array that opens at `at`, with all it holds, after its closing
// bracket; none when the text ends first. Inside a string a backslash escapes the unit after it,
// outside one it is passed over. The text is read 64 units at a time through masks of the
// units that matter, so that a save's short strings cost no branch each; a block that holds a
// backslash, or follows one that escapes across the block's edge, is read a unit at a time.
template <typename E>
std::optional<std::size_t> ContainerEnd(const CodeUnits<E>& text, std::size_t at) {
  ScanState state{at, 0, false};
  const std::size_t size = text.size();
  while (size - state.at >= kBlockUnits) {
    const BlockMasks masks = MasksAt(text, state.at);
    const std::optional<std::size_t> end = masks.backslash == 0
                                               ? StepBlock(masks, state)
                                               : StepUnits(text, state, state.at + kBlockUnits);
    if (end) return end;
    if (state.at > size) return std::nullopt;
  }
  return StepUnits(text, state, size);
}

}  // namespace quillmarch::json_scan
