#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

#include "window/Presenter.h"

namespace quillmarch::win32 {

// Asks the presenter about copy `copy` with the mends ticked in `mends`: a preview, or the Write.
using RescueCall = std::function<window::Outcome(std::size_t copy, const std::vector<bool>& mends)>;

// The Rescue dialog on the Win32 API, as the Qt window's: the copies of a slot (the one a rescue
// takes chosen), the mends of the copy chosen as check boxes, what the slot would become, OK and
// Cancel. Another copy or a mend ticked asks `preview` again; OK writes through `write`: a done
// Write closes the dialog and is given back, a refused one shows the reason over it. None for
// Cancel.
std::optional<window::Outcome> RunRescue(HWND owner, HFONT font, int dpi,
                                         const window::RescueChoice& opened,
                                         const RescueCall& preview, const RescueCall& write);

}  // namespace quillmarch::win32
