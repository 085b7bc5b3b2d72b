#include "operations/Restore.h"

#include <algorithm>
#include <array>

#include "operations/GameFiles.h"
#include "save/SaveText.h"
#include "save/SlotHeader.h"
#include "save/StoredValue.h"
#include "store/Store.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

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
    if (save && !save->empty()) return ScanFields(StoredValue(*save).Text());
    return {};
  }
};

// The cloud files a backup holds, by their name in the cloud folder.
std::optional<std::string> BackupCloudFile(const Backup& backup, std::string_view name) {
  for (const BackupFile& file : backup.files) {
    if (file.kind == BackupFile::Kind::kCloud &&
        Utf8FromPath(PathFromUtf8(file.originalPath).filename()) == name)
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
    plain = HeaderDate(StoredValue(*entries.header).ToUtf8());
  return {plain, inGeneral(GeneralText(entries.general)), inGeneral(entries.cloudGeneral)};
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
  const std::optional<std::string> old = GeneralText(saved.general);
  if (!old) return std::nullopt;
  return EditStoredGeneral(
      now.general,
      [&](const std::string& present) { return CopyGeneralHeader(present, *old, slot); },
      "Cannot restore the header of slot " + std::string(SlotName(slot)) +
          " in the store's \"general\": it is not text the editor can keep whole");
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
      if (file.originalPath == *path)
        return Utf8FromPath(PathFromUtf8(chosen.folder) / PathFromUtf8(file.name));
    }
    return std::nullopt;
  };
  SlotEntries saved;
  {
    Store backupStore(Utf8FromPath(PathFromUtf8(chosen.folder) / PathFromUtf8(storeFile.name)));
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
