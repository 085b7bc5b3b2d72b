#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "window/Presenter.h"

namespace quillmarch::win32 {

// The Staff dialog on the Win32 API: a row per member (the name, then level, design,
// technology, speed and research in edit boxes), OK and Cancel. Modal over `owner`; gives each
// row's cells when OK closed it, none for Cancel.
std::optional<std::vector<window::StaffCells>> EditStaff(HWND owner, HFONT font, int dpi,
                                                         const std::vector<StaffMember>& staff);

}  // namespace quillmarch::win32
