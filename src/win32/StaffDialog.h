#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

#include "window/Presenter.h"

namespace quillmarch::win32 {

// Writes the rows the player left in the Staff dialog and gives the outcome.
using StaffSubmit = std::function<window::Outcome(const std::vector<window::StaffCells>&)>;

// The Staff dialog on the Win32 API: a row per member (the name, then level, design,
// technology, speed and research in edit boxes that take what the presenter's staff key
// filter passes), OK and Cancel. Modal over `owner`. OK writes the rows through `submit`: a
// done Write closes the dialog and is given back; a refused one shows the reason over the
// dialog and marks the refused cell, keeping every value typed. None for Cancel.
std::optional<window::Outcome> EditStaff(HWND owner, HFONT font, int dpi,
                                         const std::vector<StaffMember>& staff,
                                         const StaffSubmit& submit);

}  // namespace quillmarch::win32
