/*
 * Runs the window's commands: each takes the store and slot from the window's state, calls the
 * operations and fills an Outcome for the view. Commands run inside ReportingFailures, which turns
 * an exception into a report; a question goes back as a field of the Outcome, and the view repeats
 * the command with the answer. Some state lives between commands: lastRead_ ties the boxes to the
 * target they came from, staffShown_, allValuesShown_ and rescueNames_ hold what a dialog was
 * opened with, and undo_ holds the backup Undo would restore. A dialog's opening command therefore
 * has to run before the one that writes it.
 */
#include "window/Presenter.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "BuildConfig.h"
#include "common/Failure.h"
#include "locate/Sources.h"
#include "locate/StoreFinder.h"
#include "operations/Checks.h"
#include "operations/Journal.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/SlotDiff.h"
#include "operations/SlotPackage.h"
#include "operations/Slots.h"
#include "operations/WriteSlot.h"
#include "save/Text.h"
#include "system/Files.h"
#include "window/History.h"
#include "window/ReportText.h"

namespace quillmarch::window {

namespace {

// The question before a change that meets achievements; `offersTurnOff` where the change may set
// the game's switch (a Write of a save that knows it).
AchievementQuestion QuestionOf(const AchievementsWouldUnlock& met, bool offersTurnOff) {
  return {AchievementsSentence(met.Met()) + " Write it anyway?", offersTurnOff};
}

// "Cash: 70000 -> 999999".
std::string FieldChangeLine(const FieldChange& change) {
  std::string label(kSaveFields[change.field].label);
  // The cast to unsigned char is needed because toupper is undefined for a negative value, which a
  // plain char above 127 can be.
  label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  return label + ": " + change.oldValue + " -> " + change.newValue;
}

}  // namespace

// The start texts are the controls' captions. ChooseStore relies on this for the path box: a path
// equal to the caption counts as nothing typed.
WindowState WindowState::Initial() {
  WindowState state;
  for (std::size_t i = 0; i < kValueBoxes.size(); ++i)
    state.boxes[i] = std::string(InfoOf(kValueBoxes[i]).caption);
  state.path = std::string(InfoOf(Control::kPathEdit).caption);
  state.slotChecks[0] = true;
  return state;
}

Presenter::Presenter(Environment environment) : environment_(std::move(environment)) {}

// Runs outside ReportingFailures, so an exception from finishing the changes goes to the caller.
// With nothing to say the Outcome has no report, and the view has nothing to show.
Outcome Presenter::Start() {
  Outcome outcome;
  const std::vector<std::string> said = FinishInterruptedChanges(environment_);
  if (!said.empty()) outcome.report = Report::Done(Lines(said));
  return outcome;
}

std::string Presenter::OfflineTip() const { return OfflineTipOf(FindGameStore(environment_)); }

// The Outcome is made before the try and filled by reference, so whatever a command set before it
// threw (a tooltip, a refused cell) still reaches the view beside the failure report.
// StoreNotFound has a handler of its own because its message gains the words on how to name the
// store in the window.
Outcome Presenter::ReportingFailures(const std::function<void(Outcome&)>& command) const {
  Outcome outcome;
  try {
    command(outcome);
  } catch (const StoreNotFound& failure) {
    outcome.report = Report::Failed(WithLongWordsCut(failure.With(kNameTheStoreInTheWindow)));
  } catch (const std::exception& failure) {
    outcome.report = Report::Failed(WithLongWordsCut(ShownMessage(failure)), ShownDetail(failure));
  }
  return outcome;
}

CommandTarget Presenter::ChooseStore(const WindowState& state, Outcome& outcome) const {
  // One search of the game's store per command: it gives the tooltip and the Offline store.
  const StoreSearch search = FindGameStore(environment_);
  // Set before a store is chosen, so the Offline tooltip is fresh even where the choice below
  // throws.
  outcome.offlineTip = OfflineTipOf(search);
  CommandTarget target;
  // My Path is tested first, so while it is ticked the Online button has no say.
  if (state.myPathChecked) {
    // The box's start text asks for a path; it is none.
    if (state.path == InfoOf(Control::kPathEdit).caption)
      throw Failure("Type the store's path into the My Path box first");
    target.source = SourceChoice::kMyPath;
    target.location = NamedStore(state.path, environment_);
  } else if (state.onlineChecked) {
    target.source = SourceChoice::kOnline;
    target.location = LocateStore(StoreSource::kOnline, environment_);
  } else {
    // The source keeps its default, kOffline, which is why this branch does not set it.
    target.location = FoundOrFail(search);
  }
  // The slot boxes' tooltips follow the chosen store, whatever the command then meets.
  outcome.slotTips = TipsFor(target.location);
  return target;
}

// For commands that work on the ticked slot; those that are told their slot call ChooseStore
// instead. The order decides which failure the player sees: first a store that cannot be chosen,
// then a missing tick, then an interrupted change. The slot is filled in last, so a returned
// target has passed all three.
CommandTarget Presenter::ChooseTarget(const WindowState& state, Outcome& outcome) const {
  CommandTarget target = ChooseStore(state, outcome);
  const std::optional<Slot> slot = CheckedSlot(state.slotChecks);
  if (!slot) {
    // Nothing is done without a slot; a source's store that cannot be opened is reported first.
    if (!state.myPathChecked) CheckStoreOpens(target.location);
    throw Failure(std::string(kNoSlotTicked));
  }
  // A change that could not be put back leaves copies that may disagree: nothing reads or
  // changes the store until it is.
  CheckNoInterruptedChange(environment_, target.location);
  target.slot = *slot;
  return target;
}

// Fills the boxes from the save, remembers them as read and returns the report's lines. If
// ReadSlot throws, lastRead_ is still as it was, so each caller decides whether to forget it.
// `refused` may be null; otherwise it tells whether the read came with a load error, which does
// not stop the values from being shown.
std::vector<std::string> Presenter::ReadInto(const CommandTarget& target, const WindowState& state,
                                             Outcome& outcome, bool* refused) {
  const SlotRead read = ReadSlot(target.location, target.slot);
  if (refused != nullptr) *refused = read.loadError.has_value();
  std::vector<std::string> notes = ReadNotes(read, target.slot);
  if (read.loadError)
    notes.insert(notes.begin(), "The game would not load " + SlotCaption(target.slot) + ": " +
                                    *read.loadError +
                                    ". Rescue takes another copy this computer keeps of it, or "
                                    "mends it.");
  // Starts from the texts the boxes have now, so that a field the save lacks is remembered with
  // the text its box keeps. If Fans shows 12 and the save holds no fans, 12 is remembered, and the
  // next Write does not take it for an edit.
  PerField<std::string> shown = state.boxes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // A field the save does not hold leaves its box as it is.
    if (!read.values[i]) continue;
    shown[i] = *read.values[i];
    outcome.boxes[i] = *read.values[i];
  }
  lastRead_.Remember(target, shown);
  std::vector<std::string> lines{"Read from " + read.readFrom};
  for (std::string& note : notes) lines.push_back(std::move(note));
  return lines;
}

