#pragma once

// The grammar held against an independent strict reader (nlohmann/json, RFC 8259), for the
// random texts of grammar_reference_test and of the grammar fuzz target.
#include <string>
#include <string_view>

namespace quillmarch::grammar_reference {

// Whether JSON.parse takes `text` (UTF-8), as the reference reader judges it. The reader
// differs from JSON.parse where this answer mends it (a byte-order mark first, a NUL, a number
// beyond a double's range, whose digits it shortens) and in one thing the texts here avoid: it
// refuses a lone surrogate written as an escape, which JSON.parse takes.
bool ReferenceTakes(std::string_view text);

// An empty text where the grammar and the reference agree on `text` in both encodings, else
// what each said.
std::string Disagreement(std::string_view text);

}  // namespace quillmarch::grammar_reference
