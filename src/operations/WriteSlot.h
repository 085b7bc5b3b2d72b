#pragma once

#include <optional>
#include <string>
#include <vector>

#include "locate/StoreLocation.h"
#include "operations/Backups.h"
#include "operations/GameFiles.h"
#include "operations/SlotCopies.h"
#include "save/Achievements.h"
#include "save/SaveFields.h"
#include "save/Slot.h"
#include "save/Staff.h"
#include "save/Unlock.h"
#include "save/ValueEdit.h"

namespace quillmarch {

// What a Write changes: the six values, staff members' skills and levels, and any values by
// their paths (after the others, in order; `changeType` lets those change kind), then what
// `unlock` names; the game's load check refuses a result of these last two that it could not
// load, unless `unloadable`.
struct SaveEdits {
  FieldEdits fields;
  std::vector<StaffEdit> staff;  // each of a member of its own
  std::vector<ValueEdit> values;
  bool changeType = false;
  UnlockRequest unlock;     // research, licences and topics, after the values
  bool unloadable = false;  // values set even where the game would not load the result
  // What a Write whose result newly meets Steam achievements does: go on (the result says
  // which), refuse (AchievementsWouldUnlock), or go on and set the game's own switch that turns
  // achievements off for this save (kAchievementSwitch; only in a save that knows it).
  enum class NewAchievements { kGoOn, kRefuse, kTurnOff };
  NewAchievements achievements = NewAchievements::kGoOn;
};

// The refusal of a Write that would meet achievements, where it was asked to keep them: its
// message is AchievementsSentence's.
class AchievementsWouldUnlock : public Failure {
 public:
  AchievementsWouldUnlock(std::vector<AchievementMet> met, bool knowsSwitch)
      : Failure(AchievementsSentence(met)), met_(std::move(met)), knowsSwitch_(knowsSwitch) {}
  const std::vector<AchievementMet>& Met() const { return met_; }
  // Whether the save knows the game's switch, so that the Write may turn achievements off.
  bool KnowsSwitch() const { return knowsSwitch_; }

 private:
  std::vector<AchievementMet> met_;
  bool knowsSwitch_;
};

struct WriteResult {
  std::vector<FieldChange> changes;
  std::vector<StaffChange> staffChanges;
  std::vector<ValueChange> valueChanges;
  std::vector<std::string> unlocked;  // "research done: Grid", "licence: Wuu", ...
  // Where the slot's load-screen header showed other values than its save (the game leaves it
  // lagging): what it shows now, as the Write rewrote it from the save ("The load screen now
  // shows ..."). None where the header showed the save.
  std::optional<std::string> headerNote;
  // The achievements the result meets that the save did not (AchievementsSentence says so),
  // and whether the Write turned achievements off for the save instead.
  std::vector<AchievementMet> achievements;
  bool achievementsTurnedOff = false;
  std::vector<std::string> changedFiles;  // in the order they were (or would be) written
  std::optional<Backup> backup;           // taken before the first byte changed
};

// Write: puts the edits into every copy of the slot's save that the game reads (the store's
// and the Steam Cloud's, all with the same new text) and gives the slot's header, wherever it
// is kept, the save's new name, cash and fans. Before any byte changes it checks the new
// values, that the game is closed, that the copies agree, and that every file and folder can
// be written, and backs the files up under `backupRoot`. The store changes in one
// transaction, cloud files whole; when a later step fails, the files changed before are put
// back and the backup is removed. A Write that changes no value leaves every file as it was,
// byte for byte, and takes no backup.
WriteResult WriteSlot(const StoreLocation& location, Slot slot, const SaveEdits& edits,
                      const std::string& backupRoot, WriteMode mode = WriteMode::kWrite,
                      CopiesThatDisagree disagreeing = CopiesThatDisagree::kRefuse);
// The same with the six values only.
WriteResult WriteSlot(const StoreLocation& location, Slot slot, const FieldEdits& edits,
                      const std::string& backupRoot, WriteMode mode = WriteMode::kWrite);

}  // namespace quillmarch
