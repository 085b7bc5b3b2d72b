#pragma once

#include "window/Controls.h"

namespace quillmarch::window {

// Whether a value box takes a typed character: what its value's rule writes its numbers with
// (the Cash box digits, '-', '.', 'e', 'E' and '+'; Fans and Research Points digits only; the
// two factor boxes digits and a full stop), the name box anything. Backspace ('\b') always passes,
// and so do Ctrl+A and Ctrl+C (as Windows delivers them: 1 and 3); any other control character
// (Ctrl+V's 22 among them) does not in a number box.
bool PassesKeyFilter(Control box, char32_t typed);

// Whether a cell of the Staff dialog takes a typed character: digits only, and Backspace.
bool PassesStaffKeyFilter(char32_t typed);

}  // namespace quillmarch::window
