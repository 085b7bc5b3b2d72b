#include "operations/Restore.h"

#include <algorithm>
#include <array>

#include "operations/GameFiles.h"
#include "operations/SlotCopies.h"
#include "save/Json.h"
#include "save/SaveText.h"
#include "save/SlotHeader.h"
#include "save/StoredValue.h"
#include "store/Store.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

// One slot's entries as one set of the game's files holds them, whole; none where a copy
// holds nothing (see SlotCopies).
struct SlotEntries {
  std::optional<std::string> save;     // the store's, as stored
  std::optional<std::string> header;   // the store's plain key, as stored
  std::optional<std::string> general;  // the store's, as stored
  std::optional<std::string> cloudSave;
  std::optional<std::string> cloudGeneral;
  std::optional<std::string> shownHeader;  // the one the load screen shows, UTF-8
  FieldValues loadedValues;                // of the save the game loads
  // The header of the slot in each copy (UTF-8): the plain key, the store's `general`, the
  // cloud's.
  std::array<std::optional<std::string>, 3> headers;
  // Whether the rows were there at all, and whether the cloud file was not (a backup's).
  bool saveRow = false;
  bool headerRow = false;
  bool cloudAbsent = false;
};

SlotEntries ReadEntries(const SlotCopies& copies) {
  SlotEntries entries{copies.StoreSaveBytes(),
                      copies.PlainHeaderBytes(),
                      copies.StoreGeneralBytes(),
                      copies.CloudSave(),
                      copies.CloudGeneral(),
                      std::nullopt,
                      {},
                      {}};
  if (const std::optional<SlotCopies::Header> shown = copies.ShownHeader())
    entries.shownHeader = shown->text;
  if (!copies.Empty())
    // A restore is how a damaged slot is mended: its save is read as it is.
    copies.WithLoadedSave([&](EncodedText save) { entries.loadedValues = ScanFields(save); },
                          DamagedSaves::kTake);
  const auto inGeneral = [&](const std::optional<std::string>& general) {
    return general ? GeneralHeader(*general, copies.slot()) : std::nullopt;
  };
  if (entries.header) entries.headers[0] = StoredValue(*entries.header).ToUtf8();
  entries.saveRow = copies.HasSaveRow();
  entries.headerRow = copies.HasHeaderRow();
  entries.headers[1] = inGeneral(copies.StoreGeneral());
  entries.headers[2] = inGeneral(copies.CloudGeneral());
  return entries;
}

// The cloud files a backup holds, by their name in the cloud folder.
const BackupFile* BackupCloudFile(const Backup& backup, std::string_view name) {
  for (const BackupFile& file : backup.files) {
    if (file.kind == BackupFile::Kind::kCloud &&
        Utf8FromPath(PathFromUtf8(file.originalPath).filename()) == name)
      return &file;
  }
  return nullptr;
}

const BackupFile& BackupStoreFile(const Backup& backup) {
  if (const BackupFile* store = StoreFileOf(backup)) return *store;
  throw Failure("The backup \"" + backup.folder + "\" holds no store");
}

// A backup taken before its files had digests is checked as the game would read it: every
// entry of the slot it holds must be JSON.
void CheckEntriesAreJson(const SlotEntries& saved, const Backup& backup, SlotEntry entry) {
  const auto check = [&](const std::optional<std::string>& utf8, const std::string& file) {
    if (utf8 && !IsJsonText(*utf8))
      throw Failure("The backup's copy \"" + file + "\" is damaged: the slot's entries in it " +
                    "are not JSON")
          .NothingChanged();
  };
  const std::string store = CopyPath(backup, BackupStoreFile(backup));
  check(saved.save ? std::optional(StoredValue(*saved.save).ToUtf8()) : std::nullopt, store);
  check(saved.headers[0], store);
  check(saved.general ? GeneralText(saved.general) : std::nullopt, store);
  if (const BackupFile* file = BackupCloudFile(backup, EntryKey(entry)))
    check(saved.cloudSave, CopyPath(backup, *file));
  if (const BackupFile* file = BackupCloudFile(backup, kGeneralKey))
    check(saved.cloudGeneral, CopyPath(backup, *file));
}

