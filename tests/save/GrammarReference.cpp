#include "GrammarReference.h"

#include <nlohmann/json.hpp>

#include "encoding/Utf8.h"
#include "save/JsonGrammar.h"

namespace quillmarch::grammar_reference {

bool ReferenceTakes(std::string_view text) {
  // The reader takes a NUL as the input's end; JSON.parse refuses one anywhere.
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos) return false;
  // The reader refuses a number beyond a double's range, which JSON.parse reads as an
  // infinity: an exponent of three digits or more is read as 1, the same to the grammar.
  std::string mended;
  mended.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    mended += text[at];
    if (text[at] != 'e' && text[at] != 'E') continue;
    std::size_t digits = at + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
      mended += text[digits++];
    std::size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end - digits < 3) {
      at = digits - 1;
      continue;
    }
    mended += '1';
    at = end - 1;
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
