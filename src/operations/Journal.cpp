/*
 * Records what a change will write as a tab-separated journal, and uses that record to undo a
 * change that was cut short. FinishInterruptedChanges goes through the backups under a root and
 * hands an unfinished one to PutBackChange once the game is closed. PutBackChange compares the
 * live rows and files with the backup and with the journal's fingerprints before it writes any of
 * them back; one that matches neither stops the whole put back. The CheckNoInterruptedChange
 * functions refuse work on a store for as long as such a backup is still waiting.
 */
#include "operations/Journal.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/Failure.h"
#include "common/Fingerprint.h"
#include "operations/Checks.h"
#include "operations/SlotCopies.h"
#include "store/Store.h"
#include "system/Files.h"
#include "system/GameProcess.h"

namespace quillmarch {
namespace {

namespace fs = std::filesystem;

// JournalText writes this as the first line and ReadJournal accepts no other, so a changed heading
// would leave the journals already on disk unreadable.
constexpr std::string_view kHeading = "quillmarch journal 1";

std::string JournalPath(const Backup& backup) {
  return Utf8FromPath(PathFromUtf8(backup.folder) / kJournalFile);
}

// Splits a line at its first two tabs only: "row", fingerprint, key. The name comes last, so a tab
// inside a key or path stays part of it. A line that fits no kind is refused rather than skipped,
// since a skipped row would be left out of the put back unnoticed.
Journal ReadJournal(const Backup& backup) {
  const std::optional<std::string> text = ReadWholeFile(JournalPath(backup));
  if (!text) throw Failure("Cannot read \"" + JournalPath(backup) + "\"");
  std::istringstream lines(*text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeading)
    throw Failure("\"" + JournalPath(backup) + "\" is not a journal this program wrote");
  Journal journal;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find('\t');
    const std::string kind = line.substr(0, first);
    // Without a first tab there is nothing to search after: npos + 1 would wrap round to 0.
    const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (kind == "store" && first != std::string::npos) {
      journal.store = line.substr(first + 1);
    } else if ((kind == "row" || kind == "file") && second != std::string::npos) {
      std::string fingerprint = line.substr(first + 1, second - first - 1);
      std::string name = line.substr(second + 1);
      if (kind == "row")
        journal.rows.push_back({std::move(name), std::move(fingerprint)});
      else
        journal.files.push_back({std::move(name), std::move(fingerprint)});
    } else {
      throw Failure("\"" + JournalPath(backup) + "\" is damaged: a line cannot be read");
    }
  }
  // Catches both a journal that ends before its store line and a store line with nothing after the
  // tab.
  if (journal.store.empty())
    throw Failure("\"" + JournalPath(backup) + "\" is damaged: it names no store");
  return journal;
}

// Where a row or file of the change stands now.
enum class State { kAsBefore, kChanged, kOther };

// Compares paths as plain text, so a journal must spell a path just as the backup does. The
// pointer leads into `backup.files` and is good only while that backup lives.
const BackupFile* BackedUp(const Backup& backup, const std::string& path) {
  for (const BackupFile& file : backup.files) {
    if (file.originalPath == path) return &file;
  }
  return nullptr;
}

// Asks first whether the rows equal the saved ones, so a change that gave a row the bytes it
// already had counts as not made. Several rows can match a key, and all must carry the change's
// bytes: of two rows, one with the journal's fingerprint and one without give kOther.
State RowState(Store& live, Store& saved, const Journal::Row& row) {
  const std::vector<Store::KeyedValue> now = live.RowsMatching(row.key);
  if (now == saved.RowsMatching(row.key)) return State::kAsBefore;
  // The backup does hold rows here, or the two empty lists would have been equal above. Only a
  // change that removes the key accounts for their absence.
  if (now.empty()) return row.fingerprint == kRemovedMark ? State::kChanged : State::kOther;
  for (const Store::KeyedValue& value : now) {
    if (!value.value || Fingerprint::Of(*value.value) != row.fingerprint) return State::kOther;
  }
  return State::kChanged;
}

// The same question as RowState, for a whole file. An unreadable file throws instead of counting
// as removed, because a wrong answer here would decide what gets overwritten.
State FileState(const Backup& backup, const Journal::File& file) {
  const BackupFile* saved = BackedUp(backup, file.path);
  if (saved == nullptr) return State::kOther;  // the manifest does not know it
  const std::optional<std::string> now = ReadWholeFile(file.path);
  std::error_code error;
  // Asked apart from the read, which gives none both for a missing file and for one that cannot be
  // read.
  const bool exists = fs::exists(PathFromUtf8(file.path), error);
  if (saved->absent && !exists) return State::kAsBefore;
  if (!now) {
    if (exists) throw Failure("Cannot read \"" + file.path + "\"");
    // Removed by the change, or by someone else since.
    return file.fingerprint == kRemovedMark ? State::kChanged : State::kOther;
  }
  // A file that was absent has no copy to compare with. A copy that cannot be read gives none,
  // which never equals `now`, so the fingerprint then decides.
  if (!saved->absent && ReadWholeFile(CopyPath(backup, *saved)) == now) return State::kAsBefore;
  return Fingerprint::Of(*now) == file.fingerprint ? State::kChanged : State::kOther;
}

// Removes the temporary files a replacement cut short leaves beside the files of the change,
// and SQLite's journal of a transaction killed before it wrote its header (SQLite ignores one
// whose header is zero, and leaves it; a hot one it has rolled back by now).
void RemoveTemporaryFiles(const Journal& journal) {
  // While SQLite still has a change to roll back, this journal is what it rolls back from, so it
  // is removed only when there is none.
  if (!HasUnfinishedChange(journal.store)) RemoveDurably(StoreJournalOf(journal.store));
  RemoveDurably(TemporaryOf(journal.store));
  for (const Journal::File& file : journal.files) RemoveDurably(TemporaryOf(file.path));
}

// Gives the start of a sentence without its full stop, as the callers go on with what became of
// the change. A "?" stands for the slot where the backup names none.
std::string ChangeNamed(const Backup& backup, const std::string& store) {
  return "A change to slot " + std::string(backup.slot ? SlotName(*backup.slot) : "?") + " of \"" +
         store + "\" on " + ShownTime(backup.time) + " was interrupted";
}

}  // namespace

