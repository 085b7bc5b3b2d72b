#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "operations/Backups.h"
#include "operations/Rescue.h"
#include "operations/SlotPackage.h"
#include "operations/WriteSlot.h"
#include "save/SaveFields.h"
#include "save/Slot.h"
#include "save/Staff.h"
#include "system/Environment.h"
#include "window/AllValues.h"
#include "window/Controls.h"
#include "window/KeyFilters.h"
#include "window/LastRead.h"
#include "window/Layout.h"
#include "window/Outcome.h"
#include "window/SlotMenu.h"
#include "window/StaffTable.h"

namespace quillmarch::window {

// What the window shows that a command reads: the boxes, the source, the path, the slots.
struct WindowState {
  PerField<std::string> boxes;
  bool onlineChecked = false;  // else Offline
  bool myPathChecked = false;  // My Path takes the path box's text, whichever button is checked
  std::string path;
  SlotChecks slotChecks{};

  // As the window starts: the start texts, Offline, slot 1, the path box's hint.
  static WindowState Initial();
};

// The window's rules, without any toolkit. A view hands it the window's state when a command
// is asked for and shows the outcome; every failure of a command comes back as a report.
class Presenter {
 public:
  // `environment` is the system whose game store the Offline source finds.
  explicit Presenter(Environment environment);

  // What the window does first, before it reads any store: puts back every change that was
  // cut short (a kill, a crash, a power cut), and reports what it did; no report where there
  // was none.
  Outcome Start();

  // The Offline button's tooltip: the store the Offline source will use.
  std::string OfflineTip() const;

  Outcome Read(const WindowState& state);
  // Writes the boxes changed since the last Read, to where that Read read them.
  // A Write whose result meets achievements the save did not asks first (kAsk): it changes
  // nothing and gives Outcome::achievementQuestion; the view gives the answer again.
  Outcome Write(const WindowState& state, AchievementAnswer answer = AchievementAnswer::kAsk);
  // Restores the backup of the last Write that offered Undo, and reads the slot again.
  Outcome Undo(const WindowState& state);
  // The slot boxes' tooltips for the chosen source's store.
  Outcome SlotTips(const WindowState& state) const;
  // The staff of the slot the boxes were read from, for the Staff dialog: as Write, only where
  // the boxes hold values read from the present source, store and slot.
  Outcome OpenStaff(const WindowState& state);
  // Writes what the player changed in the Staff dialog (each row's cells, in the order the
  // dialog showed), through the same Write: checks, backup, every copy, Undo.
  Outcome WriteStaff(const WindowState& state, const std::vector<StaffCells>& rows,
                     AchievementAnswer answer = AchievementAnswer::kAsk);

  // The whole save of the slot the boxes were read from, for the All values dialog: as Write,
  // only where the boxes hold values read from the present source, store and slot.
  Outcome OpenAllValues(const WindowState& state);
  // Writes what the player changed in the All values dialog as one change through the same
  // Write: the load check first, a backup, every copy, and Undo that puts all of it back.
  Outcome WriteAllValues(const WindowState& state, const AllValuesEdits& edits,
                         AchievementAnswer answer = AchievementAnswer::kAsk);

  // The slot menu's commands, on the chosen source's store, as the command line's copy,
  // export and import: every check of a Write, a backup and Undo. A copy or import over a save
  // without `replace` changes nothing and asks (Outcome::replaceQuestion).
  // Where the save put in meets achievements the slot's did not, a copy or import asks first
  // as a Write does (Outcome::achievementQuestion), without the choice to turn them off.
  Outcome CopySlot(const WindowState& state, Slot from, Slot to, bool replace,
                   AchievementAnswer answer = AchievementAnswer::kAsk);
  // Replaces a file that is there: the file dialog has asked.
  Outcome ExportSlot(const WindowState& state, Slot slot, const std::string& file);
  Outcome ImportSlot(const WindowState& state, const std::string& file, Slot to, bool replace,
                     AchievementAnswer answer = AchievementAnswer::kAsk);
  // Before the Export dialog: where the slot holds no save (or cannot be read) the refusal,
  // shown instead of the dialog; else the file the dialog proposes, "<company>-slot<N>.gdtsave"
  // in the player's Documents folder (their home folder where there is none), never the
  // program's own folder.
  struct ExportStart {
    std::optional<Report> refusal;
    std::string suggested;
  };
  ExportStart StartExport(const WindowState& state, Slot slot) const;
  // The Rescue dialog of `slot` of the chosen source's store: every copy this machine keeps of
  // it, each with the load check's verdict, the one a rescue takes chosen, that copy's mends
  // and what it would change (Outcome::rescue).
  Outcome OpenRescue(const WindowState& state, Slot slot);
  // The same with copy `copy` chosen and the mends ticked in `mends`: what that would change,
  // or why it cannot be taken.
  Outcome PreviewRescue(const WindowState& state, Slot slot, std::size_t copy,
                        const std::vector<bool>& mends);
  // The rescue as the dialog's OK asks it: one change with every check of a Write, a backup,
  // and Undo.
  Outcome WriteRescue(const WindowState& state, Slot slot, std::size_t copy,
                      const std::vector<bool>& mends,
                      AchievementAnswer answer = AchievementAnswer::kAsk);

