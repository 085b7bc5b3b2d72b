#include "GrammarReference.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "encoding/Utf8.h"
#include "save/JsonGrammar.h"

namespace quillmarch::grammar_reference {

bool ReferenceTakes(std::string_view text) {
  // The reader takes a NUL as the input's end; JSON.parse refuses one anywhere.
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos) return false;
  // The reader refuses a number beyond a double's range, which JSON.parse reads as an
  // infinity: every run of three digits or more is read as its first digit and a 1, which the
  // grammar takes or refuses alike (a leading zero stays one) and no double overflows.
  std::string mended;
  mended.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\\') {
      // An escape stays whole: the hexadecimal digits of \u are no number.
      const std::size_t length = at + 1 < text.size() && text[at + 1] == 'u' ? 6 : 2;
      mended += text.substr(at, length);
      at += std::min(length, text.size() - at);
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end - at >= 3) {
      mended += text[at];
      mended += '1';
      at = end;
    } else {
      mended += text[at++];
    }
  }
  return nlohmann::json::accept(mended);
}

std::string Disagreement(std::string_view text) {
  const bool expected = ReferenceTakes(text);
  const JsonGrammarVerdict utf8 = CheckJsonGrammar({text, TextEncoding::kUtf8});
  if (utf8.fault.has_value() == expected) {
    return std::string("UTF-8: the reference ") + (expected ? "takes it" : "refuses it") +
           ", the grammar " + (utf8.fault ? "refuses it: " + utf8.fault->what : "takes it");
  }
  if (!IsValidUtf8(text)) return {};
  const std::string utf16 = Utf16LeOfUtf8(text);
  const JsonGrammarVerdict wide = CheckJsonGrammar({utf16, TextEncoding::kUtf16Le});
  if (wide.fault.has_value() == expected) {
    return std::string("UTF-16: the reference ") + (expected ? "takes it" : "refuses it") +
           ", the grammar " + (wide.fault ? "refuses it: " + wide.fault->what : "takes it");
  }
  return {};
}

}  // namespace quillmarch::grammar_reference