Outcome Presenter::Read(const WindowState& state) {
  bool readFailed = false;
  // A slot the game would refuse (no JSON, no company, or a fault of its load check): the
  // report offers the Rescue dialog.
  std::optional<Slot> rescuable;
  Outcome read = ReportingFailures([&](Outcome& outcome) {
    // Outside the inner try on purpose: a missing store or slot touches neither the boxes nor the
    // save, so the last read stays remembered and the report does not get the kNothingRead text.
    const CommandTarget target = ChooseTarget(state, outcome);
    std::vector<std::string> details;
    bool refused = false;
    try {
      details = ReadInto(target, state, outcome, &refused);
    } catch (const DamagedSave&) {
      // Forgetting makes the next EditsFor throw, so no Write goes out on the strength of an older
      // read. The rethrow leaves the wording of the report to ReportingFailures.
      lastRead_.Forget();
      readFailed = true;
      rescuable = target.slot;
      throw;
    } catch (const std::exception&) {
      // The boxes keep what the player sees (typed, or read before), and the report says that
      // they show no value read now; a Write needs a Read that works.
      lastRead_.Forget();
      readFailed = true;
      throw;
    }
    AddCloudNote(target, details);
    outcome.report = Report::Done("DONE", Lines(details));
    // The values could be read although the game would refuse the slot: the report says DONE and
    // offers the Rescue dialog as well.
    if (refused) rescuable = target.slot;
  });
  // readFailed is set just before a rethrow, and ReportingFailures has then made a report, so
  // there is one to add the details to.
  if (readFailed) read.report->details = std::string(kNothingRead);
  if (read.report) read.report->offersRescue = rescuable;
  return read;
}

