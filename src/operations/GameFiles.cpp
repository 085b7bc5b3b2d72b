#include "operations/GameFiles.h"

#include <filesystem>

#include "common/Failure.h"
#include "common/Fingerprint.h"
#include "operations/Checks.h"
#include "operations/Journal.h"
#include "operations/SlotCopies.h"
#include "operations/SlotDiff.h"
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

// The journal of a change: each row and file (by the absolute path its backup keeps) with the
// fingerprint of the bytes it will hold. BackupFilesOf lists the store first, then the files
// in the change's order.
Journal JournalOf(const Backup& backup, const ChangeSet& changes) {
  Journal journal{backup.files.front().originalPath, {}, {}};
  for (const RowChange& row : changes.rows)
    journal.rows.push_back({row.key, row.remove ? kRemovedMark : Fingerprint::Of(row.bytes)});
  for (std::size_t i = 0; i < changes.files.size(); ++i)
    journal.files.push_back(
        {backup.files[i + 1].originalPath,
         changes.files[i].remove ? kRemovedMark : Fingerprint::Of(changes.files[i].bytes)});
  return journal;
}

// Backs the files up with the change's journal; a backup that cannot be taken stops the change
// before any file of the game changes.
Backup TakeBackup(const BackupTarget& target, const std::string& storePath,
                  const ChangeSet& changes) {
  return CreateBackup(target.root, target.slot, target.reason, BackupFilesOf(storePath, changes),
                      changes.headerDateAfter, [&](const Backup& backup) {
                        return JournalText(JournalOf(backup, changes));
                      });
}

// Writes the store's rows, replaces each file, and commits the store last: a failure on the way
// rolls the store back as SQLite does (byte for byte) and puts back the files already replaced,
// as an interrupted change is put back (Journal.h); the backup, which then keeps nothing new,
// goes. Where putting back fails too, the backup and its journal stay, the message names them,
// and the next command tries again.
void ApplyOrPutBack(Store& store, StoreTransaction& transaction, const std::string& storePath,
                    const ChangeSet& changes, ChangeOutcome& outcome) {
  try {
    for (const RowChange& row : changes.rows) {
      if (row.remove)
        store.ReplaceRows(row.key, {});
      else
        store.SetValue(row.key, row.bytes);
    }
    for (const FileChange& file : changes.files) {
      if (file.remove)
        RemoveDurably(file.path);
      else
        ReplaceFile(file.path, file.bytes);
      outcome.changedFiles.push_back(file.path);
    }
    transaction.Commit();
    // The store commits by removing its -journal, and at SYNCHRONOUS=NORMAL SQLite does not
    // flush the folder after it (EXTRA would, for every commit): flushed here, before the
    // change's journal goes, a power cut cannot bring the store's hot journal back to roll
    // the store back once nothing says the cloud's copy is new.
    SyncFolderOf(storePath);
  } catch (const Failure& failure) {
    transaction.Rollback();
    outcome.changedFiles.clear();
    try {
      PutBackChange(*outcome.backup);
    } catch (const Failure&) {
      throw failure.Adding(
          "Some files were changed and could not be put back; they are all in the backup \"" +
          outcome.backup->folder + "\" (quillmarch-cli restore " + outcome.backup->id + ").");
    }
    throw failure.NothingChanged();
  }
  if (!changes.rows.empty()) outcome.changedFiles.insert(outcome.changedFiles.begin(), storePath);
}

}  // namespace

ChangeOutcome ChangeGameFiles(const std::string& storePath, const BackupTarget& target,
                              WriteMode mode, const std::function<ChangeSet(Store&)>& plan) {
  ChangeOutcome outcome;
  try {
    // Every refusal up to the backup comes before the first byte of any file changes.
    CheckGameClosed(storePath);
    CheckNoUnfinishedChange(storePath);
    CheckNoInterruptedChange(target.root, AbsolutePath(storePath));
    Store store = OpenStore(storePath);
    StoreTransaction transaction(store, StoreTransaction::Kind::kImmediate);
    const ChangeSet changes = plan(store);
    if (changes.Empty()) return outcome;
    CheckCanChange(storePath, changes);
    if (mode == WriteMode::kDryRun) {
      if (!changes.rows.empty()) outcome.changedFiles.push_back(storePath);
      for (const FileChange& file : changes.files) outcome.changedFiles.push_back(file.path);
      return outcome;  // the transaction rolls back what it never wrote
    }
    // The journal is in the backup before the backup takes its name, before any file of the
    // game changes; it goes once every file is in place.
    outcome.backup = TakeBackup(target, storePath, changes);
    ApplyOrPutBack(store, transaction, storePath, changes, outcome);
  } catch (Failure& failure) {
    // A change that began says itself what it left (put back, or not).
    if (!outcome.backup) failure.SayNothingChanged();
    throw;
  }
  CloseJournal(*outcome.backup);
  outcome.backup->unfinished = false;
  PruneBackups(target.root);
  NoteWhatChanged(storePath, target.slot, *outcome.backup);
  return outcome;
}

}  // namespace quillmarch
