#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/Environment.h"

namespace quillmarch {

// Copies of the game's files taken before the editor changes them, one folder per Write,
// named by time and slot, with a manifest of where each file came from.
struct BackupFile {
  enum class Kind { kStore, kCloud };
  Kind kind;
  std::string name;          // in the backup folder
  std::string originalPath;  // where it came from, and where a restore puts it back
};

struct Backup {
  std::string id;  // the folder's name
  std::string folder;
  std::vector<BackupFile> files;
};

// How many backups are kept; older ones are removed when a new one is made.
inline constexpr std::size_t kBackupsKept = 30;

// Where this system keeps the editor's backups.
std::string BackupRoot(const Environment& environment);

// Copies the files into a new backup folder under `root`, each flushed to the disk, with the
// manifest. `label` ends the folder's name ("slot_1").
Backup CreateBackup(const std::string& root, const std::string& label,
                    const std::vector<BackupFile>& files);
// Removes the oldest backups beyond kBackupsKept.
void PruneBackups(const std::string& root);

// Every backup under `root`, the newest first.
std::vector<Backup> ListBackups(const std::string& root);

// Puts the files of the backup back where they came from, byte for byte, each whole or not
// at all: every file, or those of `only` (original paths). Throws Failure.
void PutBack(const Backup& backup, const std::optional<std::vector<std::string>>& only = {});

}  // namespace quillmarch