Outcome Presenter::Write(const WindowState& state, AchievementAnswer answer) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget target = ChooseTarget(state, outcome);
    // Throws before anything is written unless the boxes were read from this very target.
    const FieldEdits edits = lastRead_.EditsFor(target, state.boxes);
    SaveEdits saveEdits;
    saveEdits.fields = edits;
    WriteAndReport(target, saveEdits, answer, outcome);
    // Asked, nothing written: the boxes keep their edits for the Write that follows.
    if (outcome.achievementQuestion) return;
    // What the player sees after the Write: the typed texts, with the stored form laid over each
    // box that got one. Remembering these makes a second Write with nothing typed in between send
    // no edits.
    PerField<std::string> shown = state.boxes;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (outcome.boxes[i]) shown[i] = *outcome.boxes[i];
    }
    lastRead_.Remember(target, shown);
  });
}

// The common end of Write, WriteStaff and WriteAllValues. It leaves either a question and no
// report, with nothing written and undo_ as it was, or a report with the changes, the files and
// the backup. `edits` is a copy because the answer about achievements is put into it.
void Presenter::WriteAndReport(const CommandTarget& target, SaveEdits edits,
                               AchievementAnswer answer, Outcome& outcome) {
  using NewAchievements = SaveEdits::NewAchievements;
  // kAsk becomes kRefuse: WriteSlot then throws when achievements would be met, and the catch
  // below turns that into the question. The repeated command comes with kGoOn or kTurnOff.
  edits.achievements = answer == AchievementAnswer::kAsk    ? NewAchievements::kRefuse
                       : answer == AchievementAnswer::kGoOn ? NewAchievements::kGoOn
                                                            : NewAchievements::kTurnOff;
  WriteResult written;
  try {
    written = WriteSlot(target.location, target.slot, edits, BackupRoot(environment_));
  } catch (const AchievementsWouldUnlock& met) {
    outcome.achievementQuestion = QuestionOf(met, met.KnowsSwitch());
    return;
  }
  // What changed first, as the player typed it in the game's form; then where.
  std::vector<std::string> details;
  for (const FieldChange& change : written.changes) {
    // The box shows the value as stored, in the game's form (the digits a double keeps).
    outcome.boxes[change.field] = change.newValue;
    details.push_back(FieldChangeLine(change));
  }
  // Every box shows the save as it is now: a staff or All values change may have changed
  // a value a box shows (the founder's factors, the cash, the name).
  if (!written.changedFiles.empty()) ShowSaveNow(target, outcome);
  for (const StaffChange& change : written.staffChanges) {
    details.push_back("Staff " + std::to_string(change.member) + " " + change.what + ": " +
                      change.oldValue + " -> " + change.newValue);
  }
  for (const ValueChange& change : written.valueChanges) details.push_back(ChangeLine(change));
  for (const std::string& unlocked : written.unlocked) details.push_back("Unlocked " + unlocked);
  if (written.headerNote) details.push_back(*written.headerNote);
  if (written.achievementsTurnedOff)
    details.push_back("Achievements are off for this save (" + std::string(kAchievementSwitch) +
                      "): the game awards none while it is loaded.");
  for (const std::string& file : written.changedFiles) details.push_back("Written: " + file);
  if (details.empty()) details.push_back("Nothing changed in " + target.location.storePath);
  if (written.backup) details.push_back("Backup: " + written.backup->folder);
  AddCloudNote(target, details);
  // Dropped even when this Write took no backup, so Undo never reaches back past the latest Write,
  // and the report's Undo button appears exactly when undo_ holds something.
  undo_.reset();
  if (written.backup) undo_ = Undoable{*written.backup, target};
  outcome.report = Report::Done("DONE", Lines(details), undo_.has_value());
  outcome.slotTips = TipsFor(target.location);
}

// Refreshes the boxes after a change, but leaves them alone when they were read from another
// target or from none: values of a slot the player is not working on would otherwise replace what
// they see.
void Presenter::ShowSaveNow(const CommandTarget& changed, Outcome& outcome) {
  if (lastRead_.Target() != changed) return;
  try {
    ReadInto(changed, WindowState::Initial(), outcome);
  } catch (const std::exception&) {
    // The slot holds no save now (an Undo of a copy into an empty slot): Write needs a Read.
    lastRead_.Forget();
  }
}

