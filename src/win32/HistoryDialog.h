#pragma once

#include <windows.h>

#include <optional>

#include "window/Controller.h"

namespace quillmarch::win32 {

// The History dialog on the Win32 API, as the Qt window's: the slot's backups, the newest first;
// the chosen one's lines as `quillmarch-cli backups` shows them and its note; Restore, Keep (or
// Don't keep), Save note and Close. Keep and Save note show the list again; Restore closes the
// dialog on a done restore, given back, and shows a refusal over it. None for Close.
std::optional<window::Outcome> RunHistory(HWND owner, HFONT font, int dpi,
                                          const window::HistoryChoice& opened,
                                          const window::View::HistoryCalls& calls);

}  // namespace quillmarch::win32
