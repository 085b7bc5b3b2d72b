#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/Presenter.h"

namespace quillmarch::window {

// What a window's controller asks of its view: widgets and modal dialogs, never a rule.
class View {
 public:
  virtual ~View() = default;

  // What a command of the presenter reads off the window.
  virtual WindowState State() const = 0;
  // What the player pressed in a report.
  enum class Pressed { kOk, kUndo, kRescue };
  // Shows an outcome: its boxes, tooltips and report (over the window, or over the dialog that
  // is open); kOk where there is no report.
  virtual Pressed Show(const Outcome& outcome) = 0;
  // A yes-or-no question, No by default.
  virtual bool AskYesNo(const std::string& question) = 0;
  // The question before a change that meets achievements; none for No (the default).
  virtual std::optional<AchievementAnswer> AskAboutAchievements(
      const AchievementQuestion& question) = 0;
  // The file dialog of Export (`save`, proposing `suggested`) or Import (starting in the folder
  // `suggested`); none when cancelled.
  virtual std::optional<std::string> AskForSlotFile(bool save, const std::string& suggested) = 0;

  // The dialogs, each modal: every OK goes through its `submit`, and the dialog closes on an
  // outcome DialogCloses accepts, which it gives back; none for Cancel.
  using StaffSubmit = std::function<Outcome(const std::vector<StaffCells>&)>;
  virtual std::optional<Outcome> RunStaff(const std::vector<StaffMember>& staff,
                                          const StaffSubmit& submit) = 0;
  using AllValuesSubmit = std::function<Outcome(const AllValuesEdits&)>;
  virtual std::optional<Outcome> RunAllValues(AllValues values, const AllValuesSubmit& submit) = 0;
  // The Rescue dialog: `preview` for another copy or mends ticked, `write` for OK.
  using RescueCall = std::function<Outcome(std::size_t copy, const std::vector<bool>& mends)>;
  virtual std::optional<Outcome> RunRescue(const RescueChoice& opened, const RescueCall& preview,
                                           const RescueCall& write) = 0;
  // The History dialog: `restore` for Restore (the dialog closes on an outcome DialogCloses
  // accepts), `keep` and `note` give the dialog again (Outcome::history) or a refusal.
  struct HistoryCalls {
    std::function<Outcome(const std::string& id)> restore;
    std::function<Outcome(const std::string& id, bool keep)> keep;
    std::function<Outcome(const std::string& id, const std::string& note)> note;
  };
  virtual std::optional<Outcome> RunHistory(const HistoryChoice& opened,
                                            const HistoryCalls& calls) = 0;
};

// The slot box's menu as data: "Copy to slot" with the other numbered slots, "Export…",
// "Import…" (not into the autosave), "Rescue…" and "History…".
struct SlotMenuItem {
  enum class Kind { kCopy, kExport, kImport, kRescue, kHistory };
  Kind kind;
  std::string caption;  // a copy's: its target's ("Slot 4"), under kCopyToSlotItem
  bool enabled = true;
  Slot to = Slot::k1;  // a copy's target
};
std::vector<SlotMenuItem> SlotMenuOf(Slot slot);

// Every sequence of the window between presenter calls, for both views alike: a change and its
// Undo, the questions before replacing a save and before meeting achievements, the dialogs with
// their submissions, the export's refusal and file dialog, the Rescue offered by a Read.
class Controller {
 public:
  Controller(Presenter& presenter, View& view) : presenter_(presenter), view_(view) {}

  void Read();
  void Write();
  void Staff();
  void AllValues();
  void Rescue(Slot slot);
  // The History dialog of `slot`, or (Ctrl+H, none) of the ticked slot.
  void History(std::optional<Slot> slot = std::nullopt);
  // The item of `slot`'s menu that the player chose.
  void SlotMenu(Slot slot, const SlotMenuItem& chosen);

 private:
  // Shows a change's outcome and, where its report's Undo is pressed, the Undo's.
  void ShowChange(const Outcome& outcome);
  // Gives a change, and where it would meet achievements asks and gives it again with the
  // answer (the outcome that asked where the answer is No). `first`: the outcome of the change
  // already asked (kAsk), where there is one.
  Outcome Answering(const std::function<Outcome(AchievementAnswer)>& change,
                    std::optional<Outcome> first = std::nullopt);
  // A copy or import: asks before replacing a save and before meeting achievements.
  void Place(const std::function<Outcome(bool replace, AchievementAnswer)>& command);
  void Export(Slot slot);

  Presenter& presenter_;
  View& view_;
};

}  // namespace quillmarch::window
