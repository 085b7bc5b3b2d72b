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
    copies.WithLoadedSave([&](EncodedText save) { entries.loadedValues = ScanFields(save); });
  const auto inGeneral = [&](const std::optional<std::string>& general) {
    return general ? GeneralHeader(*general, copies.slot()) : std::nullopt;
  };
  if (entries.header) entries.headers[0] = StoredValue(*entries.header).ToUtf8();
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
  for (const BackupFile& file : backup.files) {
    if (file.kind == BackupFile::Kind::kStore) return file;
  }
  throw Failure("The backup \"" + backup.folder + "\" holds no store");
}

std::string CopyIn(const Backup& backup, const BackupFile& file) {
  return Utf8FromPath(PathFromUtf8(backup.folder) / PathFromUtf8(file.name));
}

// A backup taken before its files had digests is checked as the game would read it: every
// entry of the slot it holds must be JSON.
void CheckEntriesAreJson(const SlotEntries& saved, const Backup& backup) {
  const auto check = [&](const std::optional<std::string>& utf8, const std::string& file) {
    if (utf8 && !IsJsonText(*utf8))
      throw Failure("The backup's copy \"" + file + "\" is damaged: the slot's entries in it " +
                    "are not JSON. Nothing was changed.");
  };
  const std::string store = CopyIn(backup, BackupStoreFile(backup));
  check(saved.save ? std::optional(StoredValue(*saved.save).ToUtf8()) : std::nullopt, store);
  check(saved.headers[0], store);
  check(saved.general ? GeneralText(saved.general) : std::nullopt, store);
  if (const BackupFile* file = BackupCloudFile(backup, SlotKey(*backup.slot)))
    check(saved.cloudSave, CopyIn(backup, *file));
  if (const BackupFile* file = BackupCloudFile(backup, kGeneralKey))
    check(saved.cloudGeneral, CopyIn(backup, *file));
}

std::string CompanyName(const std::optional<std::string>& header) {
  return header ? ReadHeaderFacts(*header).name.value_or("(no name)") : "(no header)";
}

// A restore over a slot the game saved since the backup would throw that play away; one over
// a slot that now holds an older save or another company's would replace that save.
void CheckNotSavedSince(const SlotEntries& now, const SlotEntries& saved, Slot slot) {
  for (std::size_t i = 0; i < now.headers.size(); ++i) {
    if (!now.headers[i] || !saved.headers[i]) continue;
    const std::optional<std::string> nowDate = HeaderDate(*now.headers[i]);
    const std::optional<std::string> savedDate = HeaderDate(*saved.headers[i]);
    if (!nowDate || !savedDate || *nowDate == *savedDate) continue;
    const std::string nowName = CompanyName(now.headers[i]);
    const std::string savedName = CompanyName(saved.headers[i]);
    if (*nowDate < *savedDate || nowName != savedName) {
      std::string message = "Slot " + std::string(SlotName(slot)) + " now holds another save (\"";
      message.append(nowName).append("\", saved ").append(*nowDate);
      message.append(") than this backup (\"").append(savedName).append("\", saved ");
      message.append(*savedDate)
          .append("); restoring it would replace that save. Add --force to restore it anyway.");
      throw Failure(message);
    }
    throw Failure("The game saved slot " + std::string(SlotName(slot)) + " on " + *nowDate +
                  ", after this backup (" + *savedDate +
                  "); restoring it would throw that play away. Add --force to restore it anyway.");
  }
}

// A `general` text given the backup's header of the slot: the whole backup's text where there
// is none now.
std::optional<std::string> RestoredGeneral(const std::optional<std::string>& present,
                                           const std::string& old, Slot slot) {
  if (!present) return old;
  return CopyGeneralHeader(*present, old, slot);
}

