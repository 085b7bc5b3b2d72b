#include "editor/Commands.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/Failure.h"
#include "editor/EditChecks.h"
#include "editor/Files.h"
#include "editor/GameProcess.h"
#include "editor/Headers.h"
#include "editor/SaveText.h"
#include "encoding/ConvertText.h"
#include "store/Store.h"

namespace quillmarch {
namespace {

constexpr const char* kGeneralKey = "general";

// One stored value as a text to work on. The game writes UTF-16LE, whose second byte is 0 for
// any text that starts with ASCII; it is worked on where it lies. Anything else is 8-bit
// Windows-1251 text, converted whole.
class StoredText {
 public:
  explicit StoredText(std::string_view bytes) : stored_(bytes) {
    if (bytes.size() == 1 || bytes[1] == '\0') {
      if (bytes.size() % 2 != 0) throw Failure("incomplete character or shift sequence");
    } else {
      converted_ = ConvertText(bytes, "Windows-1251", "UTF-8");
    }
  }

  bool IsEightBit() const { return converted_.has_value(); }
  EncodedText Text() const {
    if (converted_) return {*converted_, TextEncoding::kUtf8};
    return {stored_, TextEncoding::kUtf16Le};
  }
  std::string ToUtf8() const {
    return converted_ ? *converted_ : ConvertText(stored_, "UTF-16LE", "UTF-8");
  }
  // The text in the game's own encoding, from its UTF-8 form.
  static std::string FromUtf8(std::string_view utf8) {
    return ConvertText(utf8, "UTF-8", "UTF-16LE");
  }