// One entry takes one line, so a key or path must hold no line break.
std::string JournalText(const Journal& journal) {
  std::string text = std::string(kHeading) + "\n";
  text += "store\t" + journal.store + "\n";
  for (const Journal::Row& row : journal.rows)
    text += "row\t" + row.fingerprint + "\t" + row.key + "\n";
  for (const Journal::File& file : journal.files)
    text += "file\t" + file.fingerprint + "\t" + file.path + "\n";
  return text;
}

void CloseJournal(const Backup& backup) {
  // The change's temporary files are all renamed by now.
  RemoveDurably(JournalPath(backup));
}

// Sorts out the state of everything first, then writes the rows, then the files, and removes the
// journal near the end. A failure on the way leaves the journal in place, and the next run finds
// what was already put back to be kAsBefore and goes on with the rest.
PutBackOutcome PutBackChange(const Backup& backup) {
  const Journal journal = ReadJournal(backup);
  const BackupFile* storeCopy = BackedUp(backup, journal.store);
  if (storeCopy == nullptr || storeCopy->absent)
    throw Failure("The backup \"" + backup.folder + "\" holds no copy of \"" + journal.store +
                  "\"");
  // These point into `journal`, which must not change while they are in use.
  std::vector<const Journal::Row*> rowsToPutBack;
  std::vector<const Journal::File*> filesToPutBack;
  bool savedSince = false;
  {
    // Opening the store lets SQLite roll back a commit the change had not finished.
    Store live = OpenStore(journal.store);
    // The backup's copy is opened as a database of its own, so that its rows can be compared and
    // fetched by key.
    Store saved = OpenStore(CopyPath(backup, *storeCopy));
    for (const Journal::Row& row : journal.rows) {
      const State state = RowState(live, saved, row);
      savedSince = savedSince || state == State::kOther;
      if (state == State::kChanged) rowsToPutBack.push_back(&row);
    }
    for (const Journal::File& file : journal.files) {
      const State state = FileState(backup, file);
      savedSince = savedSince || state == State::kOther;
      if (state == State::kChanged) filesToPutBack.push_back(&file);
    }
    // One transaction for all rows: a failure half way leaves the live store with none of them put
    // back. It is skipped where no row has to change.
    if (!savedSince && !rowsToPutBack.empty()) {
      StoreTransaction transaction(live, StoreTransaction::Kind::kImmediate);
      for (const Journal::Row* row : rowsToPutBack)
        live.ReplaceRows(row->key, saved.RowsMatching(row->key));
      transaction.Commit();
    }
  }
  // The rows are committed and both stores out of scope before the first file is touched.
  if (!savedSince) {
    for (const Journal::File* file : filesToPutBack) {
      // The entry is there: FileState gives kOther for a path the backup does not know, so such a
      // file never gets on this list.
      const BackupFile& saved = *BackedUp(backup, file->path);
      if (saved.absent)
        RemoveDurably(file->path);
      else
        CopyFileWhole(CopyPath(backup, saved), file->path);
    }
  }
  // Done before the journal goes, as the journal is what names the files whose temporaries have to
  // be found.
  RemoveTemporaryFiles(journal);
  RemoveDurably(JournalPath(backup));
  // The backup is kept here because it holds a state that the live files no longer have.
  if (savedSince) return PutBackOutcome::kSavedSince;
  DiscardBackup(backup);
  return PutBackOutcome::kPutBack;
}

