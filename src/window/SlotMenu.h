#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "save/Slot.h"

namespace quillmarch::window {

// The slot boxes' menu (a right click, or the context-menu key, on a slot box): "Copy to slot"
// with the other numbered slots, then "Export…" and "Import…" with file dialogs that show and
// take slot files.
inline constexpr std::string_view kCopyToSlotItem = "Copy to slot / Копировать в слот";
inline constexpr std::string_view kExportItem = "Export\u2026 / Экспорт\u2026";
inline constexpr std::string_view kImportItem = "Import\u2026 / Импорт\u2026";
inline constexpr std::string_view kSlotFileFilter = "Game Dev Tycoon slot (*.gdtsave)";
// Import offers every file too. A name typed without an extension gets the slot files' one: the
// dialogs add it (and ask before replacing the file so named).
inline constexpr std::string_view kAllFilesFilter = "All files / Все файлы (*)";
inline constexpr std::string_view kSlotFileSuffix = "gdtsave";
// The slots "Copy to slot" offers on the box of `from`: the other numbered slots (the autosave
// is the game's own).
std::vector<Slot> CopyTargets(Slot from);
// Whether "Import…" and the copies of other slots may go into a slot box's slot: the numbered
// slots only.
inline bool TakesSaves(Slot slot) { return slot != Slot::kAuto; }
// The caption of a slot in the menu: "Slot 4".
std::string SlotCaption(Slot slot);

}  // namespace quillmarch::window
