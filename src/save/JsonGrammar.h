#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "save/EncodedText.h"
#include "save/Json.h"

namespace quillmarch {

// The one place that decides whether a text is JSON, exactly as the game's JSON.parse
// (ECMAScript's) decides it: RFC 8259's grammar, with the engine's string rules (a lone
// surrogate in UTF-16 text is a character like any other); white space is space, tab, line
// feed and carriage return alone; nothing but white space before or after the value. UTF-8
// text must be well-formed UTF-8 (its bytes are read as the file's own, before any parse).

// Where and why a text stops being JSON.
struct JsonFault {
  std::size_t unit = 0;    // the code unit where it stops
  std::size_t line = 1;    // 1-based; lines end at line feeds
  std::size_t column = 1;  // 1-based, in characters (UTF-16: code units)
  std::string what;        // in plain words: "a trailing comma"
  std::string path;        // the value it lies in ("company.gameLog[3]"); "" the whole text
};

struct JsonGrammarVerdict {
  std::optional<JsonFault> fault;  // none: JSON.parse takes the text
  bool compact = false;            // no white space between tokens (around the whole value allowed)
};

// Whether a text is still to be checked by the grammar, or is one a door's SaveDocument has
// checked already (or an edit of such a text with checked values): a big save is walked once.
enum class GrammarChecked { kNo, kYes };

// One pass over the text, however deep it nests (no recursion). Where `index` is given, the
// same pass lists the members and elements of the containers at the text's top levels, for a
// JsonLookup to start from (nothing where the text is no JSON).
JsonGrammarVerdict CheckJsonGrammar(EncodedText text, JsonIndex* index = nullptr);

// "a trailing comma at line 1, column 48213 (company.gameLog[3])"; FaultPlace without the path,
// for a finding that names it.
std::string FaultText(const JsonFault& fault);
std::string FaultPlace(const JsonFault& fault);

}  // namespace quillmarch