// Gives one text for each slot box, in kSlotChecks' order. Summaries are matched by slot and not
// by position, so a slot without one keeps an empty text. Failures stay in here so that a tooltip
// cannot hide the result of the command that asked for it.
std::array<std::string, kSlotChecks.size()> Presenter::TipsFor(
    const StoreLocation& location) const {
  std::array<std::string, kSlotChecks.size()> tips;
  try {
    const std::vector<SlotSummary> slots = SummariseSlots(location);
    for (std::size_t i = 0; i < tips.size(); ++i) {
      for (const SlotSummary& slot : slots) {
        if (slot.slot == kSlotChecks[i].second) tips[i] = SlotTip(slot);
      }
    }
  } catch (const std::exception&) {
    // A store that cannot be read has no tooltips; its commands report why.
  }
  return tips;
}

Outcome Presenter::SlotTips(const WindowState& state) const {
  return ReportingFailures([&](Outcome& outcome) {
    try {
      ChooseStore(state, outcome);
    } catch (const std::exception&) {
      // An array of empty texts clears the tooltips of the store chosen before; leaving slotTips
      // none would keep them on the boxes. Catching here also keeps the failure from
      // ReportingFailures.
      outcome.slotTips.emplace();  // no store: no tooltips, and no report either
    }
  });
}

Outcome Presenter::OpenStaff(const WindowState& state) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget target = ChooseTarget(state, outcome);
    lastRead_.EditsFor(target, state.boxes);  // no Read of this slot, no staff
    // Kept for WriteStaff, which compares the dialog's rows with this list by position.
    staffShown_ = ReadSlotStaff(target.location, target.slot);
    outcome.staff = staffShown_;
  });
}

// Sends the staff edits alone; texts typed into the window's boxes are not part of this Write.
// Achievements are handled as in Write, through WriteAndReport.
Outcome Presenter::WriteStaff(const WindowState& state, const std::vector<StaffCells>& rows,
                              AchievementAnswer answer) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget target = ChooseTarget(state, outcome);
    // Called for its check, not for its edits: it throws if the store, source or slot chosen now
    // is not the one the boxes were read from.
    lastRead_.EditsFor(target, state.boxes);
    SaveEdits edits;
    // Row i belongs to member i of the list the dialog opened with, and the shorter of the two
    // ends the loop. The Outcome's refusedCell is handed in so that a cell marked there survives a
    // throw and reaches the dialog with the report.
    for (std::size_t i = 0; i < rows.size() && i < staffShown_.size(); ++i) {
      const std::optional<StaffEdit> edit =
          StaffEditOf(staffShown_[i], rows[i], i, outcome.refusedCell);
      if (edit) edits.staff.push_back(*edit);
    }
    WriteAndReport(target, edits, answer, outcome);
  });
}

Outcome Presenter::OpenAllValues(const WindowState& state) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget target = ChooseTarget(state, outcome);
    lastRead_.EditsFor(target, state.boxes);  // no Read of this slot, no values
    // Kept as the base for WriteAllValues, so the edits are worked out against what the dialog
    // showed and not against a newer read.
    allValuesShown_ = AllValuesOf(ReadSlotText(target.location, target.slot).save);
    outcome.allValues = allValuesShown_;
  });
}

Outcome Presenter::WriteAllValues(const WindowState& state, const AllValuesEdits& edits,
                                  AchievementAnswer answer) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget target = ChooseTarget(state, outcome);
    lastRead_.EditsFor(target, state.boxes);
    // The edits are made before WriteAndReport starts, so a refused value ends the command with
    // nothing written and with refusedValue there for the dialog to mark.
    WriteAndReport(target, SaveEditsOf(allValuesShown_, edits, outcome.refusedValue), answer,
                   outcome);
  });
}

