#pragma once

#include <string>
#include <string_view>

namespace quillmarch {

// Converts a whole text between two encodings named as iconv names them ("UTF-16LE",
// "UTF-8", "Windows-1251", ...). Both texts are byte strings: every byte counts, NULs
// included. Input that is invalid in the source and characters that the target lacks are
// dropped, not reported. Throws Failure with "internal error" (names iconv refuses),
// "incomplete character or shift sequence" (the text ends inside a character),
// "cannot convert" or "unknown error".
std::string ConvertText(std::string_view text, const char* fromEncoding, const char* toEncoding);

}  // namespace quillmarch
