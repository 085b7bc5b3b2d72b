#include "encoding/Utf8.h"

namespace quillmarch {
namespace {

// The length of the sequence a lead byte starts, and its first bits; 0 for no lead byte.
// 0xC0, 0xC1 and 0xF5 up can only start overlong forms or code points above U+10FFFF.
std::size_t SequenceLength(unsigned char lead, std::uint32_t& bits) {
  if (lead < 0x80) {
    bits = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    bits = lead & 0x1FU;
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    bits = lead & 0x0FU;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    bits = lead & 0x07U;
    return 4;
  }
  return 0;
}

}  // namespace

Utf8Sequence DecodeUtf8At(std::string_view text, std::size_t at) {
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  std::uint32_t codePoint = 0;
  const std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]), codePoint);
  if (length == 0) return {Utf8Sequence::Kind::kInvalid, 0, 1};
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k == text.size()) return {Utf8Sequence::Kind::kCut, 0, k};
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0U) != 0x80U) return {Utf8Sequence::Kind::kInvalid, 0, 1};
    codePoint = (codePoint << 6) | (next & 0x3FU);
  }
  if (codePoint < kSmallest[length] || IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint) ||
      codePoint > 0x10FFFF)
    return {Utf8Sequence::Kind::kInvalid, 0, 1};
  return {Utf8Sequence::Kind::kCharacter, codePoint, length};
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Sequence sequence = DecodeUtf8At(text, at);
    if (sequence.kind != Utf8Sequence::Kind::kCharacter) return false;
    at += sequence.length;
  }
  return true;
}

}  // namespace quillmarch
