#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmarch {

// The rules of UTF-8 and UTF-16 the program keeps, in one place: the save's JSON, the
// checks of typed text and the Windows converter all decode through them.

// UTF-16 surrogates: halves of a character above U+FFFF, no characters of their own.
constexpr bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// The character a high and a low surrogate stand for together.
constexpr std::uint32_t CodePointOfPair(std::uint32_t high, std::uint32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// One UTF-8 sequence read from a text.
struct Utf8Sequence {
  enum class Kind {
    kCharacter,  // a character: `codePoint`, `length` bytes
    kInvalid,    // no character starts here (a stray byte, an overlong form, a surrogate, a
                 // code point above U+10FFFF, a lead byte without its continuation bytes)
    kCut,        // the text ends inside a sequence that was well-formed so far
  };
  Kind kind;
  std::uint32_t codePoint;
  std::size_t length;
};

// The sequence that starts at byte `at` of `text` (`at` < text.size()).
Utf8Sequence DecodeUtf8At(std::string_view text, std::size_t at);

// Whether `text` is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

// Appends UTF-16LE text of whole units to a UTF-8 text, as ConvertText converts it. The
// characters of the Basic Multilingual Plane (a save's text almost entirely) are converted
// here, several at a time; a stretch holding surrogates is handed to ConvertText, so that pairs
// and lone halves are taken exactly as it takes them. A pair must not be split between calls.
void AppendUtf8OfUtf16Le(std::string_view utf16le, std::string& utf8);

// UTF-8 text as UTF-16LE, as ConvertText converts it: ASCII here, eight bytes at a time, every
// other stretch by ConvertText (with the ASCII byte after it, so that a cut sequence is judged
// as in the whole text).
std::string Utf16LeOfUtf8(std::string_view utf8);

// Appends a code point to a UTF-8 text.
inline void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace quillmarch
