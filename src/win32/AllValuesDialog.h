#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "window/Presenter.h"

namespace quillmarch::win32 {

// Writes what the player asks for in the All values dialog and gives the outcome.
using AllValuesSubmit = std::function<window::Outcome(const window::AllValuesEdits&)>;

// The All values dialog on the Win32 API: the named hype values, the three lists of what
// unlock can give (list views with check boxes, held ids ticked and fixed), a search box, the
// save in a TreeView control, and under it the selected value's box, whose keys pass the
// presenter's filter for the value's kind. Modal over `owner`. OK writes through `submit`: a
// done Write closes the dialog and is given back; a refused one shows the reason over the
// dialog, selects the refused value and marks its box, keeping everything typed. None for
// Cancel.
std::optional<window::Outcome> EditAllValues(HWND owner, HFONT font, int dpi,
                                             const window::AllValues& shown,
                                             const AllValuesSubmit& submit);

}  // namespace quillmarch::win32