// A failure with one backup becomes a line of the answer, and the loop goes on to the next, so one
// change that cannot be put back does not hold up the others.
std::vector<std::string> FinishInterruptedChanges(const std::string& root) {
  RemoveHalfMadeBackups(root);
  std::vector<std::string> said;
  for (const Backup& backup : ListBackups(root)) {
    if (!backup.unfinished) continue;
    const BackupFile* store = StoreFileOf(backup);
    const std::string storePath = store ? store->originalPath : "(no store)";
    const std::string change = ChangeNamed(backup, storePath);
    try {
      // A running game could write the same files while they are compared and put back, so the
      // change is left untouched until a later start.
      CheckGameClosed(storePath);
    } catch (const Failure&) {
      said.push_back(change + "; close the game, then start Quillmarch again to put the slot " +
                     "back as it was before it.");
      continue;
    }
    try {
      if (PutBackChange(backup) == PutBackOutcome::kPutBack) {
        said.push_back(change + "; every copy of the slot was put back as it was before it.");
      } else {
        said.push_back(change + ", and the game has saved the slot since: its save was left as " +
                       "it is. The backup \"" + backup.folder +
                       "\" holds the slot as it was before that change.");
      }
    } catch (const Failure& failure) {
      said.push_back(change + ", and it could not be put back: " + failure.Message() +
                     ". The backup \"" + backup.folder +
                     "\" holds the slot as it was before it; the next command tries again.");
    }
  }
  return said;
}

std::vector<std::string> FinishInterruptedChanges(const Environment& environment) {
  std::string root;
  try {
    root = BackupRoot(environment);
  } catch (const Failure&) {
    return {};  // no home folder: no backup was ever taken here
  }
  return FinishInterruptedChanges(root);
}

namespace {

// The change to `storePath` that was cut short and is not put back; none where there is none.
std::optional<Backup> UnfinishedChange(const std::string& root, const std::string& storePath) {
  // Paths are compared as text, so `storePath` must be absolute and spelled as the backup has it.
  // The first match in the order of ListBackups is taken.
  for (const Backup& backup : ListBackups(root)) {
    const BackupFile* store = StoreFileOf(backup);
    if (backup.unfinished && store != nullptr && store->originalPath == storePath) return backup;
  }
  return std::nullopt;
}

// The refusal while it is not put back; `loads` says which copy the game loads.
Failure NotPutBack(const Backup& backup, const std::string& storePath, std::string_view loads) {
  // Builds the refusal and leaves the throwing to the caller. `loads` lands in the middle of a
  // sentence, so it has to be a clause without capital or full stop, such as "the game may load
  // either".
  return Failure(ChangeNamed(backup, storePath) +
                 " and is not put back yet: the slot's copies (the store's, and the Steam "
                 "Cloud's where it has one) may hold different saves, and " +
                 std::string(loads) + ". Its backup \"" + backup.folder +
                 "\" holds the slot as it was before the change. Close the game and start "
                 "Quillmarch again: it puts the slot back first")
      .NothingChanged();
}

}  // namespace

void CheckNoInterruptedChange(const std::string& root, const std::string& storePath) {
  if (const std::optional<Backup> backup = UnfinishedChange(root, storePath))
    throw NotPutBack(*backup, storePath, "the game may load either");
}

// The store is opened only once an unfinished change has been found, so the usual call does no
// more than look through the backups.
void CheckNoInterruptedChange(const Environment& environment, const StoreLocation& location) {
  std::string root;
  try {
    root = BackupRoot(environment);
  } catch (const Failure&) {
    return;  // no home folder: no backup was ever taken here
  }
  const std::string storePath = AbsolutePath(location.storePath);
  const std::optional<Backup> backup = UnfinishedChange(root, storePath);
  if (!backup) return;
  // Which copy the game loads now, where the store can be read to tell.
  std::string loads = "the game may load either";
  if (backup->slot) {
    try {
      Store store = OpenStoreToRead(location.storePath);
      // Level 0 is the slot's own entry; its snapshots count from 1. An answer other than the two
      // below keeps the general wording.
      const SaveCopy loaded = SlotCopies(store, location, SlotEntry{*backup->slot, 0}).Loaded();
      if (loaded == SaveCopy::kCloud) loads = "the game loads the Steam Cloud's copy";
      if (loaded == SaveCopy::kStore) loads = "the game loads the store's copy";
    } catch (const Failure&) {
      // The refusal stands without it.
    }
  }
  throw NotPutBack(*backup, storePath, loads);
}

}  // namespace quillmarch