 private:
  std::string_view stored_;
  std::optional<std::string> converted_;
};

Failure NoSave(Slot slot) {
  return Failure("Slot " + std::string(SlotName(slot)) + " holds no save.");
}

// A text without cash is no save this editor knows: a Write would change nothing in it.
Failure NoKnownSave(Slot slot) {
  return Failure("Slot " + std::string(SlotName(slot)) +
                 " holds no save that this editor knows: it has no cash.");
}

std::string CloudFile(const std::string& folder, std::string_view name) {
  return TextOf(PathOf(folder) / PathOf(std::string(name)));
}

// The value of the last row of a key, copied; none without a row.
std::optional<std::string> LastValue(Store& store, std::string_view key) {
  std::optional<std::string> value;
  store.ForEachValue(key, [&](std::string_view bytes) { value = std::string(bytes); });
  return value;
}

std::optional<std::string> StoredGeneralText(const std::optional<std::string>& bytes) {
  if (!bytes || bytes->empty()) return std::nullopt;
  return StoredText(*bytes).ToUtf8();
}

// The Steam build asks the player which copy to load when both `general` copies hold the
// slot's header and their dates differ. The editor refuses to choose for them.
void CheckCopiesAgree(const std::optional<std::string>& storeGeneral,
                      const std::optional<std::string>& cloudGeneral, Slot slot) {
  if (!storeGeneral || !cloudGeneral) return;
  const std::optional<std::string> local = GeneralHeader(*storeGeneral, slot);
  const std::optional<std::string> cloud = GeneralHeader(*cloudGeneral, slot);
  if (!local || !cloud) return;
  const std::optional<std::string> localDate = HeaderDate(*local);
  const std::optional<std::string> cloudDate = HeaderDate(*cloud);
  if (localDate == cloudDate) return;
  throw Failure("The game keeps two copies of slot " + std::string(SlotName(slot)) +
                " that disagree: the store's is dated " + localDate.value_or("(none)") +
                ", the Steam Cloud's " + cloudDate.value_or("(none)") +
                ", so the game would ask which to load. Start the game, load the slot, save and "
                "quit; then edit it here.");
}

// A rollback journal beside the store whose header is not zeroed holds a change that was
// never finished. SQLite would roll it back into the store; the editor leaves that to the game.
void CheckNoUnfinishedChange(const std::string& storePath) {
  const std::string journal = storePath + "-journal";
  std::ifstream file(PathOf(journal), std::ios::binary);
  char header[8] = {};
  if (!file || !file.read(header, sizeof header)) return;
  for (const char byte : header) {
    if (byte != 0) {
      throw Failure("The store has an unfinished change in \"" + journal +
                    "\". Start the game and quit it once, so that the change is finished or "
                    "undone; then edit.");
    }
  }
}

void CheckCanReplace(const std::string& path) {
  if (!CanReplace(path)) throw Failure("Cannot write \"" + path + "\": it is read-only.");
  const std::string folder = TextOf(PathOf(path).parent_path());
  if (!CanCreateIn(folder))
    throw Failure("Cannot write in the folder \"" + folder + "\": it is read-only.");
}

// What a Write makes of the save text it edits.
struct EditedSave {
  std::optional<std::string> storeValue;  // UTF-16LE; none: the store's slot stays
  std::optional<std::string> cloudValue;  // UTF-8; none: the cloud file stays
  std::vector<FieldChange> changes;
  FieldValues values;  // of the new text
  std::exception_ptr failure;
};

// Edits the store's own copy of the save. Every row of the slot key is read; the last one
// counts, but any row that cannot be decoded fails the command.
EditedSave EditStoreCopy(Store& store, Slot slot, const FieldEdits& edits) {
  std::optional<EditedSave> last;
  store.ForEachValue(SlotKey(slot), [&](std::string_view bytes) {
    last.reset();
    if (bytes.empty()) return;
    const StoredText save(bytes);
    EditedSave edited;
    try {
      if (!HoldsCash(save.Text())) throw NoKnownSave(slot);
      EditedText text = EditFields(save.Text(), edits);
      edited.changes = std::move(text.changes);
      if (save.IsEightBit()) {
        // Stored back as the game stores it, and only when a value changes.
        if (text.bytes) edited.storeValue = StoredText::FromUtf8(*text.bytes);
      } else {
        edited.storeValue = std::move(text.bytes);
      }
      if (edited.storeValue)
        edited.values = ScanFields({*edited.storeValue, TextEncoding::kUtf16Le});
    } catch (const Failure&) {
      edited.failure = std::current_exception();  // only the last row's failure counts
    }
    last = std::move(edited);
  });
  if (!last) throw NoSave(slot);
  if (last->failure) std::rethrow_exception(last->failure);
  return std::move(*last);
}

// Edits the Steam Cloud's copy, which the game loads first; the store's takes the same text.
EditedSave EditCloudCopy(const std::string& text, Slot slot, const FieldEdits& edits) {
  const EncodedText save{text, TextEncoding::kUtf8};
  if (!HoldsCash(save)) throw NoKnownSave(slot);
  EditedText edited = EditFields(save, edits);
  EditedSave result;
  result.changes = std::move(edited.changes);
  if (edited.bytes) {
    result.values = ScanFields({*edited.bytes, TextEncoding::kUtf8});
    result.storeValue = StoredText::FromUtf8(*edited.bytes);
    result.cloudValue = std::move(edited.bytes);
  }
  return result;
}

// A stored header given the save's values, in the game's encoding; none when it stays.
std::optional<std::string> SyncStoredHeader(const std::optional<std::string>& bytes,
                                            const FieldValues& values) {
  if (!bytes || bytes->empty()) return std::nullopt;
  const StoredText header(*bytes);
  std::optional<std::string> synced = SyncHeader(header.Text(), values);
  if (synced && header.IsEightBit()) return StoredText::FromUtf8(*synced);
  return synced;
}

// The store's `general` given the save's values, in the game's encoding; none when it stays.
std::optional<std::string> SyncStoredGeneral(const std::optional<std::string>& bytes, Slot slot,
                                             const FieldValues& values) {
  const std::optional<std::string> text = StoredGeneralText(bytes);
  if (!text) return std::nullopt;
  const std::optional<std::string> synced = SyncGeneralHeader(*text, slot, values);
  if (!synced) return std::nullopt;
  // Written back only when its UTF-8 form holds every character of the stored one.
  if (StoredText::FromUtf8(*text) != *bytes)
    throw Failure("Cannot change the header of slot " + std::string(SlotName(slot)) +
                  " in the store's \"general\": it is not text the editor can keep whole");
  return StoredText::FromUtf8(*synced);
}

// What a command changes in the game's files: rows of the store (stored bytes) and whole
// files (the cloud's), each in the order the game itself writes them.
struct RowChange {
  std::string key;
  std::string bytes;
};
struct FileChange {
  std::string path;
  std::string bytes;
};
struct ChangeSet {
  std::vector<RowChange> rows;
  std::vector<FileChange> files;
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

void CheckCanChange(const std::string& storePath, const ChangeSet& changes) {
  if (!changes.rows.empty()) CheckCanReplace(storePath);
  for (const FileChange& file : changes.files) CheckCanReplace(file.path);
}

std::vector<BackupFile> BackupFilesOf(const std::string& storePath, const ChangeSet& changes) {
  std::vector<BackupFile> files{{BackupFile::Kind::kStore, "file__0.localstorage", storePath}};
  for (const FileChange& file : changes.files) {
    files.push_back(
        {BackupFile::Kind::kCloud, "cloud-" + TextOf(PathOf(file.path).filename()), file.path});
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
        throw Failure(std::string(failure.what()) + ". Some files were changed and could not be " +
                      "put back; they are all in the backup \"" + outcome.backup->folder +
                      "\" (quillmarch-cli restore " + outcome.backup->id + ").");
      }
      DiscardBackup(*outcome.backup);
      throw Failure(std::string(failure.what()) + ". Nothing was changed.");
    }
    outcome.changedFiles.push_back(file.path);
  }
}

// The steps every change of the game's files takes, in order: check that the game is closed
// and nothing is unfinished; plan, inside one immediate transaction, so that the text changed
// is the text read; check that every file and folder can be written; back up; write the
// store's rows and commit; replace each file. A dry run stops before the backup.
ChangeOutcome ChangeGameFiles(const std::string& storePath, const BackupTarget& target,
                              WriteMode mode, const std::function<ChangeSet(Store&)>& plan) {
  CheckGameClosed(storePath);
  CheckNoUnfinishedChange(storePath);
  ChangeOutcome outcome;
  ChangeSet changes;
  {
    Store store(storePath);
    StoreTransaction transaction(store, StoreTransaction::Kind::kImmediate);
    changes = plan(store);
    if (changes.Empty()) return outcome;
    CheckCanChange(storePath, changes);
    if (mode == WriteMode::kDryRun) {
      if (!changes.rows.empty()) outcome.changedFiles.push_back(storePath);
      for (const FileChange& file : changes.files) outcome.changedFiles.push_back(file.path);
      return outcome;  // the transaction rolls back what it never wrote
    }
    outcome.backup =
        CreateBackup(target.root, target.slot, target.reason, BackupFilesOf(storePath, changes));
    try {
      int rows = 0;
      for (const RowChange& row : changes.rows) rows += store.UpdateValue(row.key, row.bytes);
      transaction.Commit();
      if (rows > 0) outcome.changedFiles.push_back(storePath);
    } catch (const Failure&) {
      DiscardBackup(*outcome.backup);  // the transaction leaves the store as it was
      throw;
    }
  }
  // The store is closed by now: putting it back copies over its file.
  ReplaceFilesOrPutBack(changes.files, outcome);
  PruneBackups(target.root);
  return outcome;
}

// Plans a Write: edits the copy the game loads and makes every other copy and header follow.
ChangeSet PlanWrite(Store& store, const StoreLocation& location, Slot slot, const FieldEdits& edits,
                    std::vector<FieldChange>& changes) {
  const std::string slotKey = SlotKey(slot);
  const std::optional<std::string> storeGeneral = LastValue(store, kGeneralKey);
  std::optional<std::string> cloudSave;
  std::optional<std::string> cloudGeneral;
  if (location.cloudFolder) {
    cloudGeneral = ReadWholeFile(CloudFile(*location.cloudFolder, kGeneralKey));
    CheckCopiesAgree(StoredGeneralText(storeGeneral), cloudGeneral, slot);
    cloudSave = ReadWholeFile(CloudFile(*location.cloudFolder, slotKey));
    if (cloudSave && cloudSave->empty()) cloudSave.reset();
  }

  EditedSave save =
      cloudSave ? EditCloudCopy(*cloudSave, slot, edits) : EditStoreCopy(store, slot, edits);
  CheckGameCanHold(save.changes);
  changes = std::move(save.changes);
  ChangeSet planned;
  if (!save.storeValue && !save.cloudValue) return planned;

  // Every copy of the header follows the save, as the game writes them.
  if (save.storeValue) planned.rows.push_back({slotKey, std::move(*save.storeValue)});
  if (std::optional<std::string> header =
          SyncStoredHeader(LastValue(store, SlotName(slot)), save.values))
    planned.rows.push_back({std::string(SlotName(slot)), std::move(*header)});
  if (std::optional<std::string> general = SyncStoredGeneral(storeGeneral, slot, save.values))
    planned.rows.push_back({kGeneralKey, std::move(*general)});
  if (save.cloudValue)
    planned.files.push_back(
        {CloudFile(*location.cloudFolder, slotKey), std::move(*save.cloudValue)});
  if (cloudGeneral) {
    if (std::optional<std::string> synced = SyncGeneralHeader(*cloudGeneral, slot, save.values))
      planned.files.push_back({CloudFile(*location.cloudFolder, kGeneralKey), std::move(*synced)});
  }
  return planned;
}

// One slot's entries as one set of the game's files holds them.
struct SlotEntries {
  std::optional<std::string> save;     // the store's, as stored
  std::optional<std::string> header;   // the store's plain key, as stored
  std::optional<std::string> general;  // the store's, as stored
  std::optional<std::string> cloudSave;
  std::optional<std::string> cloudGeneral;

