#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "window/Controller.h"

namespace quillmarch::win32 {

// The slot box's menu at `at` (screen), from its items (SlotMenuOf): the copies under "Copy to
// slot", then the others. The index of the item chosen; none when the player chose nothing.
std::optional<std::size_t> ShowSlotMenu(HWND owner, const std::vector<window::SlotMenuItem>& items,
                                        POINT at);

// The file dialog of Export (`save`, proposing `suggested`) or Import, showing slot files;
// none when cancelled.
// `suggested`: the file Export proposes, or the folder Import starts in.
std::optional<std::string> AskForSlotFile(HWND owner, bool save, const std::string& suggested);

}  // namespace quillmarch::win32
