#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/Failure.h"
#include "operations/Backups.h"
#include "save/SaveFields.h"

namespace quillmarch {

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

// The refusal of a restore over play the game saved since the backup (or over another save):
// a front end may offer to restore anyway, each in its own words.
class PlaySavedSince : public Failure {
 public:
  using Failure::Failure;
};

// Puts one slot's entries back as a backup under `backupRoot` holds them, byte for byte: the
// store's save, its plain header and its header in `general`, the cloud's save and its header
// in the cloud's `general`. Every other entry stays as it is now. Checks first, as a Write
// does, and refuses a slot the game has saved since the backup unless forced (PlaySavedSince);
// backs the present entries up, so that the restore can be undone in turn.
RestoreResult RestoreBackup(const std::string& backupRoot, const RestoreRequest& request);

}  // namespace quillmarch