// Puts a packed save into a slot for CopySlot and ImportSlot. Without `replace`, a slot that holds
// a save ends in a question or in a report that nothing changes; with it that look is skipped. For
// an empty slot `replace` stays false in the call that writes, so a save that appears there in the
// meantime raises SlotHoldsASave and is asked about too.
void Presenter::PlaceAndReport(const CommandTarget& store, Slot to, const SlotExport& package,
                               bool replace, AchievementAnswer answer, const std::string& what,
                               Outcome& outcome) {
  const auto ask = [&](const std::string& company) {
    outcome.replaceQuestion = SlotCaption(to) + " holds \"" + company +
                              "\". Replace it? A backup is taken first, and Undo puts it back.";
  };
  if (!replace) {
    // Taken by position, unlike in TipsFor: the slot's enum value is its index in the list, and
    // at() throws if the list has no such place.
    const SlotSummary present = SummariseSlots(store.location).at(static_cast<std::size_t>(to));
    if (!present.empty) {
      // A slot that holds this very save already: nothing to ask, nothing to write.
      const PlaceResult dry = PlaceSlot(store.location, to, package, true, BackupRoot(environment_),
                                        WriteMode::kDryRun);
      // The dry run was given `replace` as true to get past the save in the slot. No files to
      // change means the slot already matches the package, so asking the player would be
      // pointless.
      if (dry.changedFiles.empty()) {
        outcome.report = Report::Done(NothingToChange(to));
        return;
      }
      ask(present.facts.name.value_or("a save"));
      return;
    }
  }
  PlaceResult placed;
  try {
    // The last argument is true just while the answer is kAsk; after the player's answer the call
    // goes on in spite of achievements.
    placed = PlaceSlot(store.location, to, package, replace, BackupRoot(environment_),
                       WriteMode::kWrite, CopiesThatDisagree::kRefuse, Snapshots::kFromPackage,
                       answer == AchievementAnswer::kAsk);
  } catch (const AchievementsWouldUnlock& met) {
    // False because a copy or import has no edit that could set the game's switch: the question
    // offers to go on or not.
    outcome.achievementQuestion = QuestionOf(met, false);
    return;
  } catch (const SlotHoldsASave&) {
    // The game saved into the slot since it was looked at: asked now, as it would have been.
    const SlotSummary present = SummariseSlots(store.location).at(static_cast<std::size_t>(to));
    ask(present.facts.name.value_or("a save"));
    return;
  }
  std::vector<std::string> details{what + " (\"" + placed.company + "\") into " + SlotCaption(to)};
  if (package.compacted) details.emplace_back(kCompactedNote);
  if (placed.replaced) details.push_back("Replaced: \"" + *placed.replaced + "\"");
  ReportPlaced(store, to, placed.changedFiles, placed.backup, details, outcome);
}

// The common end of a copy, import, rescue and restore from the history: it completes the details,
// refreshes boxes and tooltips and sets what Undo would restore.
void Presenter::ReportPlaced(const CommandTarget& store, Slot slot,
                             const std::vector<std::string>& changedFiles,
                             const std::optional<Backup>& backup, std::vector<std::string> details,
                             Outcome& outcome) {
  for (const std::string& file : changedFiles) details.push_back("Written: " + file);
  if (backup) details.push_back("Backup: " + backup->folder);
  // ChooseStore leaves the slot at its default, so the changed slot is put in first. ShowSaveNow
  // compares the whole target, and Undo goes back to it later.
  CommandTarget target = store;
  target.slot = slot;
  AddCloudNote(target, details);
  ShowSaveNow(target, outcome);
  undo_.reset();
  // Undo empties a slot that was empty: it reads nothing back.
  if (backup) undo_ = Undoable{*backup, target, false};
  outcome.report = Report::Done("DONE", Lines(details), undo_.has_value());
  outcome.slotTips = TipsFor(store.location);
}

Outcome Presenter::CopySlot(const WindowState& state, Slot from, Slot to, bool replace,
                            AchievementAnswer answer) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget store = ChooseStore(state, outcome);
    // The source is packed before the target slot is looked at, so a slot that cannot be packed
    // fails without a question. The repeat after a question packs it afresh.
    PlaceAndReport(store, to, PackSlot(store.location, from), replace, answer,
                   "Copied " + SlotCaption(from), outcome);
  });
}

Outcome Presenter::ImportSlot(const WindowState& state, const std::string& file, Slot to,
                              bool replace, AchievementAnswer answer) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget store = ChooseStore(state, outcome);
    // The file is read before the slot is looked at, so one that cannot be read ends the command
    // before any question about replacing.
    PlaceAndReport(store, to, ReadExportFileToImport(file), replace, answer, "Imported " + file,
                   outcome);
  });
}