std::string CompanyName(const std::optional<std::string>& header) {
  return header ? ReadHeaderFacts(*header).name.value_or("(no name)") : "(no header)";
}

// A restore over a slot the game saved since the backup would throw that play away; one over
// a slot that now holds an older save or another company's would replace that save.
// A header dated as the backup's change left it (a copy or import) is no save since.
void CheckNotSavedSince(const SlotEntries& now, const SlotEntries& saved, Slot slot,
                        const std::optional<std::string>& dateAfterChange) {
  for (std::size_t i = 0; i < now.headers.size(); ++i) {
    if (!now.headers[i]) continue;
    if (!saved.headers[i]) {
      // The slot was empty before the change: a header the change did not leave is the game's.
      const std::optional<std::string> nowDate = HeaderDate(*now.headers[i]);
      if (nowDate == dateAfterChange) continue;
      throw PlaySavedSince("The game saved slot " + std::string(SlotName(slot)) + " on " +
                           nowDate.value_or("(no date)") + " (\"" + CompanyName(now.headers[i]) +
                           "\"), after this backup, which holds the slot empty; restoring it " +
                           "would empty the slot and throw that play away.");
    }
    const std::optional<std::string> nowDate = HeaderDate(*now.headers[i]);
    const std::optional<std::string> savedDate = HeaderDate(*saved.headers[i]);
    if (!nowDate || !savedDate || *nowDate == *savedDate || nowDate == dateAfterChange) continue;
    const std::string nowName = CompanyName(now.headers[i]);
    const std::string savedName = CompanyName(saved.headers[i]);
    if (*nowDate < *savedDate || nowName != savedName) {
      std::string message = "Slot " + std::string(SlotName(slot)) + " now holds another save (\"";
      message.append(nowName).append("\", saved ").append(*nowDate);
      message.append(") than this backup (\"").append(savedName).append("\", saved ");
      message.append(*savedDate).append("); restoring it would replace that save.");
      throw PlaySavedSince(message);
    }
    throw PlaySavedSince("The game saved slot " + std::string(SlotName(slot)) + " on " + *nowDate +
                         ", after this backup (" + *savedDate +
                         "); restoring it would throw that play away.");
  }
}

// A `general` text given the backup's header of an entry: null where the backup's holds none
// (the entry was empty then), no member where the backup's had none at all; the whole backup's
// text where there is none now.
std::optional<std::string> RestoredGeneral(const std::optional<std::string>& present,
                                           const std::string& old, SlotEntry entry) {
  if (!present) return old;
  if (GeneralHeader(old, entry)) return CopyGeneralHeader(*present, old, entry);
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(old);
  if (members && LastMemberNamed(*members, EntryName(entry)) == nullptr)
    return GeneralWithoutHeader(*present, entry);
  return GeneralWithHeader(*present, entry, std::nullopt);
}

// The entries a restore puts back: the slot's save and its level snapshots.
std::array<SlotEntry, 1 + kSnapshotLevels> EntriesOf(Slot slot) {
  return {SlotEntry{slot, 0}, SlotEntry{slot, 1}, SlotEntry{slot, 2}, SlotEntry{slot, 3},
          SlotEntry{slot, 4}};
}

using EntryStates = std::array<SlotEntries, 1 + kSnapshotLevels>;

// A `general` text that a restore edits entry by entry.
struct GeneralBeingRestored {
  std::optional<std::string> text;
  bool changed = false;
  void Take(std::optional<std::string> edited) {
    if (!edited) return;
    text = std::move(edited);
    changed = true;
  }
};

// Puts back one row: the backup's value where it differs now; where the backup held nothing
// and the row holds something now, the empty value, or no row where there was none.
void RestoreRow(const std::optional<std::string>& present, const std::optional<std::string>& old,
                bool hadRow, std::string key, const std::string& empty, ChangeSet& planned) {
  if (old && present != old)
    planned.rows.push_back({std::move(key), *old});
  else if (!old && present)
    planned.rows.push_back({std::move(key), hadRow ? empty : "", !hadRow});
}

