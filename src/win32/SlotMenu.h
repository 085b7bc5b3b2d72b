#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "window/Presenter.h"

namespace quillmarch::win32 {

// What the player chose in a slot box's menu.
struct SlotMenuChoice {
  enum class Kind { kCopy, kExport, kImport, kRescue };
  Kind kind;
  Slot to = Slot::k1;  // for a copy
};

// The slot box's menu at `at` (screen): "Copy to slot" with the other numbered slots,
// "Export…" and "Import…" (not on the autosave's box), "Rescue…". None when the player chose
// nothing.
std::optional<SlotMenuChoice> ShowSlotMenu(HWND owner, Slot slot, POINT at);

// The file dialog of Export (`save`, proposing `suggested`) or Import, showing slot files;
// none when cancelled.
// `suggested`: the file Export proposes, or the folder Import starts in.
std::optional<std::string> AskForSlotFile(HWND owner, bool save, const std::string& suggested);

}  // namespace quillmarch::win32
