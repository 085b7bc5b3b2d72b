#include "encoding/Utf8.h"

#include "encoding/ConvertText.h"

#include <cstdint>
#include <cstring>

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
    // A save is almost all ASCII: eight bytes at a time while none has its high bit set.
    while (at + 8 <= text.size()) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, text.data() + at, 8);
      if ((eight & 0x8080808080808080ULL) != 0) break;
      at += 8;
    }
    if (at == text.size()) break;
    const Utf8Sequence sequence = DecodeUtf8At(text, at);
    if (sequence.kind != Utf8Sequence::Kind::kCharacter) return false;
    at += sequence.length;
  }
  return true;
}

namespace {

std::uint32_t UnitAt(std::string_view utf16le, std::size_t at) {
  return static_cast<unsigned char>(utf16le[at]) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(utf16le[at + 1])) << 8);
}

bool IsSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

void AppendUtf8OfUtf16Le(std::string_view utf16le, std::string& utf8) {
  const std::size_t units = utf16le.size() / 2;
  std::size_t at = 0;
  while (at < units) {
    // Four ASCII units at a time: every second byte 0, every first below 0x80.
    while (at + 4 <= units) {
      std::uint64_t four = 0;
      std::memcpy(&four, utf16le.data() + 2 * at, 8);
      if ((four & 0xFF80FF80FF80FF80ULL) != 0) break;
      const char ascii[4] = {static_cast<char>(four), static_cast<char>(four >> 16),
                             static_cast<char>(four >> 32), static_cast<char>(four >> 48)};
      utf8.append(ascii, 4);
      at += 4;
    }
    if (at == units) break;
    const std::uint32_t unit = UnitAt(utf16le, 2 * at);
    if (!IsSurrogate(unit)) {
      AppendUtf8(utf8, unit);
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    while (end < units && IsSurrogate(UnitAt(utf16le, 2 * end))) ++end;
    // A high half is judged by the unit after it (a lone one is dropped, not "incomplete").
    if (end < units && IsHighSurrogate(UnitAt(utf16le, 2 * (end - 1)))) ++end;
    utf8 += ConvertText(utf16le.substr(2 * at, 2 * (end - at)), "UTF-16LE", "UTF-8");
    at = end;
  }
  // A last odd byte is no unit: ConvertText names it.
  if (utf16le.size() % 2 != 0) utf8 += ConvertText(utf16le.substr(2 * units), "UTF-16LE", "UTF-8");
}

std::string Utf16LeOfUtf8(std::string_view utf8) {
  // Two bytes a byte at most (a sequence of 2, 3 or 4 bytes gives 2, 2 or 4): made once, at the
  // size ASCII text needs, and cut to what was written.
  std::string utf16(2 * utf8.size(), '\0');
  std::size_t out = 0;
  std::size_t at = 0;
  while (at < utf8.size()) {
    while (at + 8 <= utf8.size()) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, utf8.data() + at, 8);
      if ((eight & 0x8080808080808080ULL) != 0) break;
      // The high bytes are already 0.
      for (std::size_t i = 0; i < 8; ++i) utf16[out + 2 * i] = utf8[at + i];
      out += 16;
      at += 8;
    }
    if (at == utf8.size()) break;
    if (static_cast<unsigned char>(utf8[at]) < 0x80) {
      utf16[out] = utf8[at++];
      out += 2;
      continue;
    }
    std::size_t end = at + 1;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
    if (end < utf8.size()) ++end;
    const std::string converted = ConvertText(utf8.substr(at, end - at), "UTF-8", "UTF-16LE");
    utf16.replace(out, converted.size(), converted);
    out += converted.size();
    at = end;
  }
  utf16.resize(out);
  return utf16;
}

}  // namespace quillmarch
