#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/Backups.h"
#include "editor/SaveFields.h"
#include "editor/Slot.h"
#include "editor/StoreLocation.h"

namespace quillmarch {

// Read: the values of the save the game would load for the slot: with a Steam Cloud folder,
// its copy of the slot where it can be read, else the store's. Fails when the store cannot be
// read, when the slot holds no save (no row, or an empty value), or when the game itself would
// ask the player which copy to load.
FieldValues ReadSlot(const StoreLocation& location, Slot slot);

struct WriteResult {
  std::vector<FieldChange> changes;
  std::vector<std::string> changedFiles;  // in the order they were written
  std::optional<Backup> backup;           // taken before the first byte changed
};

// Write: puts the edits into every copy of the slot's save that the game reads (the store's
// and the Steam Cloud's, all with the same new text) and gives the slot's header, wherever it
// is kept, the save's new name, cash and fans. Before any byte changes it checks that the game
// is closed, that the copies agree, and that every file can be written, and backs the files
// up under `backupRoot`. The store changes in one transaction, cloud files whole; when a later
// step fails, the files changed before are put back from the backup. A Write that changes no
// value leaves every file as it was, byte for byte, and takes no backup.
WriteResult WriteSlot(const StoreLocation& location, Slot slot, const FieldEdits& edits,
                      const std::string& backupRoot);

// Opens the store and closes it again: fails as Read would when it cannot be opened.
void CheckStoreOpens(const StoreLocation& location);

// Puts the files of a backup under `backupRoot` back, byte for byte: the newest, or the one
// named. Checks first that the game is closed, and backs the present files up. Hands back the
// backup put back.
Backup RestoreBackup(const std::string& backupRoot, const std::optional<std::string>& id);

}  // namespace quillmarch
