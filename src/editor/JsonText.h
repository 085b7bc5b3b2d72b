#pragma once

#include <string>
#include <string_view>

#include "editor/SaveFields.h"

namespace quillmarch {

// A JSON string's contents (without its quotation marks) with every escape decoded; what is
// no escape stays as written.
std::string DecodeJsonString(std::string_view raw);
// A string's contents escaped as JSON.stringify escapes them.
std::string EscapeJsonString(std::string_view text);

bool IsJsonNumber(std::string_view text);
bool IsValidUtf8(std::string_view text);
// Throws Failure("Not a number for <label>: \"<text>\"") unless `text` is a JSON number.
void CheckJsonNumber(const SaveField& field, std::string_view text);

}  // namespace quillmarch