  // The History dialog of `slot` (none: the ticked one) of the chosen source's store: its
  // backups, the newest first, each with what its change did (Outcome::history), the one named
  // `chosen` chosen.
  Outcome OpenHistory(const WindowState& state, std::optional<Slot> slot,
                      const std::optional<std::string>& chosen = std::nullopt);
  // Puts the slot back as the backup `id` holds it, with every check of `quillmarch-cli
  // restore`: over play the game saved since the backup it changes nothing and asks
  // (Outcome::restoreQuestion) unless `force`. A backup of the slot as it was is taken first,
  // and Undo puts it back.
  Outcome RestoreFromHistory(const WindowState& state, Slot slot, const std::string& id,
                             bool force = false);
  // Keeps the backup `id` out of the reach of the newest kBackupsKept (or no longer), or gives
  // it the player's note ("" takes it away); the History dialog shown again.
  Outcome KeepInHistory(const WindowState& state, Slot slot, const std::string& id, bool keep);
  Outcome NoteInHistory(const WindowState& state, Slot slot, const std::string& id,
                        const std::string& note);

  // The folder the Import dialog starts in: the same Documents or home folder.
  std::string ImportFolder() const { return DocumentsFolder(environment_); }

 private:
  struct Undoable {
    Backup backup;
    CommandTarget target;
    bool readBack = true;  // a Write's boxes are read again; a copy's target may be empty again
  };

  // The chosen source's store (its slot left at the first), with the tooltips it gives.
  CommandTarget ChooseStore(const WindowState& state, Outcome& outcome) const;
  // What a command works on; throws kNoSlotTicked without a checked slot.
  CommandTarget ChooseTarget(const WindowState& state, Outcome& outcome) const;
  // Reads the slot into the boxes; gives the file read and what the Read says beside the
  // values (ReadNotes), a line each.
  // `refused` learns whether the game's load check refuses the save (Rescue is offered).
  std::vector<std::string> ReadInto(const CommandTarget& target, const WindowState& state,
                                    Outcome& outcome, bool* refused = nullptr);
  Outcome ReportingFailures(const std::function<void(Outcome&)>& command) const;
  // After a change to `changed`: where the boxes were read from it, they show its save now.
  void ShowSaveNow(const CommandTarget& changed, Outcome& outcome);

  // Puts a packed slot into slot `to` of the chosen store and reports it; asks first where
  // the slot holds a save and `replace` is false.
  void PlaceAndReport(const CommandTarget& store, Slot to, const SlotExport& package, bool replace,
                      AchievementAnswer answer, const std::string& what, Outcome& outcome);
  // The report of a save put into `slot` (a copy, import or rescue): `details`, then the files
  // written and the backup; the boxes show the slot's save now where they were read from it,
  // and Undo puts it back.
  void ReportPlaced(const CommandTarget& store, Slot slot,
                    const std::vector<std::string>& changedFiles,
                    const std::optional<Backup>& backup, std::vector<std::string> details,
                    Outcome& outcome);
  // The Write shared by the boxes and the Staff dialog; asks about achievements as `answer`
  // says.
  void WriteAndReport(const CommandTarget& target, SaveEdits edits, AchievementAnswer answer,
                      Outcome& outcome);
  // A mark given to the backup `id` (kept, a note) under the backup root; the History dialog
  // shown again, or the refusal.
  Outcome MarkInHistory(const WindowState& state, Slot slot, const std::string& id,
                        const std::function<void(const std::string& root)>& mark);
  std::array<std::string, kSlotChecks.size()> TipsFor(const StoreLocation& location) const;

  // A rescue of the chosen store's `slot`: `copy` (none: the one a rescue takes) with the mends
  // ticked, in `mode`.
  RescueRequest RescueOf(Slot slot, std::optional<std::size_t> copy, const std::vector<bool>& mends,
                         WriteMode mode) const;
  // The dialog's view of a rescue's sources, and of what `rescued` does (or `refusal` says).
  RescueChoice ChoiceOf(Slot slot, const RescueResult& listed, std::optional<std::size_t> chosen,
                        const std::string& changes) const;

  Environment environment_;
  std::vector<std::string> rescueNames_;  // the copies the Rescue dialog lists, by name
  LastRead lastRead_;
  std::optional<Undoable> undo_;
  std::vector<StaffMember> staffShown_;  // what the Staff dialog opened with
  AllValues allValuesShown_;             // what the All values dialog opened with
};

}  // namespace quillmarch::window
