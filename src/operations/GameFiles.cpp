#include "operations/GameFiles.h"

#include <filesystem>

#include "common/Failure.h"
#include "operations/Checks.h"
#include "operations/SlotCopies.h"
#include "system/Files.h"
#include "system/GameProcess.h"

namespace quillmarch {

namespace {

void CheckCanChange(const std::string& storePath, const ChangeSet& changes) {
  if (!changes.rows.empty()) CheckCanReplace(storePath);
  for (const FileChange& file : changes.files) CheckCanReplace(file.path);
}

std::vector<BackupFile> BackupFilesOf(const std::string& storePath, const ChangeSet& changes) {
  // Each copy is named after its file, so that a backup of a store named by hand says which.
  std::vector<BackupFile> files{{BackupFile::Kind::kStore,
                                 "store-" + Utf8FromPath(PathFromUtf8(storePath).filename()),
                                 storePath, ""}};
  for (const FileChange& file : changes.files) {
    // A file the change makes has nothing to keep; the backup says it was not there, so that
    // putting it back removes the file again.
    std::error_code error;
    if (!std::filesystem::exists(PathFromUtf8(file.path), error) && !error) {
      files.push_back({BackupFile::Kind::kCloud, "", file.path, "", true});
      continue;
    }
    files.push_back({BackupFile::Kind::kCloud,
                     "cloud-" + Utf8FromPath(PathFromUtf8(file.path).filename()), file.path, ""});
  }
  return files;
}

// Replaces the files one by one. When one fails, the files changed before (the store among
// them) are put back and the backup, which then keeps nothing new, is removed; when putting
// back fails too, the backup stays and the message names it.
void ReplaceFilesOrPutBack(const std::vector<FileChange>& files, ChangeOutcome& outcome) {
  for (const FileChange& file : files) {
    try {
      ReplaceFile(file.path, file.bytes);
    } catch (const Failure& failure) {
      try {
        PutBack(*outcome.backup, outcome.changedFiles);
      } catch (const Failure&) {
        throw failure.Adding(
            "Some files were changed and could not be put back; they are all "
            "in the backup \"" +
            outcome.backup->folder + "\" (quillmarch-cli restore " + outcome.backup->id + ").");
      }
      DiscardBackup(*outcome.backup);
      throw failure.Adding("Nothing was changed.");
    }
    outcome.changedFiles.push_back(file.path);
  }
}

}  // namespace

ChangeOutcome ChangeGameFiles(const std::string& storePath, const BackupTarget& target,
                              WriteMode mode, const std::function<ChangeSet(Store&)>& plan) {
  CheckGameClosed(storePath);
  CheckNoUnfinishedChange(storePath);
  ChangeOutcome outcome;
  ChangeSet changes;
  try {
    Store store = OpenStore(storePath);
    StoreTransaction transaction(store, StoreTransaction::Kind::kImmediate);
    changes = plan(store);
    if (changes.Empty()) return outcome;
    CheckCanChange(storePath, changes);
    if (mode == WriteMode::kDryRun) {
      if (!changes.rows.empty()) outcome.changedFiles.push_back(storePath);
      for (const FileChange& file : changes.files) outcome.changedFiles.push_back(file.path);
      return outcome;  // the transaction rolls back what it never wrote
    }
    outcome.backup = CreateBackup(target.root, target.slot, target.reason,
                                  BackupFilesOf(storePath, changes), changes.headerDateAfter);
    try {
      for (const RowChange& row : changes.rows) store.SetValue(row.key, row.bytes);
      transaction.Commit();
      if (!changes.rows.empty()) outcome.changedFiles.push_back(storePath);
    } catch (const Failure& failure) {
      DiscardBackup(*outcome.backup);  // the transaction leaves the store as it was
      throw failure.Adding("Nothing was changed.");
    }
  } catch (const StoreFailure& failure) {
    // The store could not be opened, read or locked before anything was written.
    throw failure.Adding("Nothing was changed.");
  }
  // The store is closed by now: putting it back copies over its file.
  ReplaceFilesOrPutBack(changes.files, outcome);
  PruneBackups(target.root);
  return outcome;
}

}  // namespace quillmarch