// The store's `general` given the backup's header of one entry.
std::optional<std::string> RestoredStoreGeneral(const GeneralBeingRestored& general,
                                                const SlotEntries& saved, SlotEntry entry) {
  const std::optional<std::string> old = GeneralText(saved.general);
  if (!old) return std::nullopt;
  if (!general.text) return saved.general;
  return EditStoredGeneral(
      general.text,
      [&](const std::string& present) { return RestoredGeneral(present, *old, entry); },
      "Cannot restore the header of slot " + EntryName(entry) +
          " in the store's \"general\": it is not text the editor can keep whole");
}

// Every entry the backup holds, put back where it differs now, also where it is missing now
// (a deleted row or cloud file is made again); an entry that was empty then is emptied again
// as the game empties a slot (the save "", the header null) in every copy. `copies` are the
// present ones, in EntriesOf's order.
ChangeSet PlanRestore(const EntryStates& now, const EntryStates& saved, Slot slot,
                      const std::vector<SlotCopies>& copies) {
  ChangeSet planned;
  const std::array<SlotEntry, 1 + kSnapshotLevels> entries = EntriesOf(slot);
  GeneralBeingRestored storeGeneral{now[0].general};
  GeneralBeingRestored cloudGeneral{now[0].cloudGeneral};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const SlotEntry entry = entries[i];
    RestoreRow(now[i].save, saved[i].save, saved[i].saveRow, EntryKey(entry), "", planned);
    RestoreRow(now[i].header, saved[i].header, saved[i].headerRow, EntryName(entry),
               StoredValue::FromUtf8("null"), planned);
    storeGeneral.Take(RestoredStoreGeneral(storeGeneral, saved[i], entry));
    if (const std::optional<std::string>& path = copies[i].CloudSavePath()) {
      if (saved[i].cloudSave && now[i].cloudSave != saved[i].cloudSave)
        planned.files.push_back({*path, *saved[i].cloudSave});
      if (!saved[i].cloudSave && now[i].cloudSave)
        planned.files.push_back({*path, "", saved[i].cloudAbsent});
    }
    if (copies[i].CloudGeneralPath() && saved[i].cloudGeneral)
      cloudGeneral.Take(RestoredGeneral(cloudGeneral.text, *saved[i].cloudGeneral, entry));
  }
  if (storeGeneral.changed) planned.rows.push_back({kGeneralKey, *storeGeneral.text});
  if (cloudGeneral.changed)
    planned.files.push_back({*copies[0].CloudGeneralPath(), *cloudGeneral.text});
  return planned;
}

// How a change shows a value where the slot holds none (an emptied slot).
constexpr const char* kNoValue = "(none)";

std::vector<FieldChange> ValueChanges(const FieldValues& before, const FieldValues& after) {
  std::vector<FieldChange> changes;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i])
      changes.push_back({i, before[i].value_or(kNoValue), after[i].value_or(kNoValue)});
  }
  return changes;
}

Backup ChooseBackup(const std::string& backupRoot, const std::optional<std::string>& id) {
  const std::vector<Backup> backups = ListBackups(backupRoot);
  if (backups.empty()) throw Failure("There is no backup in \"" + backupRoot + "\"");
  const auto chosen = std::find_if(backups.begin(), backups.end(), [&](const Backup& backup) {
    return id ? backup.id == *id : !backup.damage && backup.reason == BackupReason::kWrite;
  });
  if (chosen != backups.end()) return *chosen;
  if (id) throw Failure("There is no backup \"" + *id + "\" in \"" + backupRoot + "\"");
  // Every backup a Write took is damaged: the newest one is named, with what is wrong.
  const auto damaged = std::find_if(backups.begin(), backups.end(), [](const Backup& backup) {
    return backup.reason == BackupReason::kWrite;
  });
  if (damaged != backups.end())
    throw Failure("The newest backup a Write took, \"" + damaged->folder +
                  "\", is damaged: " + damaged->damage.value_or("it cannot be read") +
                  "; no backup a Write took is sound. Name another with its ID (quillmarch-cli " +
                  "backups lists them)")
        .NothingChanged();
  throw Failure("There is no backup that a Write took in \"" + backupRoot + "\"");
}

}  // namespace