  // The save the game loads: the cloud's where it has one.
  FieldValues LoadedValues() const {
    if (cloudSave && !cloudSave->empty()) return ScanFields({*cloudSave, TextEncoding::kUtf8});
    if (save && !save->empty()) return ScanFields(StoredText(*save).Text());
    return {};
  }
};

// The cloud files a backup holds, by their name in the cloud folder.
std::optional<std::string> BackupCloudFile(const Backup& backup, std::string_view name) {
  for (const BackupFile& file : backup.files) {
    if (file.kind == BackupFile::Kind::kCloud &&
        TextOf(PathOf(file.originalPath).filename()) == name)
      return file.originalPath;
  }
  return std::nullopt;
}

const BackupFile& BackupStoreFile(const Backup& backup) {
  for (const BackupFile& file : backup.files) {
    if (file.kind == BackupFile::Kind::kStore) return file;
  }
  throw Failure("The backup \"" + backup.folder + "\" holds no store");
}

// The entries of `slot` in `store` and in the cloud files at `cloudSave` and `cloudGeneral`.
SlotEntries ReadEntries(Store& store, Slot slot, const std::optional<std::string>& cloudSave,
                        const std::optional<std::string>& cloudGeneral) {
  SlotEntries entries{LastValue(store, SlotKey(slot)), LastValue(store, SlotName(slot)),
                      LastValue(store, kGeneralKey), std::nullopt, std::nullopt};
  if (cloudSave) entries.cloudSave = ReadWholeFile(*cloudSave);
  if (cloudGeneral) entries.cloudGeneral = ReadWholeFile(*cloudGeneral);
  return entries;
}

// The header dates of the slot in each copy: the store's plain key, its `general`, the cloud's.
std::array<std::optional<std::string>, 3> HeaderDates(const SlotEntries& entries, Slot slot) {
  const auto inGeneral = [&](const std::optional<std::string>& general) {
    const std::optional<std::string> header =
        general ? GeneralHeader(*general, slot) : std::nullopt;
    return header ? HeaderDate(*header) : std::nullopt;
  };
  std::optional<std::string> plain;
  if (entries.header && !entries.header->empty())
    plain = HeaderDate(StoredText(*entries.header).ToUtf8());
  return {plain, inGeneral(StoredGeneralText(entries.general)), inGeneral(entries.cloudGeneral)};
}

// A restore over a slot the game saved since the backup would throw that play away.
void CheckNotSavedSince(const SlotEntries& now, const SlotEntries& saved, Slot slot) {
  const auto nowDates = HeaderDates(now, slot);
  const auto savedDates = HeaderDates(saved, slot);
  for (std::size_t i = 0; i < nowDates.size(); ++i) {
    if (!nowDates[i] || !savedDates[i] || *nowDates[i] == *savedDates[i]) continue;
    throw Failure("The game saved slot " + std::string(SlotName(slot)) + " on " + *nowDates[i] +
                  ", after this backup (" + *savedDates[i] +
                  "); restoring it would throw that play away. Add --force to restore it anyway.");
  }
}

// The store's `general` with the slot's header of the backup's, in the game's encoding.
std::optional<std::string> RestoredStoreGeneral(const SlotEntries& now, const SlotEntries& saved,
                                                Slot slot) {
  const std::optional<std::string> present = StoredGeneralText(now.general);
  const std::optional<std::string> old = StoredGeneralText(saved.general);
  if (!present || !old) return std::nullopt;
  const std::optional<std::string> restored = CopyGeneralHeader(*present, *old, slot);
  if (!restored) return std::nullopt;
  if (StoredText::FromUtf8(*present) != *now.general)
    throw Failure("Cannot restore the header of slot " + std::string(SlotName(slot)) +
                  " in the store's \"general\": it is not text the editor can keep whole");
  return StoredText::FromUtf8(*restored);
}

ChangeSet PlanRestore(const SlotEntries& now, const SlotEntries& saved, Slot slot,
                      const std::optional<std::string>& cloudSavePath,
                      const std::optional<std::string>& cloudGeneralPath) {
  ChangeSet planned;
  const auto restoreRow = [&](const std::optional<std::string>& present,
                              const std::optional<std::string>& old, std::string key) {
    if (old && present != old) planned.rows.push_back({std::move(key), *old});
  };
  restoreRow(now.save, saved.save, SlotKey(slot));
  restoreRow(now.header, saved.header, std::string(SlotName(slot)));
  if (std::optional<std::string> general = RestoredStoreGeneral(now, saved, slot))
    planned.rows.push_back({kGeneralKey, std::move(*general)});
  if (cloudSavePath && saved.cloudSave && now.cloudSave != saved.cloudSave)
    planned.files.push_back({*cloudSavePath, *saved.cloudSave});
  if (cloudGeneralPath && now.cloudGeneral && saved.cloudGeneral) {
    if (std::optional<std::string> general =
            CopyGeneralHeader(*now.cloudGeneral, *saved.cloudGeneral, slot))
      planned.files.push_back({*cloudGeneralPath, std::move(*general)});
  }
  return planned;
}

std::vector<FieldChange> ValueChanges(const FieldValues& before, const FieldValues& after) {
  std::vector<FieldChange> changes;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i])
      changes.push_back({i, before[i].value_or(""), after[i].value_or("")});
  }
  return changes;
}

