#pragma once

#include <string_view>

#include "save/SaveFields.h"

namespace quillmarch {

struct ValueRule;

// Refuses, naming the field, a new number the game could not hold as the player meant it, by
// the field's rule in the one table (ValueRules.h). Only the values a Write changes are
// judged: a save may already hold values outside the rules, and what the player leaves alone
// stays. `typed` is a JSON number, judged and named as the player gave it. Throws Failure.
void CheckGameCanHold(const SaveField& field, std::string_view typed);

// The rule of one of the six fields; null for none.
const ValueRule* RuleOfField(const SaveField& field);

}  // namespace quillmarch
