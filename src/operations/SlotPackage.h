#pragma once

#include <string>

#include "locate/StoreLocation.h"
#include "save/Slot.h"
#include "save/SlotExport.h"

namespace quillmarch {

// Slot `slot` as the game shares one: the save the game loads and the header its load screen
// shows, with the level snapshots of the same company (by `company.uid`; a snapshot left from
// another company stays behind), each the UTF-8 text the game stored. Refuses, as Read does, a
// slot without a save, copies that disagree and a store beside an unfinished journal.
SlotExport PackSlot(const StoreLocation& location, Slot slot);

// The export file's name for a slot: "<company>-slot<N>.gdtsave", the company's name kept to
// letters, digits, spaces, '-' and '_' (anything else, '/' and '.' among them, becomes '_'),
// at most 60 bytes; "save" where that leaves nothing.
std::string ExportFileName(const SlotExport& slot);

struct ExportResult {
  std::string file;
  std::string company;  // as the header names it; empty where it names none
  int snapshots = 0;
};

// Writes the slot's export file to `file` (or, where that is empty, its default name in the
// current folder), whole or not at all. Refuses a file that exists already; no file of the
// game changes.
ExportResult ExportSlot(const StoreLocation& location, Slot slot, const std::string& file);

}  // namespace quillmarch
