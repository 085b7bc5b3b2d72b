#include "operations/WriteSlot.h"

#include <functional>

#include "encoding/ConvertText.h"
#include "operations/Checks.h"
#include "operations/GeneralEdits.h"
#include "operations/SlotCopies.h"
#include "save/LoadCheck.h"
#include "save/SaveText.h"
#include "save/SlotHeader.h"
#include "save/StoredValue.h"

namespace quillmarch {
namespace {

// What a Write makes of the save text it edits.
struct EditedSave {
  std::optional<std::string> storeValue;  // UTF-16LE; none: the store's slot stays
  std::optional<std::string> cloudValue;  // UTF-8; none: the cloud file stays
  std::vector<FieldChange> changes;
  FieldValues values;  // of the text as the edits so far left it
};

// Gives the text of the edited save to every copy: the cloud's where the game loads that
// one, and the store's in the game's encoding.
void TakeNewText(EditedSave& save, std::string utf8, SaveCopy loaded,
                 std::optional<FieldValues> values = std::nullopt) {
  save.values = values ? std::move(*values) : ScanFields({utf8, TextEncoding::kUtf8});
  save.storeValue = StoredValue::FromUtf8(utf8);
  if (loaded == SaveCopy::kCloud) save.cloudValue = std::move(utf8);
}

// Takes a save edited where it lies: the store's own UTF-16LE text as it is; the cloud's, or
// the store's 8-bit text, stored back as the game stores it.
void TakeEditedText(EditedSave& save, std::string bytes, TextEncoding encoding, SaveCopy loaded,
                    std::optional<FieldValues> values = std::nullopt) {
  if (encoding == TextEncoding::kUtf8)
    return TakeNewText(save, std::move(bytes), loaded, std::move(values));
  save.values = values ? std::move(*values) : ScanFields({bytes, TextEncoding::kUtf16Le});
  save.storeValue = std::move(bytes);
}

// Edits the save the game loads where it lies; the other copy takes the same text.
EditedSave EditLoadedSave(const SlotCopies& copies, const FieldEdits& edits) {
  EditedSave edited;
  copies.WithLoadedSave([&](EncodedText save) {
    JsonLookup lookup(save);
    if (!HoldsCash(lookup)) throw NoKnownSave(copies.slot());
    EditedText text = EditFields(lookup, edits);
    edited.changes = std::move(text.changes);
    edited.values = std::move(text.values);
    if (text.bytes)
      TakeEditedText(edited, std::move(*text.bytes), save.encoding, copies.Loaded(), edited.values);
  });
  return edited;
}

// A stored header given the save's values, in the game's encoding; none when it stays.
std::optional<std::string> StoredHeaderShowingSave(const std::optional<std::string>& bytes,
                                                   const FieldValues& values,
                                                   const std::optional<std::string>& nameJson) {
  if (!bytes || bytes->empty()) return std::nullopt;
  const StoredValue header(*bytes);
  std::optional<std::string> synced = HeaderShowingSave(header.Text(), values, nameJson);
  if (synced && header.IsEightBit()) return StoredValue::FromUtf8(*synced);
  return synced;
}

// The save's UTF-8 text as the edits so far left it.
std::string TextSoFar(const SlotCopies& copies, const EditedSave& save) {
  if (save.cloudValue) return *save.cloudValue;
  if (save.storeValue) return ConvertText(*save.storeValue, "UTF-16LE", "UTF-8");
  // EditLoadedSave refused a damaged save already.
  return copies.LoadedSaveUtf8(DamagedSaves::kCheckedAlready);
}

// Runs `work` on the save as the edits so far left it, in the encoding it lies in.
void WithTextSoFar(const SlotCopies& copies, const EditedSave& save,
                   const std::function<void(EncodedText)>& work) {
  if (save.cloudValue) return work({*save.cloudValue, TextEncoding::kUtf8});
  if (save.storeValue) return work({*save.storeValue, TextEncoding::kUtf16Le});
  copies.WithLoadedSave(work, DamagedSaves::kCheckedAlready);
}

// Gives staff members new skills and levels in the save as the field edits left it, edited
// where it lies as the fields are.
void EditStaffOf(const SlotCopies& copies, const std::vector<StaffEdit>& edits, EditedSave& save,
                 std::vector<StaffChange>& changes) {
  std::optional<std::string> edited;
  TextEncoding encoding = TextEncoding::kUtf8;
  WithTextSoFar(copies, save, [&](EncodedText text) {
    encoding = text.encoding;
    for (const StaffEdit& edit : edits) {
      EditedStaff staff = EditStaff(edited ? EncodedText{*edited, encoding} : text, edit);
      changes.insert(changes.end(), staff.changes.begin(), staff.changes.end());
      if (staff.text) edited = std::move(staff.text);
    }
  });
  if (edited) TakeEditedText(save, std::move(*edited), encoding, copies.Loaded());
}

// Sets values by their paths in the save as the other edits left it, where it lies, where
// the game would load the result.
void SetValuesOf(const SlotCopies& copies, const SaveEdits& edits, EditedSave& save,
                 WriteResult& result) {
  std::optional<std::string> after;
  TextEncoding encoding = TextEncoding::kUtf8;
  WithTextSoFar(copies, save, [&](EncodedText before) {
    encoding = before.encoding;
    // The door's document checked the save; the values set are checked JSON.
    EditedValues values = SetValues(before, edits.values, edits.changeType, GrammarChecked::kYes);
    result.valueChanges = std::move(values.changes);
    if (!values.text) return;
    if (!edits.unloadable) CheckEditLoads(before, {*values.text, encoding}, GrammarChecked::kYes);
    after = std::move(values.text);
  });
  if (!after) return;
  // The fields (which the headers show) are scanned again only where a value set may hold one.
  std::optional<FieldValues> values;
  if (!ReachesFields(result.valueChanges)) values = save.values;
  TakeEditedText(save, std::move(*after), encoding, copies.Loaded(), std::move(values));
}

// Sets values by their paths, then unlocks, in the save's UTF-8 text as the other edits left
// it, where the game would load the result.
void UnlockIn(const SlotCopies& copies, const SaveEdits& edits, EditedSave& save,
              WriteResult& result) {
  std::string before = TextSoFar(copies, save);
  EditedValues values = SetValues(EncodedText{before, TextEncoding::kUtf8}, edits.values,
                                  edits.changeType, GrammarChecked::kYes);
  result.valueChanges = std::move(values.changes);
  // A big save is held at most twice here: as it was, and as edited (none while unchanged).
  std::optional<std::string> after = std::move(values.text);
  Unlocked unlocked = Unlock(after ? *after : before, edits.unlock);
  result.unlocked = std::move(unlocked.done);
  if (unlocked.text) after = std::move(unlocked.text);
  if (!after || *after == before) return;
  if (!edits.unloadable)
    CheckEditLoads({before, TextEncoding::kUtf8}, {*after, TextEncoding::kUtf8},
                   GrammarChecked::kYes);
  // Given up before the stored text is made from the new one.
  std::string().swap(before);
  TakeNewText(save, std::move(*after), copies.Loaded());
}

void EditValuesOf(const SlotCopies& copies, const SaveEdits& edits, EditedSave& save,
                  WriteResult& result) {
  if (edits.unlock.Empty())
    SetValuesOf(copies, edits, save, result);
  else
    UnlockIn(copies, edits, save, result);
}

// Plans a Write: edits the copy the game loads and makes every other copy and header follow.
ChangeSet PlanWrite(Store& store, const StoreLocation& location, Slot slot, const SaveEdits& edits,
                    CopiesThatDisagree disagreeing, WriteResult& result) {
  const SlotCopies copies(store, location, slot);
  copies.CheckCopiesAgree(disagreeing);
  EditedSave save = EditLoadedSave(copies, edits.fields);
  result.changes = std::move(save.changes);
  if (!edits.staff.empty()) EditStaffOf(copies, edits.staff, save, result.staffChanges);
  if (!edits.values.empty() || !edits.unlock.Empty()) EditValuesOf(copies, edits, save, result);
  ChangeSet planned;
  if (!save.storeValue && !save.cloudValue) return planned;

  // Every copy of the header follows the save, as the game writes them, and holds no character
  // the save does not: a name decoding would change is copied as the save writes it.
  std::optional<std::string> nameJson;
  WithTextSoFar(copies, save,
                [&](EncodedText text) { nameJson = NameJsonWhereLossy(text, save.values); });
  if (save.storeValue) planned.rows.push_back({SlotKey(slot), std::move(*save.storeValue)});
  if (std::optional<std::string> header =
          StoredHeaderShowingSave(copies.PlainHeaderBytes(), save.values, nameJson))
    planned.rows.push_back({std::string(SlotName(slot)), std::move(*header)});
  // Written over copies that disagree, the other `general` takes the loaded copy's header, so
  // that both copies agree after.
  GeneralEdits generals(copies);
  if (disagreeing == CopiesThatDisagree::kWriteOver && copies.CopiesDisagree())
    generals.SetHeader(slot, copies.LoadedCopyHeader());
  generals.ShowSave(slot, save.values, nameJson);
  if (save.cloudValue)
    planned.files.push_back({*copies.CloudSavePath(), std::move(*save.cloudValue)});
  generals.Plan(planned);
  return planned;
}

}  // namespace

WriteResult WriteSlot(const StoreLocation& location, Slot slot, const FieldEdits& edits,
                      const std::string& backupRoot, WriteMode mode) {
  return WriteSlot(location, slot, SaveEdits{edits, {}, {}, false, {}, false}, backupRoot, mode);
}

WriteResult WriteSlot(const StoreLocation& location, Slot slot, const SaveEdits& edits,
                      const std::string& backupRoot, WriteMode mode,
                      CopiesThatDisagree disagreeing) {
  WriteResult result;
  ChangeOutcome outcome = ChangeGameFiles(
      location.storePath, {backupRoot, slot, BackupReason::kWrite}, mode,
      [&](Store& store) { return PlanWrite(store, location, slot, edits, disagreeing, result); });
  result.changedFiles = std::move(outcome.changedFiles);
  result.backup = std::move(outcome.backup);
  return result;
}

}  // namespace quillmarch