Outcome Presenter::ExportSlot(const WindowState& state, Slot slot, const std::string& file) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget store = ChooseStore(state, outcome);
    // The namespace is needed: a bare ExportSlot would find this member function and not the
    // operation.
    const ExportResult exported = quillmarch::ExportSlot(store.location, slot, file, true);
    outcome.report = Report::Done(
        "DONE", Lines({"Exported " + SlotCaption(slot) + " (\"" + exported.company + "\") with " +
                           std::to_string(exported.snapshots) + " level snapshots",
                       "Written: " + exported.file}));
  });
}

namespace {

// What a rescue would do, a line each: the mends it makes, then each value that changes.
std::string RescueChanges(const RescueResult& rescued) {
  if (rescued.alreadyLoads) return "The slot loads as it is: nothing to rescue.";
  std::vector<std::string> lines;
  // No list at all differs from an empty one: without a list this line is added, which also keeps
  // the "No value changes" line below from appearing.
  if (!rescued.changes) lines.emplace_back("The copy the game loads now cannot be compared.");
  for (const ValueChange& change : rescued.changes.value_or(std::vector<ValueChange>{}))
    lines.push_back(ChangeLine(change));
  if (lines.empty()) lines.emplace_back("No value changes: the copies hold one save.");
  for (const std::string& file : rescued.changedFiles) lines.push_back("Would write: " + file);
  return Lines(lines);
}

}  // namespace

// Turns the dialog's choices into a request. The copy is an index into rescueNames_; none, or one
// past the end, leaves `from` unset. Ticks of {false, true} set `mend` and pass both on, while {}
// or {false, false} ask for no mending.
RescueRequest Presenter::RescueOf(Slot slot, std::optional<std::size_t> copy,
                                  const std::vector<bool>& mends, WriteMode mode) const {
  RescueRequest request;
  request.slot = slot;
  request.mode = mode;
  if (copy && *copy < rescueNames_.size()) request.from = rescueNames_[*copy];
  request.mend = std::find(mends.begin(), mends.end(), true) != mends.end();
  if (request.mend) request.mendsTaken = mends;
  return request;
}

// `chosen` comes apart from `listed.chosen` because the dialog also preselects a copy where the
// survey chose none.
RescueChoice Presenter::ChoiceOf(Slot slot, const RescueResult& listed,
                                 std::optional<std::size_t> chosen,
                                 const std::string& changes) const {
  RescueChoice choice;
  choice.slot = slot;
  for (const RescueSource& source : listed.sources) choice.copies.push_back(SourceLine(source));
  choice.chosen = chosen;
  choice.mends = listed.mends;
  choice.leftAlone = listed.leftAlone;
  choice.changes = changes;
  return choice;
}

Outcome Presenter::OpenRescue(const WindowState& state, Slot slot) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget store = ChooseStore(state, outcome);
    CheckNoInterruptedChange(environment_, store.location);
    // Emptied before the survey, so that if it throws no index can pick a copy from an earlier
    // dialog's list.
    rescueNames_.clear();
    const std::string root = BackupRoot(environment_);
    const RescueResult listed =
        SurveyRescue(store.location, RescueOf(slot, std::nullopt, {}, WriteMode::kDryRun), root);
    // Has to be filled before the second RescueOf below, which looks up the chosen index here;
    // with an empty list its request would name no copy.
    for (const RescueSource& source : listed.sources) rescueNames_.push_back(source.name);
    if (!listed.chosen) {
      // Nothing loads: the copy the game loads is chosen, with the mends it has.
      std::optional<std::size_t> loaded;
      for (std::size_t i = 0; i < listed.sources.size(); ++i) {
        // There is no break, so the last copy marked as loaded wins; with none marked, nothing is
        // chosen.
        if (listed.sources[i].loadedNow) loaded = i;
      }
      outcome.rescue = ChoiceOf(slot, listed, loaded, NoCopyLoads(listed, slot) + ".");
      return;
    }
    // The mends the dialog offers are the chosen copy's own.
    const RescueRequest chosen = RescueOf(slot, listed.chosen, {}, WriteMode::kDryRun);
    outcome.rescue = ChoiceOf(slot, SurveyRescue(store.location, chosen, root), listed.chosen,
                              RescueChanges(RescueSlot(store.location, chosen, root)));
  });
}

