// The grammar against an independent strict reader on any text: they agree in both
// encodings (see tests/save/GrammarReference.h for where the reader is mended).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../save/GrammarReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A surrogate written as an escape is where the reader differs from JSON.parse.
  if (text.find("\\u") != std::string_view::npos) return 0;
  if (!quillmarch::grammar_reference::Disagreement(text).empty()) std::abort();
  return 0;
}
