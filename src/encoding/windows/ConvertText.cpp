#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Failure.h"
#include "encoding/ConvertText.h"
#include "encoding/Utf8.h"

// The converter on Windows, for the three encodings the program uses: UTF-16LE, UTF-8 and
// Windows-1251. Same behaviour and messages as the iconv one elsewhere: input the source
// rejects and characters the target lacks are dropped; a text that ends inside a character
// fails. UTF-8 and UTF-16 are decoded here, since the system's converter would put U+FFFD
// where the program must drop; Windows-1251 maps through the system's own table.
namespace quillmarch {
namespace {

constexpr char32_t kNoCharacter = 0xFFFFFFFF;

enum class Encoding { kUtf16Le, kUtf8, kWindows1251 };

Encoding EncodingNamed(const char* name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (upper == "UTF-16LE") return Encoding::kUtf16Le;
  if (upper == "UTF-8") return Encoding::kUtf8;
  if (upper == "WINDOWS-1251" || upper == "CP1251") return Encoding::kWindows1251;
  throw Failure("internal error");
}

// Windows-1251's bytes as characters, filled once from the system; kNoCharacter where a
// byte has none (0x98). Windows-1251 maps no byte to a C1 control (U+0080 to U+009F): a
// system that answers one for 0x98 (Wine does) gives no character either.
const std::array<char32_t, 256>& Cp1251Table() {
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> filled{};
    for (int byte = 0; byte < 256; ++byte) {
      const char in = static_cast<char>(byte);
      wchar_t out = 0;
      const bool mapped = MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) == 1;
      const bool control = out >= 0x80 && out <= 0x9F;
      filled[static_cast<std::size_t>(byte)] =
          mapped && !control ? static_cast<char32_t>(out) : kNoCharacter;
    }
    return filled;
  }();
  return table;
}

[[noreturn]] void Incomplete() { throw Failure("incomplete character or shift sequence"); }

std::u32string DecodeUtf16Le(std::string_view bytes) {
  if (bytes.size() % 2 != 0) Incomplete();
  std::u32string text;
  text.reserve(bytes.size() / 2);
  const auto unitAt = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
  };
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t unit = unitAt(i);
    if (IsHighSurrogate(unit)) {
      if (i + 1 == units) Incomplete();
      const std::uint32_t low = unitAt(i + 1);
      if (!IsLowSurrogate(low)) continue;  // unpaired: dropped
      text += static_cast<char32_t>(CodePointOfPair(unit, low));
      ++i;
    } else if (!IsLowSurrogate(unit)) {
      text += static_cast<char32_t>(unit);
    }
  }
  return text;
}

std::u32string DecodeUtf8(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Sequence sequence = DecodeUtf8At(bytes, i);
    switch (sequence.kind) {
      case Utf8Sequence::Kind::kCharacter:
        text += static_cast<char32_t>(sequence.codePoint);
        break;
      case Utf8Sequence::Kind::kInvalid:
        break;  // dropped a byte at a time
      case Utf8Sequence::Kind::kCut:
        Incomplete();
    }
    i += sequence.length;
  }
  return text;
}

std::u32string DecodeCp1251(std::string_view bytes) {
  const std::array<char32_t, 256>& table = Cp1251Table();
  std::u32string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const char32_t c = table[static_cast<unsigned char>(byte)];
    if (c != kNoCharacter) text += c;
  }
  return text;
}

void AppendUtf16Le(std::string& out, char32_t c) {
  const auto unit = [&](std::uint32_t u) {
    out += static_cast<char>(u & 0xFFU);
    out += static_cast<char>(u >> 8);
  };
  if (c < 0x10000) {
    unit(c);
  } else {
    unit(0xD800 + ((c - 0x10000) >> 10));
    unit(0xDC00 + ((c - 0x10000) & 0x3FFU));
  }
}

void AppendCp1251(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  const std::array<char32_t, 256>& table = Cp1251Table();
  for (std::size_t byte = 0x80; byte < table.size(); ++byte) {
    if (table[byte] == c) {
      out += static_cast<char>(byte);
      return;
    }
  }  // a character Windows-1251 lacks is dropped
}

}  // namespace

std::string ConvertText(std::string_view text, const char* fromEncoding, const char* toEncoding) {
  const Encoding from = EncodingNamed(fromEncoding);
  const Encoding to = EncodingNamed(toEncoding);
  std::u32string characters;
  switch (from) {
    case Encoding::kUtf16Le:
      characters = DecodeUtf16Le(text);
      break;
    case Encoding::kUtf8:
      characters = DecodeUtf8(text);
      break;
    case Encoding::kWindows1251:
      characters = DecodeCp1251(text);
      break;
  }
  std::string out;
  out.reserve(to == Encoding::kUtf16Le ? characters.size() * 2 : characters.size());
  for (const char32_t c : characters) {
    switch (to) {
      case Encoding::kUtf16Le:
        AppendUtf16Le(out, c);
        break;
      case Encoding::kUtf8:
        AppendUtf8(out, c);
        break;
      case Encoding::kWindows1251:
        AppendCp1251(out, c);
        break;
    }
  }
  return out;
}

}  // namespace quillmarch
