#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "save/Slot.h"

namespace quillmarch {

// How the game itself puts a save into another slot (its save-sharing code): the save's
// top-level `slot` and its `company.slot` name the new slot, as does the header's top-level
// `slot`; every other byte travels as it is. The level snapshots slot_nL1 .. slot_nL4 go with
// the save where they belong to the same company (`company.uid`), and no snapshot of the
// slot's previous company stays. docs/moving-saves.md says more.

// The text (UTF-8 JSON) with its top-level `slot` and, in a save, its `company.slot` naming
// `target`, each in the form it has (a number stays a number, "3" a string); a member that is
// not there is not added. Throws Failure for a text that is no JSON object, and for a target
// that is not slot 1 to 5 (the autosave is the game's own).
std::string InSlot(std::string_view text, Slot target);
// The same, made in the text itself: a big save is not copied.
void PutInSlot(std::string& text, Slot target);

// A header for a save that came without one, as the game writes a header: the company's name,
// cash and fans and its `currentWeek` as the save holds them, no mods, and `date` (ISO 8601,
// UTC). Without it the load screen would show whatever the slot's old header says.
std::string HeaderForSave(std::string_view save, std::string_view date);

// The company a save or snapshot is of: its `company.uid`, as written; none without one.
std::optional<std::string> CompanyUid(std::string_view save);

}  // namespace quillmarch
