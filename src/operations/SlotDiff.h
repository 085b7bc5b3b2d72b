#pragma once

#include <string>
#include <vector>

#include "locate/StoreLocation.h"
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
};

// The values that differ between `against` and the save the game would load for the slot,
// read as Read reads. Throws a Failure naming what cannot be read: a backup that is not
// there or holds no copy of the store, a file that is no export.
SlotDiff DiffSlot(const StoreLocation& location, Slot slot, const DiffAgainst& against,
                  const std::string& backupRoot);

}  // namespace quillmarch
