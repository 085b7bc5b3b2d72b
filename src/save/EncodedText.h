#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "encoding/Utf8.h"

namespace quillmarch {

enum class TextEncoding { kUtf8, kUtf16Le };

// A save's JSON text as it lies: its bytes and their encoding. UTF-16LE text is scanned and
// edited code unit by code unit where it lies, so that a big save is neither converted nor
// copied more than once; only the values shown or written are converted.
struct EncodedText {
  std::string_view bytes;
  TextEncoding encoding = TextEncoding::kUtf8;
};

struct Utf8Units {
  static constexpr std::size_t kUnitBytes = 1;
  static char32_t At(const unsigned char* unit) { return unit[0]; }
};

struct Utf16LeUnits {
  static constexpr std::size_t kUnitBytes = 2;
  static char32_t At(const unsigned char* unit) {
    return static_cast<char32_t>(unit[0] | (unit[1] << 8));
  }
};

// A text as code units of one encoding. Positions count code units; JSON's own characters
// are ASCII, so the same scanner reads both encodings.
template <typename Encoding>
class CodeUnits {
 public:
  static constexpr std::size_t kUnitBytes = Encoding::kUnitBytes;
  static constexpr bool kUtf8 = std::is_same_v<Encoding, Utf8Units>;

  explicit CodeUnits(std::string_view bytes)
      : bytes_(bytes), data_(reinterpret_cast<const unsigned char*>(bytes.data())) {}

  std::size_t size() const { return bytes_.size() / kUnitBytes; }
  const unsigned char* data() const { return data_; }
  char32_t operator[](std::size_t i) const { return Encoding::At(data_ + i * kUnitBytes); }

  std::string_view Bytes(std::size_t begin, std::size_t end) const {
    return bytes_.substr(begin * kUnitBytes, (end - begin) * kUnitBytes);
  }
  std::string ToUtf8(std::size_t begin, std::size_t end) const {
    if constexpr (kUtf8) {
      return std::string(Bytes(begin, end));
    } else {
      std::string utf8;
      AppendUtf8OfUtf16Le(Bytes(begin, end), utf8);
      return utf8;
    }
  }

 private:
  std::string_view bytes_;
  const unsigned char* data_;
};

// Runs `work` on the text's units in their own encoding.
template <typename Work>
auto WithUnits(EncodedText text, Work&& work) {
  if (text.encoding == TextEncoding::kUtf16Le) return work(CodeUnits<Utf16LeUnits>(text.bytes));
  return work(CodeUnits<Utf8Units>(text.bytes));
}

// The value's UTF-8 text: a view of UTF-8 text, a conversion of UTF-16LE.
inline std::string Utf8Of(EncodedText text) {
  return WithUnits(text, [](const auto& units) { return units.ToUtf8(0, units.size()); });
}
// UTF-8 text in `encoding`: the one way a value is put into a save's encoding.
inline std::string Encoded(std::string_view utf8, TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8 ? std::string(utf8) : Utf16LeOfUtf8(utf8);
}

}  // namespace quillmarch
