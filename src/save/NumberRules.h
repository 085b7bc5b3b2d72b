#pragma once

#include <string_view>

#include "save/SaveFields.h"

namespace quillmarch {

// Refuses, naming the field, a new number the game could not load as the player meant it:
// one that JSON.parse would read as an infinity (beyond ±1.7976931348623157e308), a count
// (fans, research points) that is not a whole number of 0 or more, a staff factor that is not
// above 0. Only the values a Write changes are judged: a save may already hold values outside
// these rules, and what the player leaves alone stays. `typed` is a JSON number, judged and
// named as the player gave it. Throws Failure.
void CheckGameCanHold(const SaveField& field, std::string_view typed);

}  // namespace quillmarch
