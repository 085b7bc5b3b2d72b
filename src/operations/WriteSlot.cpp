#include "operations/WriteSlot.h"

#include <algorithm>
#include <functional>

#include "operations/Checks.h"
#include "operations/GeneralEdits.h"
#include "operations/SlotCopies.h"
#include "save/LoadCheck.h"
#include "save/SaveDocument.h"
#include "save/SaveEdit.h"
#include "save/SaveText.h"
#include "save/SlotHeader.h"
#include "save/StoredValue.h"

namespace quillmarch {
namespace {

// What a Write makes of the save text it edits.
struct EditedSave {
  std::optional<std::string> storeValue;  // UTF-16LE; none: the store's slot stays
  std::optional<std::string> cloudValue;  // UTF-8; none: the cloud file stays
  FieldValues values;                     // of the text as the edits so far left it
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

// The achievements the edited save newly meets, and what the Write does about them: refuses,
// or turns them off for the save through the game's own switch (the result made again).
void JudgeAchievements(SaveDocument& document, SaveEdit& edit, SaveEdits::NewAchievements asked,
                       std::optional<std::string>& after, WriteResult& result) {
  {
    JsonLookup edited({*after, document.Text().encoding});
    result.achievements = NewlyMet(document.Lookup(), edited);
  }
  if (result.achievements.empty()) return;
  const bool knowsSwitch = KnowsAchievementSwitch(document.Lookup());
  if (asked == SaveEdits::NewAchievements::kRefuse)
    throw AchievementsWouldUnlock(result.achievements, knowsSwitch);
  if (asked != SaveEdits::NewAchievements::kTurnOff) return;
  if (!knowsSwitch)
    throw Failure("This save is of a game without the switch that turns achievements off");
  edit.SetMember(ParseJsonPath("flags"), "achievementsDisabled", "true");
  after = edit.Result();
  result.achievementsTurnedOff = true;
}

// Makes every edit of a Write in the save the game loads, where it lies: the fields, the staff,
// the values set and what is unlocked, gathered into one SaveEdit against the save as it is and
// made in one pass over its text, where the game would load the result. The other copy takes
// the same text.
EditedSave EditLoadedSave(const SlotCopies& copies, const SaveEdits& edits, WriteResult& result) {
  EditedSave edited;
  copies.WithLoadedDocument([&](SaveDocument& document) {
    RefuseNewerFormat(document, "Slot " + std::string(SlotName(copies.slot())) + "'s save");
    JsonLookup& lookup = document.Lookup();
    if (!HoldsCash(lookup)) throw NoKnownSave(copies.slot());
    SaveEdit edit(lookup);
    EditedText fields = EditFields(edit, edits.fields);
    result.changes = std::move(fields.changes);
    edited.values = std::move(fields.values);
    for (const StaffEdit& staff : edits.staff) {
      std::vector<StaffChange> changes = EditStaff(edit, staff);
      result.staffChanges.insert(result.staffChanges.end(), changes.begin(), changes.end());
    }
    result.valueChanges = SetValues(edit, edits.values, edits.changeType);
    if (!edits.unlock.Empty()) result.unlocked = Unlock(edit, edits.unlock);
    std::optional<std::string> after = edit.Result();
    if (!after) return;
    const EncodedText save = document.Text();
    JudgeAchievements(document, edit, edits.achievements, after, result);
    // The door's document checked the save; the values set are checked JSON.
    if ((!result.valueChanges.empty() || !result.unlocked.empty()) && !edits.unloadable)
      CheckEditLoads(document, {*after, save.encoding});
    // The fields (which the headers show) are scanned again only where an edit may reach one.
    std::optional<FieldValues> values;
    if (result.staffChanges.empty() && result.unlocked.empty() &&
        !ReachesFields(result.valueChanges))
      values = edited.values;
    TakeEditedText(edited, std::move(*after), save.encoding, copies.Loaded(), std::move(values));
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

// Runs `work` on the save as the edits so far left it, in the encoding it lies in.
void WithTextSoFar(const SlotCopies& copies, const EditedSave& save,
                   const std::function<void(EncodedText)>& work) {
  if (save.cloudValue) return work({*save.cloudValue, TextEncoding::kUtf8});
  if (save.storeValue) return work({*save.storeValue, TextEncoding::kUtf16Le});
  copies.WithLoadedSave(work, DamagedSaves::kCheckedAlready);
}

// What the load screen shows after a Write that rewrote a header the game left lagging: the
// header showed another name, cash or fans than its save, beyond the values this Write changed.
std::optional<std::string> HeaderNote(const SlotCopies& copies, const FieldValues& after,
                                      const std::vector<FieldChange>& changes) {
  const std::optional<SlotCopies::Header> header = copies.ShownHeader();
  if (!header) return std::nullopt;
  const HeaderFacts shown = ReadHeaderFacts(header->text);
  const std::vector<std::size_t> lagging = FieldsHeaderLags(shown, after);
  // A field this Write changed differs because it changed, not because the header lagged.
  const bool lagged = std::any_of(lagging.begin(), lagging.end(), [&](std::size_t field) {
    return std::none_of(changes.begin(), changes.end(),
                        [&](const FieldChange& change) { return change.field == field; });
  });
  if (!lagged) return std::nullopt;
  return "The load screen showed this slot as \"" + shown.name.value_or("") + "\", cash " +
         shown.cash.value_or("?") + ", fans " + shown.fans.value_or("?") +
         ", behind its save; it now shows \"" + after[kNameField].value_or("") + "\", cash " +
         after[kCashField].value_or("?") + ", fans " + after[kFansField].value_or("?") + ".";
}

// Plans a Write: edits the copy the game loads and makes every other copy and header follow.
ChangeSet PlanWrite(Store& store, const StoreLocation& location, Slot slot, const SaveEdits& edits,
                    CopiesThatDisagree disagreeing, WriteResult& result) {
  const SlotCopies copies(store, location, slot);
  copies.CheckCopiesAgree(disagreeing);
  EditedSave save = EditLoadedSave(copies, edits, result);
  ChangeSet planned;
  if (!save.storeValue && !save.cloudValue) return planned;

  // Every copy of the header follows the save, as the game writes them, and holds no character
  // the save does not: a name decoding would change is copied as the save writes it.
  std::optional<std::string> nameJson;
  WithTextSoFar(copies, save,
                [&](EncodedText text) { nameJson = NameJsonWhereLossy(text, save.values); });
  result.headerNote = HeaderNote(copies, save.values, result.changes);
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