// Relies on rescueNames_ from OpenRescue to resolve `copy`. Both calls are dry runs, so trying
// other copies and ticks writes nothing.
Outcome Presenter::PreviewRescue(const WindowState& state, Slot slot, std::size_t copy,
                                 const std::vector<bool>& mends) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget store = ChooseStore(state, outcome);
    const std::string root = BackupRoot(environment_);
    // The copy's own mends are listed whatever is ticked; then what it would do, or why not.
    const RescueResult listed =
        SurveyRescue(store.location, RescueOf(slot, copy, {}, WriteMode::kDryRun), root);
    std::string changes;
    // A Failure here becomes the dialog's text, so the list of copies and mends stays usable for
    // another choice. Any other exception goes on to ReportingFailures and gives a report with no
    // dialog.
    try {
      changes = RescueChanges(
          RescueSlot(store.location, RescueOf(slot, copy, mends, WriteMode::kDryRun), root));
    } catch (const Failure& refused) {
      changes = ShownMessage(refused);
    }
    outcome.rescue = ChoiceOf(slot, listed, copy, changes);
  });
}

Outcome Presenter::WriteRescue(const WindowState& state, Slot slot, std::size_t copy,
                               const std::vector<bool>& mends, AchievementAnswer answer) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget store = ChooseStore(state, outcome);
    RescueRequest request = RescueOf(slot, copy, mends, WriteMode::kWrite);
    // True until the player has answered: RescueSlot may then throw, and the catch turns that into
    // the question. Either other answer lets the rescue go on.
    request.keepAchievements = answer == AchievementAnswer::kAsk;
    RescueResult rescued;
    try {
      rescued = RescueSlot(store.location, request, BackupRoot(environment_));
    } catch (const AchievementsWouldUnlock& met) {
      outcome.achievementQuestion = QuestionOf(met, false);
      return;
    }
    // Returns before ReportPlaced, so an earlier Write can still be undone.
    if (rescued.changedFiles.empty()) {
      outcome.report = Report::Done(NothingToChange(slot));
      return;
    }
    std::vector<std::string> details{"Rescued " + SlotCaption(slot) + " (\"" + rescued.company +
                                     "\") from " + rescued.sources[*rescued.chosen].name};
    for (std::size_t i = 0; i < rescued.mends.size(); ++i) {
      // Ticks and mends are paired by position, and a mend beyond the end of the ticks counts as
      // not ticked.
      if (i < mends.size() && mends[i]) details.push_back("Mended " + rescued.mends[i]);
    }
    const std::string met = AchievementsSentence(rescued.achievements);
    if (!met.empty()) details.push_back(met);
    ReportPlaced(store, slot, rescued.changedFiles, rescued.backup, details, outcome);
  });
}

// Packs the slot just to build the file name, so a slot that cannot be packed is refused before
// the player is asked where to save. The tooltips go into an Outcome that is thrown away;
// `refusal` is none on success.
Presenter::ExportStart Presenter::StartExport(const WindowState& state, Slot slot) const {
  ExportStart start;
  const Outcome refused = ReportingFailures([&](Outcome&) {
    Outcome ignored;
    const std::string name = ExportFileName(PackSlot(ChooseStore(state, ignored).location, slot));
    start.suggested = JoinPath(environment_.system, DocumentsFolder(environment_), {name});
  });
  start.refusal = refused.report;
  return start;
}