Backup ChooseBackup(const std::string& backupRoot, const std::optional<std::string>& id) {
  const std::vector<Backup> backups = ListBackups(backupRoot);
  if (backups.empty()) throw Failure("There is no backup in \"" + backupRoot + "\"");
  const auto chosen = std::find_if(backups.begin(), backups.end(), [&](const Backup& backup) {
    return id ? backup.id == *id : backup.reason == BackupReason::kWrite;
  });
  if (chosen != backups.end()) return *chosen;
  if (id) throw Failure("There is no backup \"" + *id + "\" in \"" + backupRoot + "\"");
  throw Failure("There is no backup that a Write took in \"" + backupRoot + "\"");
}

}  // namespace

SlotRead ReadSlot(const StoreLocation& location, Slot slot) {
  Store store(location.storePath);
  if (location.cloudFolder) {
    CheckCopiesAgree(StoredGeneralText(LastValue(store, kGeneralKey)),
                     ReadWholeFile(CloudFile(*location.cloudFolder, kGeneralKey)), slot);
    // The game loads the cloud's copy first and falls back to the store's.
    const std::string cloudPath = CloudFile(*location.cloudFolder, SlotKey(slot));
    const std::optional<std::string> cloud = ReadWholeFile(cloudPath);
    if (cloud && !cloud->empty()) return {ScanFields({*cloud, TextEncoding::kUtf8}), cloudPath};
  }
  // Every row that matches the slot key is read; the last one gives the values.
  std::optional<FieldValues> values;
  store.ForEachValue(SlotKey(slot), [&](std::string_view bytes) {
    values.reset();
    if (!bytes.empty()) values = ScanFields(StoredText(bytes).Text());
  });
  if (!values) throw NoSave(slot);
  return {*values, location.storePath};
}

