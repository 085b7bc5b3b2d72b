#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/Backups.h"
#include "save/Slot.h"
#include "store/Store.h"

namespace quillmarch {

// A dry run plans and checks a change as the real one does, then writes nothing and takes no
// backup.
enum class WriteMode { kWrite, kDryRun };

// What a command changes in the game's files: rows of the store (stored bytes) and whole
// files (the cloud's), each in the order the game itself writes them.
// A row or file that `remove` marks goes (a restore empties a slot again exactly as it was:
// what was not there is not there).
struct RowChange {
  std::string key;
  std::string bytes;
  bool remove = false;
};
struct FileChange {
  std::string path;
  std::string bytes;
  bool remove = false;
};
struct ChangeSet {
  std::vector<RowChange> rows;
  std::vector<FileChange> files;
  // The date of the slot's header once changed, where the change gives it a new one (a copy or
  // import): the backup keeps it, so that restore knows the slot holds what the change left.
  std::optional<std::string> headerDateAfter;
  bool Empty() const { return rows.empty() && files.empty(); }
};

struct ChangeOutcome {
  std::vector<std::string> changedFiles;
  std::optional<Backup> backup;
};

// Where a change's backup goes and what it is called.
struct BackupTarget {
  const std::string& root;
  Slot slot;
  BackupReason reason;
};

// The steps every change of the game's files takes, in order: check that the game is closed
// and nothing is unfinished; plan, inside one immediate transaction, so that the text changed
// is the text read; check that every file and folder can be written; back up; write the
// store's rows and commit; replace each file. When a later step fails, the files changed are
// put back and the backup, which then keeps nothing new, is removed; when putting back fails
// too, the backup stays and the message names it. A dry run stops before the backup.
ChangeOutcome ChangeGameFiles(const std::string& storePath, const BackupTarget& target,
                              WriteMode mode, const std::function<ChangeSet(Store&)>& plan);

}  // namespace quillmarch
