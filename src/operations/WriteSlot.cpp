#include "operations/WriteSlot.h"

#include "encoding/ConvertText.h"
#include "operations/Checks.h"
#include "save/SaveText.h"
#include "save/SlotHeader.h"
#include "save/StoredValue.h"
#include "store/Store.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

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
    const StoredValue save(bytes);
    EditedSave edited;
    try {
      if (!HoldsCash(save.Text())) throw NoKnownSave(slot);
      EditedText text = EditFields(save.Text(), edits);
      edited.changes = std::move(text.changes);
      if (save.IsEightBit()) {
        // Stored back as the game stores it, and only when a value changes.
        if (text.bytes) edited.storeValue = StoredValue::FromUtf8(*text.bytes);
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
    result.storeValue = StoredValue::FromUtf8(*edited.bytes);
    result.cloudValue = std::move(edited.bytes);
  }
  return result;
}

// A stored header given the save's values, in the game's encoding; none when it stays.
std::optional<std::string> StoredHeaderShowingSave(const std::optional<std::string>& bytes,
                                                   const FieldValues& values) {
  if (!bytes || bytes->empty()) return std::nullopt;
  const StoredValue header(*bytes);
  std::optional<std::string> synced = HeaderShowingSave(header.Text(), values);
  if (synced && header.IsEightBit()) return StoredValue::FromUtf8(*synced);
  return synced;
}

// The store's `general` given the save's values, in the game's encoding; none when it stays.
std::optional<std::string> StoredGeneralShowingSave(const std::optional<std::string>& bytes,
                                                    Slot slot, const FieldValues& values) {
  return EditStoredGeneral(
      bytes, [&](const std::string& text) { return GeneralShowingSave(text, slot, values); },
      "Cannot change the header of slot " + std::string(SlotName(slot)) +
          " in the store's \"general\": it is not text the editor can keep whole");
}

// Gives a staff member new skills and level in the save as the field edits left it.
void EditStaffOf(Store& store, Slot slot, const std::optional<std::string>& cloudSave,
                 const std::vector<StaffEdit>& edits, EditedSave& save,
                 std::vector<StaffChange>& changes) {
  std::string text;
  if (save.cloudValue) {
    text = *save.cloudValue;
  } else if (save.storeValue) {
    text = ConvertText(*save.storeValue, "UTF-16LE", "UTF-8");
  } else if (cloudSave) {
    text = *cloudSave;
  } else {
    text = StoredValue(LastValue(store, SlotKey(slot)).value_or("")).ToUtf8();
  }
  bool changed = false;
  for (const StaffEdit& edit : edits) {
    EditedStaff staff = EditStaff(text, edit);
    changes.insert(changes.end(), staff.changes.begin(), staff.changes.end());
    if (!staff.text) continue;
    text = std::move(*staff.text);
    changed = true;
  }
  if (!changed) return;
  save.values = ScanFields({text, TextEncoding::kUtf8});
  save.storeValue = StoredValue::FromUtf8(text);
  if (cloudSave) save.cloudValue = std::move(text);
}

// Plans a Write: edits the copy the game loads and makes every other copy and header follow.
ChangeSet PlanWrite(Store& store, const StoreLocation& location, Slot slot, const SaveEdits& edits,
                    WriteResult& result) {
  const std::string slotKey = SlotKey(slot);
  const std::optional<std::string> storeGeneral = LastValue(store, kGeneralKey);
  std::optional<std::string> cloudSave;
  std::optional<std::string> cloudGeneral;
  if (location.cloudFolder) {
    cloudGeneral = ReadWholeFile(CloudFile(*location.cloudFolder, kGeneralKey));
    CheckCopiesAgree(GeneralText(storeGeneral), cloudGeneral, slot);
    cloudSave = ReadWholeFile(CloudFile(*location.cloudFolder, slotKey));
    if (cloudSave && cloudSave->empty()) cloudSave.reset();
  }

  EditedSave save = cloudSave ? EditCloudCopy(*cloudSave, slot, edits.fields)
                              : EditStoreCopy(store, slot, edits.fields);
  result.changes = std::move(save.changes);
  if (!edits.staff.empty())
    EditStaffOf(store, slot, cloudSave, edits.staff, save, result.staffChanges);
  ChangeSet planned;
  if (!save.storeValue && !save.cloudValue) return planned;

  // Every copy of the header follows the save, as the game writes them.
  if (save.storeValue) planned.rows.push_back({slotKey, std::move(*save.storeValue)});
  if (std::optional<std::string> header =
          StoredHeaderShowingSave(LastValue(store, SlotName(slot)), save.values))
    planned.rows.push_back({std::string(SlotName(slot)), std::move(*header)});
  if (std::optional<std::string> general =
          StoredGeneralShowingSave(storeGeneral, slot, save.values))
    planned.rows.push_back({kGeneralKey, std::move(*general)});
  if (save.cloudValue)
    planned.files.push_back(
        {CloudFile(*location.cloudFolder, slotKey), std::move(*save.cloudValue)});
  if (cloudGeneral) {
    if (std::optional<std::string> synced = GeneralShowingSave(*cloudGeneral, slot, save.values))
      planned.files.push_back({CloudFile(*location.cloudFolder, kGeneralKey), std::move(*synced)});
  }
  return planned;
}

}  // namespace

WriteResult WriteSlot(const StoreLocation& location, Slot slot, const FieldEdits& edits,
                      const std::string& backupRoot, WriteMode mode) {
  return WriteSlot(location, slot, SaveEdits{edits, {}}, backupRoot, mode);
}

WriteResult WriteSlot(const StoreLocation& location, Slot slot, const SaveEdits& edits,
                      const std::string& backupRoot, WriteMode mode) {
  WriteResult result;
  ChangeOutcome outcome = ChangeGameFiles(
      location.storePath, {backupRoot, slot, BackupReason::kWrite}, mode,
      [&](Store& store) { return PlanWrite(store, location, slot, edits, result); });
  result.changedFiles = std::move(outcome.changedFiles);
  result.backup = std::move(outcome.backup);
  return result;
}

}  // namespace quillmarch
