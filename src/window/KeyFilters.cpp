#include "window/KeyFilters.h"

namespace quillmarch::window {

bool PassesKeyFilter(Control box, char32_t typed) {
  const bool factor = box == Control::kSpeedFactorEdit || box == Control::kResearchFactorEdit;
  const bool number = factor || box == Control::kCashEdit || box == Control::kFansEdit ||
                      box == Control::kResearchPointsEdit;
  // Backspace, and the shortcuts that change nothing in the box: Ctrl+A selects all, Ctrl+C
  // copies. Ctrl+V, X and Z stay out, as they always have: they could put anything there.
  if (!number || typed == U'\b' || typed == U'\x01' || typed == U'\x03') return true;
  return (typed >= U'0' && typed <= U'9') || (factor && typed == U'.');
}

bool PassesStaffKeyFilter(char32_t typed) {
  return typed == U'\b' || (typed >= U'0' && typed <= U'9');
}

}  // namespace quillmarch::window