RestoreResult RestoreBackup(const std::string& backupRoot, const RestoreRequest& request) {
  RestoreResult result{ChooseBackup(backupRoot, request.id), {}, {}, std::nullopt};
  const Backup& chosen = result.restored;
  if (chosen.damage)
    throw Failure("The backup \"" + chosen.folder + "\" is damaged: " + *chosen.damage)
        .NothingChanged();
  if (!chosen.slot)
    throw Failure("The backup \"" + chosen.id + "\" names no slot, so it cannot be restored; " +
                  "its files are in \"" + chosen.folder + "\"");
  CheckBackupWhole(chosen);
  const Slot slot = *chosen.slot;
  const std::array<SlotEntry, 1 + kSnapshotLevels> entries = EntriesOf(slot);
  const BackupFile& storeFile = BackupStoreFile(chosen);
  const BackupFile* cloudGeneral = BackupCloudFile(chosen, kGeneralKey);
  const auto original = [](const BackupFile* file) {
    return file ? std::optional(file->originalPath) : std::nullopt;
  };
  // A file that was not there when the backup was taken has no copy: it held nothing.
  const auto copy = [&](const BackupFile* file) {
    return file && !file->absent ? std::optional(CopyPath(chosen, *file)) : std::nullopt;
  };
  // The cloud files the backup names, entry by entry; a file it does not name stays as it is.
  std::array<const BackupFile*, 1 + kSnapshotLevels> cloudSaves{};
  for (std::size_t i = 0; i < entries.size(); ++i)
    cloudSaves[i] = BackupCloudFile(chosen, EntryKey(entries[i]));
  // A backup whose copies have digests was checked whole; it may hold a slot the game refused
  // (a rescue's or a mend's backup), which its undo puts back as it was.
  const bool digests =
      std::all_of(chosen.files.begin(), chosen.files.end(),
                  [](const BackupFile& file) { return file.absent || !file.digest.empty(); });
  EntryStates saved;
  {
    Store backupStore = OpenStore(CopyPath(chosen, storeFile));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      saved[i] = ReadEntries(SlotCopies(backupStore, CopyPath(chosen, storeFile), entries[i],
                                        {copy(cloudSaves[i]), copy(cloudGeneral)}));
      saved[i].cloudAbsent = cloudSaves[i] != nullptr && cloudSaves[i]->absent;
      if (!digests) CheckEntriesAreJson(saved[i], chosen, entries[i]);
    }
  }

  ChangeOutcome outcome = ChangeGameFiles(
      storeFile.originalPath, {backupRoot, slot, BackupReason::kBeforeRestore}, WriteMode::kWrite,
      [&](Store& store) {
        std::vector<SlotCopies> copies;
        EntryStates now;
        for (std::size_t i = 0; i < entries.size(); ++i) {
          copies.emplace_back(
              store, storeFile.originalPath, entries[i],
              SlotCopies::CloudFiles{original(cloudSaves[i]), original(cloudGeneral)});
          now[i] = ReadEntries(copies.back());
        }
        if (!request.force) CheckNotSavedSince(now[0], saved[0], slot, chosen.headerDateAfter);
        result.changes = ValueChanges(now[0].loadedValues, saved[0].loadedValues);
        ChangeSet planned = PlanRestore(now, saved, slot, copies);
        // The header the restore leaves: a restore of this restore's own backup then finds
        // the slot as this restore left it, no play saved since.
        if (saved[0].headers[0]) planned.headerDateAfter = HeaderDate(*saved[0].headers[0]);
        return planned;
      });
  result.changedFiles = std::move(outcome.changedFiles);
  result.backup = std::move(outcome.backup);
  return result;
}

}  // namespace quillmarch
