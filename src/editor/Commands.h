#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/Backups.h"
#include "editor/SaveFields.h"
#include "editor/Slot.h"
#include "editor/StoreLocation.h"

namespace quillmarch {

// What a Read found: the values, and the file they came from (the Steam Cloud's copy of the
// slot where the game loads that one, else the store).
struct SlotRead {
  FieldValues values;
  std::string readFrom;
};

// Read: the values of the save the game would load for the slot: with a Steam Cloud folder,
// its copy of the slot where it can be read, else the store's. Fails when the store cannot be
// read, when the slot holds no save (no row, or an empty value), or when the game itself would
// ask the player which copy to load.
SlotRead ReadSlot(const StoreLocation& location, Slot slot);

// A dry run plans and checks a change as the real one does, then writes nothing and takes no
// backup.
enum class WriteMode { kWrite, kDryRun };

struct WriteResult {
  std::vector<FieldChange> changes;
  std::vector<std::string> changedFiles;  // in the order they were (or would be) written
  std::optional<Backup> backup;           // taken before the first byte changed
};

// Write: puts the edits into every copy of the slot's save that the game reads (the store's
// and the Steam Cloud's, all with the same new text) and gives the slot's header, wherever it
// is kept, the save's new name, cash and fans. Before any byte changes it checks the new
// values, that the game is closed, that the copies agree, and that every file and folder can
// be written, and backs the files up under `backupRoot`. The store changes in one
// transaction, cloud files whole; when a later step fails, the files changed before are put
// back and the backup is removed. A Write that changes no value leaves every file as it was,
// byte for byte, and takes no backup.
WriteResult WriteSlot(const StoreLocation& location, Slot slot, const FieldEdits& edits,
                      const std::string& backupRoot, WriteMode mode = WriteMode::kWrite);

// Opens the store and closes it again: fails as Read would when it cannot be opened.
void CheckStoreOpens(const StoreLocation& location);

struct RestoreRequest {
  std::optional<std::string> id;  // none: the newest backup a Write took
  bool force = false;             // restore even over a slot the game saved since
};

struct RestoreResult {
  Backup restored;
  std::vector<FieldChange> changes;       // the values the game loads, before and after
  std::vector<std::string> changedFiles;  // in the order they were written
  std::optional<Backup> backup;           // of the entries the restore replaced
};

// Puts one slot's entries back as a backup under `backupRoot` holds them, byte for byte: the
// store's save, its plain header and its header in `general`, the cloud's save and its header
// in the cloud's `general`. Every other entry stays as it is now. Checks first, as a Write
// does, and refuses a slot the game has saved since the backup unless forced; backs the
// present entries up, so that the restore can be undone in turn.
RestoreResult RestoreBackup(const std::string& backupRoot, const RestoreRequest& request);

}  // namespace quillmarch
