#include "editor/Commands.h"

#include <exception>
#include <filesystem>
#include <fstream>

#include "common/Failure.h"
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
        // Stored back as the game stores it.
        edited.storeValue =
            StoredText::FromUtf8(text.bytes ? std::string_view(*text.bytes) : save.Text().bytes);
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

struct PlannedFile {
  std::string path;
  std::string bytes;
};

}  // namespace

FieldValues ReadSlot(const StoreLocation& location, Slot slot) {
  Store store(location.storePath);
  if (location.cloudFolder) {
    CheckCopiesAgree(StoredGeneralText(LastValue(store, kGeneralKey)),
                     ReadWholeFile(CloudFile(*location.cloudFolder, kGeneralKey)), slot);
    // The game loads the cloud's copy first and falls back to the store's.
    const std::optional<std::string> cloud =
        ReadWholeFile(CloudFile(*location.cloudFolder, SlotKey(slot)));
    if (cloud && !cloud->empty()) return ScanFields({*cloud, TextEncoding::kUtf8});
  }
  // Every row that matches the slot key is read; the last one gives the values.
  std::optional<FieldValues> values;
  store.ForEachValue(SlotKey(slot), [&](std::string_view bytes) {
    values.reset();
    if (!bytes.empty()) values = ScanFields(StoredText(bytes).Text());
  });
  if (!values) throw NoSave(slot);
  return *values;
}

WriteResult WriteSlot(const StoreLocation& location, Slot slot, const FieldEdits& edits,
                      const std::string& backupRoot) {
  const std::string& storePath = location.storePath;
  CheckGameClosed(storePath);
  CheckNoUnfinishedChange(storePath);

  WriteResult result;
  std::vector<PlannedFile> cloudFiles;
  {
    Store store(storePath);
    // Taken before the read, so the text changed is the text read.
    StoreTransaction transaction(store, StoreTransaction::Kind::kImmediate);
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
    result.changes = std::move(save.changes);
    if (!save.storeValue && !save.cloudValue) {
      transaction.Commit();
      return result;  // nothing changes
    }

    // Every copy of the header follows the save.
    const std::optional<std::string> storeHeader =
        SyncStoredHeader(LastValue(store, SlotName(slot)), save.values);
    const std::optional<std::string> newStoreGeneral =
        SyncStoredGeneral(storeGeneral, slot, save.values);
    if (save.cloudValue)
      cloudFiles.push_back(
          {CloudFile(*location.cloudFolder, slotKey), std::move(*save.cloudValue)});
    if (cloudGeneral) {
      if (std::optional<std::string> synced = SyncGeneralHeader(*cloudGeneral, slot, save.values))
        cloudFiles.push_back({CloudFile(*location.cloudFolder, kGeneralKey), std::move(*synced)});
    }

    CheckCanReplace(storePath);
    for (const PlannedFile& file : cloudFiles) CheckCanReplace(file.path);
    std::vector<BackupFile> backupFiles{
        {BackupFile::Kind::kStore, "file__0.localstorage", storePath}};
    for (const PlannedFile& file : cloudFiles) {
      backupFiles.push_back(
          {BackupFile::Kind::kCloud, "cloud-" + TextOf(PathOf(file.path).filename()), file.path});
    }
    result.backup = CreateBackup(backupRoot, slotKey, backupFiles);

    // As the game saves: the store's save and header in one transaction, then the cloud files.
    int rows = 0;
    if (save.storeValue) rows += store.UpdateValue(slotKey, *save.storeValue);
    if (storeHeader) rows += store.UpdateValue(SlotName(slot), *storeHeader);
    if (newStoreGeneral) rows += store.UpdateValue(kGeneralKey, *newStoreGeneral);
    transaction.Commit();
    if (rows > 0) result.changedFiles.push_back(storePath);
  }

  for (const PlannedFile& file : cloudFiles) {
    try {
      ReplaceFile(file.path, file.bytes);
    } catch (const Failure& failure) {
      try {
        PutBack(*result.backup, result.changedFiles);
      } catch (const Failure&) {
        throw Failure(std::string(failure.what()) + ". Some files were changed and could not be " +
                      "put back; they are all in the backup \"" + result.backup->folder +
                      "\" (quillmarch-cli restore " + result.backup->id + ").");
      }
      throw Failure(std::string(failure.what()) + ". Nothing was changed.");
    }
    result.changedFiles.push_back(file.path);
  }
  PruneBackups(backupRoot);
  return result;
}

void CheckStoreOpens(const StoreLocation& location) { Store store(location.storePath); }

Backup RestoreBackup(const std::string& backupRoot, const std::optional<std::string>& id) {
  const std::vector<Backup> backups = ListBackups(backupRoot);
  if (backups.empty()) throw Failure("There is no backup in \"" + backupRoot + "\"");
  const Backup* chosen = &backups.front();
  if (id) {
    chosen = nullptr;
    for (const Backup& backup : backups) {
      if (backup.id == *id) chosen = &backup;
    }
    if (chosen == nullptr)
      throw Failure("There is no backup \"" + *id + "\" in \"" + backupRoot + "\"");
  }
  std::vector<BackupFile> present;
  for (const BackupFile& file : chosen->files) {
    if (file.kind == BackupFile::Kind::kStore) {
      CheckGameClosed(file.originalPath);
      CheckNoUnfinishedChange(file.originalPath);
    }
    std::error_code missing;
    if (std::filesystem::exists(PathOf(file.originalPath), missing)) present.push_back(file);
  }
  CreateBackup(backupRoot, "before-restore", present);
  PutBack(*chosen);
  PruneBackups(backupRoot);
  return *chosen;
}

}  // namespace quillmarch