// Every entry of the slot the backup holds, put back where it differs now, also where it is
// missing now (a deleted row or cloud file is made again).
ChangeSet PlanRestore(const SlotEntries& now, const SlotEntries& saved, Slot slot,
                      const SlotCopies& copies) {
  ChangeSet planned;
  const auto restoreRow = [&](const std::optional<std::string>& present,
                              const std::optional<std::string>& old, std::string key) {
    if (old && present != old) planned.rows.push_back({std::move(key), *old});
  };
  restoreRow(now.save, saved.save, SlotKey(slot));
  restoreRow(now.header, saved.header, std::string(SlotName(slot)));
  if (const std::optional<std::string> old = GeneralText(saved.general)) {
    const std::optional<std::string> general =
        now.general
            ? EditStoredGeneral(
                  now.general,
                  [&](const std::string& present) { return RestoredGeneral(present, *old, slot); },
                  "Cannot restore the header of slot " + std::string(SlotName(slot)) +
                      " in the store's \"general\": it is not text the editor can keep whole")
            : saved.general;
    if (general) planned.rows.push_back({kGeneralKey, *general});
  }
  if (copies.CloudSavePath() && saved.cloudSave && now.cloudSave != saved.cloudSave)
    planned.files.push_back({*copies.CloudSavePath(), *saved.cloudSave});
  if (copies.CloudGeneralPath() && saved.cloudGeneral) {
    if (std::optional<std::string> general =
            RestoredGeneral(now.cloudGeneral, *saved.cloudGeneral, slot))
      planned.files.push_back({*copies.CloudGeneralPath(), std::move(*general)});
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
    return id ? backup.id == *id : !backup.damage && backup.reason == BackupReason::kWrite;
  });
  if (chosen != backups.end()) return *chosen;
  if (id) throw Failure("There is no backup \"" + *id + "\" in \"" + backupRoot + "\"");
  throw Failure("There is no backup that a Write took in \"" + backupRoot + "\"");
}

}  // namespace

RestoreResult RestoreBackup(const std::string& backupRoot, const RestoreRequest& request) {
  RestoreResult result{ChooseBackup(backupRoot, request.id), {}, {}, std::nullopt};
  const Backup& chosen = result.restored;
  if (chosen.damage)
    throw Failure("The backup \"" + chosen.folder + "\" is damaged: " + *chosen.damage +
                  ". Nothing was changed.");
  if (!chosen.slot)
    throw Failure("The backup \"" + chosen.id + "\" names no slot, so it cannot be restored; " +
                  "its files are in \"" + chosen.folder + "\"");
  CheckBackupWhole(chosen);
  const Slot slot = *chosen.slot;
  const BackupFile& storeFile = BackupStoreFile(chosen);
  const BackupFile* cloudSave = BackupCloudFile(chosen, SlotKey(slot));
  const BackupFile* cloudGeneral = BackupCloudFile(chosen, kGeneralKey);
  const auto original = [](const BackupFile* file) {
    return file ? std::optional(file->originalPath) : std::nullopt;
  };
  // A file that was not there when the backup was taken has no copy: it held nothing.
  const auto copy = [&](const BackupFile* file) {
    return file && !file->absent ? std::optional(CopyIn(chosen, *file)) : std::nullopt;
  };
  SlotEntries saved;
  {
    Store backupStore = OpenStore(CopyIn(chosen, storeFile));
    saved = ReadEntries(SlotCopies(backupStore, CopyIn(chosen, storeFile), slot,
                                   {copy(cloudSave), copy(cloudGeneral)}));
  }
  CheckEntriesAreJson(saved, chosen);

  ChangeOutcome outcome =
      ChangeGameFiles(storeFile.originalPath, {backupRoot, slot, BackupReason::kBeforeRestore},
                      WriteMode::kWrite, [&](Store& store) {
                        const SlotCopies copies(store, storeFile.originalPath, slot,
                                                {original(cloudSave), original(cloudGeneral)});
                        const SlotEntries now = ReadEntries(copies);
                        if (!request.force) CheckNotSavedSince(now, saved, slot);
                        result.changes = ValueChanges(now.loadedValues, saved.loadedValues);
                        return PlanRestore(now, saved, slot, copies);
                      });
  result.changedFiles = std::move(outcome.changedFiles);
  result.backup = std::move(outcome.backup);
  return result;
}

}  // namespace quillmarch
