#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "locate/StoreLocation.h"
#include "operations/Backups.h"
#include "save/Slot.h"
#include "save/ValueEdit.h"

namespace quillmarch {

// What a slot's save is compared with: a backup of it (by its id; "" the slot's newest), an
// export file, or another slot of the same store.
struct DiffAgainst {
  enum class Kind { kBackup, kFile, kSlot };
  Kind kind = Kind::kBackup;
  std::string backupId;
  std::string file;
  Slot slot = Slot::k1;
};

struct SlotDiff {
  std::string against;               // what the slot was compared with, in words
  std::vector<ValueChange> changes;  // from that (before) to the slot's save now (after)
  // The backup held the slot empty (a copy or import filled it since): the one change is the
  // whole save, added.
  bool againstEmpty = false;
};

// The values that differ between `against` and the save the game would load for the slot,
// read as Read reads. Throws a Failure naming what cannot be read: a backup that is not
// there or holds no copy of the store, a file that is no export.
SlotDiff DiffSlot(const StoreLocation& location, Slot slot, const DiffAgainst& against,
                  const std::string& backupRoot);

// A change as a line: "company.cash: 5 -> 7", "(none)" for a value added or removed. Each
// value is cut to `longest` bytes (at a character's start, "..." after) where it is longer.
std::string ChangeLine(const ValueChange& change, std::size_t longest = std::string::npos);

// What the change that took `backup` did to the slot's save in the store at `storePath`,
// through the same diff as DiffSlot, noted in the backup (NoteChanges) and returned: one line
// a value, values cut to 80 bytes. Nothing is noted for a save above kLargestNotedSave bytes
// as stored (the diff would cost more than the change), nor where the save cannot be read; a
// change that filled or emptied the slot is noted as such.
std::vector<std::string> NoteWhatChanged(const std::string& storePath, Slot slot, Backup& backup);
inline constexpr std::uint64_t kLargestNotedSave = std::uint64_t{8} << 20;

}  // namespace quillmarch
