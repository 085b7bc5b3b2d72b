#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "save/SaveFields.h"
#include "save/Staff.h"
#include "window/AllValues.h"
#include "window/Controls.h"
#include "window/StaffTable.h"

namespace quillmarch::window {

// The captions of the buttons the views add to a report and a dialog: both views show these.
inline constexpr std::string_view kUndoCaption = "Undo";
inline constexpr std::string_view kOkCaption = "OK";
inline constexpr std::string_view kCancelCaption = "Cancel";
// The button that shows a failure's cause: the call that failed and its code.
inline constexpr std::string_view kCauseCaption = "Details";

// The failure report of a Read that reached a slot and could not read it.
inline constexpr std::string_view kNothingRead =
    "Nothing was read: the boxes keep what they showed before. Write needs a Read that works.";

// The answer to a Write whose result meets Steam achievements the save did not: ask first,
// write anyway, or write and turn achievements off for the save (the game's own switch).
enum class AchievementAnswer { kAsk, kGoOn, kTurnOff };
// The question the view asks before such a Write, No by default.
struct AchievementQuestion {
  std::string text;
  bool offersTurnOff = false;  // the save knows the game's switch
};
inline constexpr std::string_view kTurnAchievementsOffCaption =
    "Write, achievements off / Записать без достижений";

// The Rescue dialog (the slot menu's "Rescue…", or a Read's failure box): the copies of a slot
// this machine keeps, the one the rescue takes chosen, the mends of that copy as check boxes,
// and what the slot would become.
inline constexpr std::string_view kRescueItem = "Rescue\u2026 / Восстановить\u2026";
inline constexpr std::string_view kRescueTitle = "Rescue / Восстановить";
inline constexpr std::string_view kRescueCopiesCaption = "Copies / Копии";
inline constexpr std::string_view kRescueMendsCaption = "Mend / Исправить";
inline constexpr std::string_view kRescueChangesCaption = "What changes / Что изменится";
struct RescueChoice {
  Slot slot = Slot::k1;
  std::vector<std::string> copies;  // a line each (SourceLine), the newest first
  std::optional<std::size_t> chosen;
  std::vector<std::string> mends;      // of the chosen copy: a check box each, none ticked
  std::vector<std::string> leftAlone;  // its faults that have no sound answer
  std::string changes;  // what the slot would become, or why the chosen copy cannot be taken
};

// The History dialog (the slot menu's "History…", or Ctrl+H on the ticked slot): the slot's
// backups of the chosen store, the newest first, each with what its change did; any one can be
// restored (Undo puts the slot back), kept out of the reach of the newest kBackupsKept, or given
// a note.
inline constexpr std::string_view kHistoryItem = "History\u2026 / История\u2026";
inline constexpr std::string_view kHistoryTitle = "History / История";
inline constexpr std::string_view kHistoryListCaption = "Backups / Резервные копии";
inline constexpr std::string_view kHistoryDetailsCaption = "Backup / Резервная копия";
inline constexpr std::string_view kHistoryNoteCaption = "Note / Заметка";
inline constexpr std::string_view kRestoreCaption = "Restore / Вернуть";
inline constexpr std::string_view kKeepCaption = "Keep / Сохранить";
inline constexpr std::string_view kUnkeepCaption = "Don't keep / Не сохранять";
inline constexpr std::string_view kSaveNoteCaption = "Save note / Сохранить заметку";
inline constexpr std::string_view kCloseCaption = "Close";
struct HistoryEntry {
  std::string id;
  // The list's line: when it was taken, the change that took it, kept, the note.
  std::string line;
  std::string details;  // what `quillmarch-cli backups` shows of it, a line each
  bool kept = false;
  std::string note;
  bool restorable = true;  // a damaged backup is listed, never restored

  // The caption of the button that keeps it, or lets it go again.
  std::string_view KeepCaption() const { return kept ? kUnkeepCaption : kKeepCaption; }
};
struct HistoryChoice {
  Slot slot = Slot::k1;
  std::vector<HistoryEntry> entries;  // the newest first
  std::optional<std::size_t> chosen;
  std::string empty;  // what the list says where there is no backup
};

// What the window reports after a command.
struct Report {
  enum class Kind { kDone, kFailure };
  Kind kind = Kind::kDone;
  std::string text;     // "DONE", or the failure's message
  std::string details;  // the files read or written and the backup, a line each
  bool offersUndo = false;
  // A Read's failure over a slot the game would refuse: the box offers the Rescue dialog.
  std::optional<Slot> offersRescue;
  // A failure's cause for a bug report (the call that failed, its code, any temporary file),
  // shown on request: both windows word a refusal alike whichever call met it.
  std::string cause;

  static Report Done(std::string text, std::string details = {}, bool offersUndo = false) {
    return Report{Kind::kDone, std::move(text), std::move(details), offersUndo, {}, {}};
  }
  static Report Failed(std::string text, std::string cause = {}) {
    return Report{Kind::kFailure, std::move(text), {}, false, {}, std::move(cause)};
  }
};

// What a command gives the view to show.
struct Outcome {
  PerField<std::optional<std::string>> boxes;  // new texts; none: the box stays as it is
  std::optional<Report> report;                // none: nothing to report
  std::string offlineTip;                      // the Offline button's tooltip, refreshed
  // Each slot box's tooltip, in kSlotChecks' order: what the slot holds ("" where the store
  // cannot be read); none: they stay as they are.
  std::optional<std::array<std::string, kSlotChecks.size()>> slotTips;
  // The staff to show in the Staff dialog; none: no dialog opens.
  std::optional<std::vector<StaffMember>> staff;
  // After the Staff dialog's Write: the cell whose value was refused, for the dialog to mark.
  std::optional<StaffCell> refusedCell;
  // A copy or import over a slot that holds a save, asked before anything changes: the view
  // asks the player and, on yes, gives the command again with `replace`.
  std::optional<std::string> replaceQuestion;
  // The save to show in the All values dialog; none: no dialog opens.
  std::optional<AllValues> allValues;
  // After the All values dialog's Write: the typed value refused, for the dialog to mark.
  std::optional<RefusedValue> refusedValue;
  // A Write that would meet achievements, asked before anything changes: the view asks the
  // player and gives the command again with the answer.
  std::optional<AchievementQuestion> achievementQuestion;
  // The Rescue dialog to open, or to show again with another copy or mends chosen.
  std::optional<RescueChoice> rescue;
  // The History dialog to open, or to show again after a backup was kept or noted.
  std::optional<HistoryChoice> history;
  // A restore over play the game saved since the backup, asked before anything changes: the
  // view asks the player (No by default) and, on yes, gives the command again with `force`.
  std::optional<std::string> restoreQuestion;
};

// The Rescue button of a Read's failure box.
inline constexpr std::string_view kRescueCaption = "Rescue\u2026";

// Whether the Staff or All values dialog closes after its Write: only when it is done (not
// when it was refused, nor when it asked about achievements and the player said no). Where the
// Write is refused the dialog stays open with every value the player typed, showing the reason.
bool DialogCloses(const Outcome& written);

}  // namespace quillmarch::window
