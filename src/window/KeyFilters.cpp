#include "window/KeyFilters.h"

#include "save/NumberRules.h"
#include "save/ValueRules.h"

namespace quillmarch::window {

bool PassesKeyFilter(Control box, char32_t typed) {
  const ValueRule* rule = nullptr;
  for (std::size_t i = 0; i < kValueBoxes.size(); ++i) {
    if (kValueBoxes[i] == box && kSaveFields[i].kind == FieldKind::kNumber)
      rule = RuleOfField(kSaveFields[i]);
  }
  // Backspace, and the shortcuts that change nothing in the box: Ctrl+A selects all, Ctrl+C
  // copies. Ctrl+V, X and Z stay out, as they always have: they could put anything there.
  if (rule == nullptr || typed == U'\b' || typed == U'\x01' || typed == U'\x03') return true;
  // The rule says how its numbers are written: the Cash box takes a sign, a full stop and an
  // exponent, as a Read fills it with fractional and negative cash.
  return TakesTyped(*rule, typed);
}

bool PassesStaffKeyFilter(char32_t typed) {
  return typed == U'\b' || (typed >= U'0' && typed <= U'9');
}

}  // namespace quillmarch::window