Outcome Presenter::Undo(const WindowState& state) {
  return ReportingFailures([&](Outcome& outcome) {
    // Set here because Undo does not call ChooseStore: it works on the store and slot kept in
    // undo_, whatever the window has chosen since.
    outcome.offlineTip = OfflineTip();
    if (!undo_) throw Failure("There is no Write to undo");
    const Undoable undo = *undo_;
    // Cleared before the attempt, so each backup gets one Undo whether it works or not. Nothing
    // sets it again here, so an Undo cannot itself be undone.
    undo_.reset();
    RestoreResult restored;
    try {
      restored = RestoreBackup(BackupRoot(environment_), {undo.backup.id, false});
    } catch (const PlaySavedSince& failure) {
      // The window offers no way over newer play: the player decides in the game, or from
      // the backups on the command line.
      throw failure.Adding("Nothing was undone; the backup " + undo.backup.id +
                           " still holds the slot as it was.");
    }
    std::vector<std::string> details;
    for (const std::string& file : restored.changedFiles) details.push_back("Restored: " + file);
    if (restored.backup) details.push_back("Backup: " + restored.backup->folder);
    // The boxes show the save as it is again; a copy's target may hold none again.
    if (undo.readBack) {
      // Forgotten first: if reading back fails, the boxes no longer count as read and a Write asks
      // for a Read. The other branch uses ShowSaveNow, which accepts a slot that is empty again.
      lastRead_.Forget();
      ReadInto(undo.target, state, outcome);
    } else {
      ShowSaveNow(undo.target, outcome);
    }
    outcome.report = Report::Done("DONE", Lines(details));
    outcome.slotTips = TipsFor(undo.target.location);
  });
}

Outcome Presenter::OpenHistory(const WindowState& state, std::optional<Slot> slot,
                               const std::optional<std::string>& chosen) {
  return ReportingFailures([&](Outcome& outcome) {
    // With a slot given, just the store is needed. Without one ChooseTarget supplies the ticked
    // slot, and so fails where none is ticked or an interrupted change is pending.
    const CommandTarget store = slot ? ChooseStore(state, outcome) : ChooseTarget(state, outcome);
    outcome.history = HistoryOf(ListBackups(BackupRoot(environment_)), slot.value_or(store.slot),
                                store.location.storePath, chosen);
  });
}

Outcome Presenter::RestoreFromHistory(const WindowState& state, Slot slot, const std::string& id,
                                      bool force) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget store = ChooseStore(state, outcome);
    // Only a backup the dialog listed: one of this slot of this store.
    const HistoryChoice listed =
        HistoryOf(ListBackups(BackupRoot(environment_)), slot, store.location.storePath, id);
    // HistoryOf falls back to the first entry for an ID it does not find, so having a chosen entry
    // is not enough. Comparing the IDs stops one that belongs to another slot or store.
    if (!listed.chosen || listed.entries[*listed.chosen].id != id)
      throw Failure("There is no backup \"" + id + "\" of " + SlotCaption(slot) + " of " +
                    store.location.storePath);
    CheckNoInterruptedChange(environment_, store.location);
    RestoreResult restored;
    try {
      // On the first try `force` is false, and newer play raises PlaySavedSince, which becomes the
      // question; on yes the view repeats the command with `force` true.
      restored = RestoreBackup(BackupRoot(environment_), {id, force});
    } catch (const PlaySavedSince& failure) {
      outcome.restoreQuestion = RestoreAnywayQuestion(failure.Message());
      return;
    }
    if (restored.changedFiles.empty()) {
      outcome.report = Report::Done("DONE", NothingToChange(slot));
      return;
    }
    std::vector<std::string> details{"Restored " + SlotCaption(slot) + " as backup " + id +
                                     " holds it"};
    for (const FieldChange& change : restored.changes) details.push_back(FieldChangeLine(change));
    ReportPlaced(store, slot, restored.changedFiles, restored.backup, details, outcome);
  });
}

// Runs `mark`, then builds the list again with the same ID chosen, so the dialog stays on the
// backup it changed. If `mark` fails, its report goes back without a list.
Outcome Presenter::MarkInHistory(const WindowState& state, Slot slot, const std::string& id,
                                 const std::function<void(const std::string& root)>& mark) {
  const Outcome marked = ReportingFailures([&](Outcome&) { mark(BackupRoot(environment_)); });
  return marked.report ? marked : OpenHistory(state, slot, id);
}

Outcome Presenter::KeepInHistory(const WindowState& state, Slot slot, const std::string& id,
                                 bool keep) {
  // The namespace is spelled out to reach the operation that shares this naming, and the lambda's
  // references hold because MarkInHistory calls it before returning.
  return MarkInHistory(state, slot, id,
                       [&](const std::string& root) { quillmarch::KeepBackup(root, id, keep); });
}

Outcome Presenter::NoteInHistory(const WindowState& state, Slot slot, const std::string& id,
                                 const std::string& note) {
  return MarkInHistory(state, slot, id,
                       [&](const std::string& root) { quillmarch::NoteBackup(root, id, note); });
}

}  // namespace quillmarch::window
