#pragma once

#include <optional>
#include <string>

#include "common/Failure.h"
#include "save/LoadCheck.h"
#include "save/Slot.h"

namespace quillmarch {

// What a change that would change nothing says, in every front end: the slot holds those
// values already.
inline std::string NothingToChange(Slot slot) {
  return "Nothing to change: slot " + std::string(SlotName(slot)) + " already holds these values.";
}

// The failures of a slot that holds no save, or none this editor knows.
Failure NoSave(Slot slot);
Failure NoKnownSave(Slot slot);

// The failure of a slot whose save the game cannot load at all (FindSaveDamage): every door
// stops at it, before it reads or changes anything.
class DamagedSave : public Failure {
 public:
  DamagedSave(Slot slot, const SaveDamage& damage);
};

// SQLite's rollback journal beside a store, and whether it holds a change SQLite never
// finished (see Checks.cpp).
std::string StoreJournalOf(const std::string& storePath);
bool HasUnfinishedChange(const std::string& storePath);
// Refuses a store with a change SQLite never finished.
void CheckNoUnfinishedChange(const std::string& storePath);

// Refuses a file this process may not replace, or whose folder takes no new file.
void CheckCanReplace(const std::string& path);

}  // namespace quillmarch