WriteResult WriteSlot(const StoreLocation& location, Slot slot, const FieldEdits& edits,
                      const std::string& backupRoot, WriteMode mode) {
  WriteResult result;
  ChangeOutcome outcome = ChangeGameFiles(
      location.storePath, {backupRoot, slot, BackupReason::kWrite}, mode,
      [&](Store& store) { return PlanWrite(store, location, slot, edits, result.changes); });
  result.changedFiles = std::move(outcome.changedFiles);
  result.backup = std::move(outcome.backup);
  return result;
}

void CheckStoreOpens(const StoreLocation& location) { Store store(location.storePath); }

RestoreResult RestoreBackup(const std::string& backupRoot, const RestoreRequest& request) {
  RestoreResult result{ChooseBackup(backupRoot, request.id), {}, {}, std::nullopt};
  const Backup& chosen = result.restored;
  if (!chosen.slot)
    throw Failure("The backup \"" + chosen.id + "\" names no slot, so it cannot be restored; " +
                  "its files are in \"" + chosen.folder + "\"");
  const Slot slot = *chosen.slot;
  const BackupFile& storeFile = BackupStoreFile(chosen);
  const std::optional<std::string> cloudSavePath = BackupCloudFile(chosen, SlotKey(slot));
  const std::optional<std::string> cloudGeneralPath = BackupCloudFile(chosen, kGeneralKey);
  const auto inBackup = [&](const std::optional<std::string>& path) -> std::optional<std::string> {
    if (!path) return std::nullopt;
    for (const BackupFile& file : chosen.files) {
      if (file.originalPath == *path) return TextOf(PathOf(chosen.folder) / PathOf(file.name));
    }
    return std::nullopt;
  };
  SlotEntries saved;
  {
    Store backupStore(TextOf(PathOf(chosen.folder) / PathOf(storeFile.name)));
    saved = ReadEntries(backupStore, slot, inBackup(cloudSavePath), inBackup(cloudGeneralPath));
  }

  ChangeOutcome outcome = ChangeGameFiles(
      storeFile.originalPath, {backupRoot, slot, BackupReason::kBeforeRestore}, WriteMode::kWrite,
      [&](Store& store) {
        const SlotEntries now = ReadEntries(store, slot, cloudSavePath, cloudGeneralPath);
        if (!request.force) CheckNotSavedSince(now, saved, slot);
        result.changes = ValueChanges(now.LoadedValues(), saved.LoadedValues());
        return PlanRestore(now, saved, slot, cloudSavePath, cloudGeneralPath);
      });
  result.changedFiles = std::move(outcome.changedFiles);
  result.backup = std::move(outcome.backup);
  return result;
}

}  // namespace quillmarch
