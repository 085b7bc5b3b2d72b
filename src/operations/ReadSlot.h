#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "locate/StoreLocation.h"
#include "operations/SlotCopies.h"
#include "save/EncodedText.h"
#include "save/SaveFields.h"
#include "save/Slot.h"
#include "save/Staff.h"

namespace quillmarch {

// What a Read found: the values, and the file they came from (the Steam Cloud's copy of the
// slot where the game loads that one, else the store).
struct SlotRead {
  FieldValues values;
  std::string readFrom;
  std::optional<std::string> newerFormat;  // a newer game's save format (NewerFormat)
  std::vector<std::string> mods;           // the mods the save was made with (ModsOf)
  // The first error of the game's load check, where it finds one: the game would refuse the
  // slot, or fail soon after.
  std::optional<std::string> loadError;
};

// What a Read says beside the values, a sentence each: that a newer game wrote the save (so
// that nothing changes it), and the mods it was made with. (That the game would refuse it is
// `check`'s to say on the command line, and the window's Read report's.)
std::vector<std::string> ReadNotes(const SlotRead& read, Slot slot);

// Read: the values of the save the game would load for the slot: with a Steam Cloud folder,
// its copy of the slot where it can be read, else the store's. Fails when the store cannot be
// read, when the slot holds no save (no row, or an empty value), or when the game itself would
// ask the player which copy to load.
SlotRead ReadSlot(const StoreLocation& location, Slot slot);

// The save the game would load for the slot as UTF-8 JSON text, read as ReadSlot reads, and
// the file it came from.
struct SlotText {
  std::string save;
  std::string readFrom;
};
SlotText ReadSlotText(const StoreLocation& location, Slot slot,
                      DamagedSaves damaged = DamagedSaves::kRefuse);
// Runs `work` on the same save as it lies (the store's UTF-16LE text, never converted whole)
// and the file it came from: for a few values of a big save.
void WithSlotSave(const StoreLocation& location, Slot slot,
                  const std::function<void(SaveDocument& save, const std::string& readFrom)>& work,
                  DamagedSaves damaged = DamagedSaves::kRefuse);

// The staff of the save the game would load for the slot, read as ReadSlot reads.
std::vector<StaffMember> ReadSlotStaff(const StoreLocation& location, Slot slot);

// Opens the store and closes it again: fails as Read would when it cannot be opened.
void CheckStoreOpens(const StoreLocation& location);

}  // namespace quillmarch
