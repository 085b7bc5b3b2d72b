/*
 * Drives the window's commands as conversations between the presenter and the view. A command
 * reads the view's state, hands it to the presenter and shows the Outcome that comes back; the
 * optional parts of that Outcome (a report, a question, a dialog's contents) decide the next step.
 * Changes pass through Answering for the achievements question and end in ShowChange, which
 * handles Undo. The state is read afresh for each presenter call, so a dialog's submission sees
 * the window as it is then.
 */
#include "window/Controller.h"

namespace quillmarch::window {

// The copy items come first, one for each slot CopyTargets gives. The other items carry `slot`
// itself in `to`, which SlotMenu reads for a copy alone.
std::vector<SlotMenuItem> SlotMenuOf(Slot slot) {
  std::vector<SlotMenuItem> items;
  for (const Slot to : CopyTargets(slot))
    items.push_back({SlotMenuItem::Kind::kCopy, SlotCaption(to), true, to});
  items.push_back({SlotMenuItem::Kind::kExport, std::string(kExportItem), true, slot});
  items.push_back({SlotMenuItem::Kind::kImport, std::string(kImportItem), TakesSaves(slot), slot});
  items.push_back({SlotMenuItem::Kind::kRescue, std::string(kRescueItem), true, slot});
  items.push_back({SlotMenuItem::Kind::kHistory, std::string(kHistoryItem), true, slot});
  return items;
}

// The Undo's own outcome goes straight to the view, so a button pressed in that second report
// starts nothing further.
void Controller::ShowChange(const Outcome& outcome) {
  if (view_.Show(outcome) == View::Pressed::kUndo) view_.Show(presenter_.Undo(view_.State()));
}

// The change may run twice: with kAsk, then with the player's answer. An outcome without a
// question is final, whether it reports success or a refusal.
Outcome Controller::Answering(const std::function<Outcome(AchievementAnswer)>& change,
                              std::optional<Outcome> first) {
  // A `first` outcome stands in for the kAsk call, so that a change already tried is not given
  // again.
  Outcome outcome = first ? std::move(*first) : change(AchievementAnswer::kAsk);
  if (!outcome.achievementQuestion) return outcome;
  const std::optional<AchievementAnswer> answer =
      view_.AskAboutAchievements(*outcome.achievementQuestion);
  if (!answer) return outcome;  // No: nothing is written
  return change(*answer);
}

// The rescue starts after the report has closed, and needs both the button pressed and a slot
// named in the report's offersRescue.
void Controller::Read() {
  const Outcome read = presenter_.Read(view_.State());
  if (view_.Show(read) == View::Pressed::kRescue && read.report && read.report->offersRescue)
    Rescue(*read.report->offersRescue);
}

void Controller::Write() {
  ShowChange(Answering(
      [this](AchievementAnswer answer) { return presenter_.Write(view_.State(), answer); }));
}

// A refusal to open is shown like any other outcome, and the missing `staff` then ends the
// command. The callback runs at each OK, so the achievements question comes up while the dialog is
// still open.
void Controller::Staff() {
  const Outcome opened = presenter_.OpenStaff(view_.State());
  view_.Show(opened);
  if (!opened.staff) return;
  const std::optional<Outcome> written =
      view_.RunStaff(*opened.staff, [this](const std::vector<StaffCells>& rows) {
        return Answering([&](AchievementAnswer answer) {
          return presenter_.WriteStaff(view_.State(), rows, answer);
        });
      });
  if (written) ShowChange(*written);  // Cancel changes nothing
}

void Controller::AllValues() {
  Outcome opened = presenter_.OpenAllValues(view_.State());
  view_.Show(opened);
  if (!opened.allValues) return;
  // The values are moved into the dialog, so `opened` has to be shown before this call and its
  // values not read after it.
  const std::optional<Outcome> written =
      view_.RunAllValues(std::move(*opened.allValues), [this](const AllValuesEdits& edits) {
        return Answering([&](AchievementAnswer answer) {
          return presenter_.WriteAllValues(view_.State(), edits, answer);
        });
      });
  if (written) ShowChange(*written);  // Cancel changes nothing
}

// The first callback previews and asks nothing; the second writes and so goes through Answering.
// Both hold the slot by value, so the dialog works on the slot it opened with.
void Controller::Rescue(Slot slot) {
  const Outcome opened = presenter_.OpenRescue(view_.State(), slot);
  view_.Show(opened);
  if (!opened.rescue) return;
  const std::optional<Outcome> written = view_.RunRescue(
      *opened.rescue,
      [this, slot](std::size_t copy, const std::vector<bool>& mends) {
        return presenter_.PreviewRescue(view_.State(), slot, copy, mends);
      },
      [this, slot](std::size_t copy, const std::vector<bool>& mends) {
        return Answering([&](AchievementAnswer answer) {
          return presenter_.WriteRescue(view_.State(), slot, copy, mends, answer);
        });
      });
  if (written) ShowChange(*written);
}

void Controller::History(std::optional<Slot> ticked) {
  const Outcome opened = presenter_.OpenHistory(view_.State(), ticked);
  view_.Show(opened);
  if (!opened.history) return;
  // Taken from the opened history because `ticked` may be none. Restore, keep and note then all
  // act on this slot, whatever is ticked later.
  const Slot slot = opened.history->slot;
  View::HistoryCalls calls;
  calls.restore = [this, slot](const std::string& id) {
    Outcome restored = presenter_.RestoreFromHistory(view_.State(), slot, id);
    // Over play the game saved since: asked, No by default (the dialog stays open).
    if (restored.restoreQuestion && view_.AskYesNo(*restored.restoreQuestion))
      restored = presenter_.RestoreFromHistory(view_.State(), slot, id, true);
    return restored;
  };
  calls.keep = [this, slot](const std::string& id, bool keep) {
    return presenter_.KeepInHistory(view_.State(), slot, id, keep);
  };
  calls.note = [this, slot](const std::string& id, const std::string& note) {
    return presenter_.NoteInHistory(view_.State(), slot, id, note);
  };
  const std::optional<Outcome> restored = view_.RunHistory(*opened.history, calls);
  if (restored) ShowChange(*restored);  // Close changes nothing more
}

// The replace question comes before the achievements one. With both, the calls are (false, kAsk),
// (true, kAsk), then (true, answer); a No to replacing ends the command after the first.
void Controller::Place(const std::function<Outcome(bool replace, AchievementAnswer)>& command) {
  bool replace = false;
  Outcome outcome = command(false, AchievementAnswer::kAsk);
  if (outcome.replaceQuestion) {
    view_.Show(outcome);
    if (!view_.AskYesNo(*outcome.replaceQuestion)) return;
    // Remembered for the call with the achievements answer, which would otherwise be made with
    // `replace` false and meet the replace question again.
    replace = true;
    outcome = command(true, AchievementAnswer::kAsk);
  }
  ShowChange(Answering([&](AchievementAnswer answer) { return command(replace, answer); },
                       std::move(outcome)));
}

// A refusal comes before the file dialog, so the player is not asked for a file in vain. It is
// wrapped in an Outcome because that is what the view shows.
void Controller::Export(Slot slot) {
  const Presenter::ExportStart start = presenter_.StartExport(view_.State(), slot);
  if (start.refusal) {
    Outcome refused;
    refused.report = start.refusal;
    view_.Show(refused);
    return;
  }
  const std::optional<std::string> file = view_.AskForSlotFile(true, start.suggested);
  if (file) view_.Show(presenter_.ExportSlot(view_.State(), slot, *file));
}

void Controller::SlotMenu(Slot slot, const SlotMenuItem& chosen) {
  switch (chosen.kind) {
    case SlotMenuItem::Kind::kExport:
      Export(slot);
      return;
    case SlotMenuItem::Kind::kImport: {
      const std::optional<std::string> file =
          view_.AskForSlotFile(false, presenter_.ImportFolder());
      if (!file) return;
      // The file is chosen once, before Place, so each repeat of the import uses the same path.
      // Here `slot` is the target; for a copy below it is the source.
      Place([&](bool replace, AchievementAnswer answer) {
        return presenter_.ImportSlot(view_.State(), *file, slot, replace, answer);
      });
      return;
    }
    case SlotMenuItem::Kind::kRescue:
      Rescue(slot);
      return;
    case SlotMenuItem::Kind::kHistory:
      History(slot);
      return;
    case SlotMenuItem::Kind::kCopy:
      Place([&](bool replace, AchievementAnswer answer) {
        return presenter_.CopySlot(view_.State(), slot, chosen.to, replace, answer);
      });
      return;
  }
}

}  // namespace quillmarch::window
