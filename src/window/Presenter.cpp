#include "window/Presenter.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "BuildConfig.h"
#include "common/Failure.h"
#include "locate/Sources.h"
#include "locate/StoreFinder.h"
#include "operations/Journal.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/SlotPackage.h"
#include "operations/Slots.h"
#include "operations/WriteSlot.h"
#include "save/Text.h"
#include "system/Files.h"

namespace quillmarch::window {
namespace {

using Kind = ControlKind;

constexpr std::array<ControlInfo, 27> kControls{{
    {Control::kSlotGroup, "slotGroup", Kind::kGroup, "Slot / Слот сохранения", {8, 32, 361, 41}},
    {Control::kCashEdit, "cashEdit", Kind::kEdit, "0", {8, 96, 121, 21}},
    {Control::kReadButton, "readButton", Kind::kButton, "Read / Прочитать", {8, 256, 121, 25}},
    {Control::kWriteButton, "writeButton", Kind::kButton, "Write / Записать", {152, 256, 121, 25}},
    {Control::kOfflineRadio, "offlineRadio", Kind::kRadio, "Offline", {8, 8, 57, 17}},
    {Control::kOnlineRadio, "onlineRadio", Kind::kRadio, "Online Varnbrook", {80, 8, 113, 17}},
    {Control::kNameEdit, "nameEdit", Kind::kEdit, "", {8, 152, 121, 21}},
    {Control::kSlot1Check, "slot1Check", Kind::kCheck, "Slot 1", {16, 48, 49, 17}},
    {Control::kSlot2Check, "slot2Check", Kind::kCheck, "Slot 2", {72, 48, 49, 17}},
    {Control::kSlot3Check, "slot3Check", Kind::kCheck, "Slot 3", {128, 48, 49, 17}},
    {Control::kSlot4Check, "slot4Check", Kind::kCheck, "Slot 4", {184, 48, 49, 17}},
    {Control::kSlot5Check, "slot5Check", Kind::kCheck, "Slot 5", {240, 48, 49, 17}},
    {Control::kSlotAutoCheck, "slotAutoCheck", Kind::kCheck, "Slot Auto", {296, 48, 65, 17}},
    {Control::kFansEdit, "fansEdit", Kind::kEdit, "0", {152, 96, 121, 21}},
    {Control::kResearchPointsEdit, "researchPointsEdit", Kind::kEdit, "0", {152, 152, 121, 21}},
    {Control::kSpeedFactorEdit, "speedFactorEdit", Kind::kEdit, "0.0", {8, 208, 121, 21}},
    {Control::kResearchFactorEdit, "researchFactorEdit", Kind::kEdit, "0.0", {152, 208, 121, 21}},
    {Control::kPathEdit,
     "pathEdit",
     Kind::kEdit,
     "Укажите тут путь к своему файлу сохранений!",
     {8, 288, 361, 21}},
    {Control::kMyPathCheck, "myPathCheck", Kind::kCheck, "My Path", {208, 8, 65, 17}},
    {Control::kCashLabel, "cashLabel", Kind::kLabel, "Cash / Деньги", {8, 80, 71, 13}},
    {Control::kFansLabel, "fansLabel", Kind::kLabel, "Fans / Фанаты", {152, 80, 73, 13}},
    {Control::kNameLabel, "nameLabel", Kind::kLabel, "Company Name / Название", {8, 136, 133, 13}},
    {Control::kResearchPointsLabel,
     "researchPointsLabel",
     Kind::kLabel,
     "Research Points / Очки исследований",
     {152, 136, 187, 13}},
    {Control::kSpeedFactorLabel,
     "speedFactorLabel",
     Kind::kLabel,
     "Коэффициент скорости",
     {8, 192, 119, 13}},
    {Control::kResearchFactorLabel,
     "researchFactorLabel",
     Kind::kLabel,
     "Коэффициент исследования",
     {152, 192, 144, 13}},
    {Control::kBanner, "bannerLabel", Kind::kPicture, "", {0, 314, 371, 91}},
    {Control::kStaffButton, "staffButton", Kind::kButton, "Staff / Персонал", {278, 256, 89, 25}},
}};

// The window's reading order, from its layout: row by row (top to bottom), each row from left
// to right, over the controls that take the focus.
constexpr std::array<Control, 19> ReadingOrder() {
  std::array<Control, 19> order{};
  std::size_t count = 0;
  for (const ControlInfo& info : kControls) {
    if (info.kind != Kind::kGroup && info.kind != Kind::kLabel && info.kind != Kind::kPicture)
      order[count++] = info.control;
  }
  const auto place = [](Control control) {
    return kControls[static_cast<std::size_t>(control)].place;
  };
  std::sort(order.begin(), order.end(), [&](Control a, Control b) {
    return place(a).y != place(b).y ? place(a).y < place(b).y : place(a).x < place(b).x;
  });
  return order;
}
constexpr std::array<Control, 19> kTabOrder = ReadingOrder();

// The number a cell of the Staff dialog holds, within the values an edit may give.
long long CellNumber(const std::string& text, const StaffMember& member, std::size_t column) {
  const std::string_view name = column == 0 ? "level" : kStaffSkills[column - 1].name;
  const std::optional<long long> value = WholeNumberOf(text);
  if (!value)
    throw Failure("Not a whole number for the " + std::string(name) + " of staff member " +
                  std::to_string(member.index) + ": \"" + text + "\"");
  if (column == 0)
    CheckLevel(*value);
  else
    CheckSkillPoints(static_cast<StaffSkill>(column - 1), *value);
  return *value;
}

// What the player changed of one member (the row at `row`); none when nothing. A refused cell
// is named in `refused` before the failure goes on.
std::optional<StaffEdit> StaffEditOf(const StaffMember& member, const StaffCells& cells,
                                     std::size_t row, std::optional<StaffCell>& refused) {
  const StaffCells shown = CellsOf(member);
  StaffEdit edit;
  edit.member = member.index;
  bool changed = false;
  for (std::size_t column = 0; column < cells.size(); ++column) {
    if (cells[column] == shown[column]) continue;
    long long value = 0;
    try {
      value = CellNumber(cells[column], member, column);
    } catch (const Failure&) {
      refused = StaffCell{row, column};
      throw;
    }
    if (column == 0)
      edit.level = value;
    else
      edit.points[column - 1] = value;
    changed = true;
  }
  if (!changed) return std::nullopt;
  return edit;
}

std::string OfflineTipOf(const StoreSearch& search) {
  if (!search.found) return "No Game Dev Tycoon save store found on this computer";
  std::string tip = "The game's store: " + search.found->storePath;
  if (search.found->cloudFolder) tip += "\nIts Steam Cloud folder: " + *search.found->cloudFolder;
  return tip;
}

// A report's box grows with its longest line: a word longer than kLongestWord (a 400-digit
// value) keeps its start and end around an ellipsis, so the box stays within the screen.
constexpr std::size_t kLongestWord = 100;

std::string CutWord(std::string_view word) {
  if (word.size() <= kLongestWord) return std::string(word);
  // Cut at UTF-8 character starts only.
  std::size_t head = 60;
  while (head > 0 && (static_cast<unsigned char>(word[head]) & 0xC0) == 0x80) --head;
  std::size_t tail = word.size() - 30;
  while (tail < word.size() && (static_cast<unsigned char>(word[tail]) & 0xC0) == 0x80) ++tail;
  return std::string(word.substr(0, head)) + "\xE2\x80\xA6" + std::string(word.substr(tail));
}

std::string WithLongWordsCut(std::string_view text) {
  std::string cut;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != ' ' && text[at] != '\n') continue;
    cut += CutWord(text.substr(start, at - start));
    if (at < text.size()) cut += text[at];
    start = at + 1;
  }
  return cut;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return WithLongWordsCut(text);
}

// The note on a store named by hand that looks like a Steam build's and has no cloud copies.
void AddCloudNote(const CommandTarget& target, std::vector<std::string>& details) {
  if (target.source == SourceChoice::kMyPath && target.location.cloudNote)
    details.push_back(*target.location.cloudNote);
}

}  // namespace

const std::array<ControlInfo, 27>& Controls() { return kControls; }

const ControlInfo& InfoOf(Control control) { return kControls[static_cast<std::size_t>(control)]; }

namespace {

// Room beside a caption: a button's frame on either side, a box's check mark and its gap.
constexpr int kButtonPadding = 16;
constexpr int kBoxPadding = 20;
// The margin kept between a control and the window's right edge, and the least room between
// two controls side by side once a caption has grown.
constexpr int kRightMargin = 2;
constexpr int kColumnGap = 4;

Rect Fitted(const ControlInfo& info, Size text) {
  Rect place = info.place;
  switch (info.kind) {
    case Kind::kLabel:
      place.width = text.width;
      place.height = std::max(place.height, text.height);
      break;
    case Kind::kButton:
      place.width = std::max(place.width, text.width + kButtonPadding);
      break;
    case Kind::kCheck:
    case Kind::kRadio:
      place.width = std::max(place.width, text.width + kBoxPadding);
      break;
    default:
      break;
  }
  return place;
}

// A control that spans the window to its right margin (the slot group, the path box) or edge
// (the banner).
bool SpansTheWindow(const ControlInfo& info) {
  return (info.kind == Kind::kGroup || info.kind == Kind::kEdit || info.kind == Kind::kPicture) &&
         info.place.x + info.place.width >= kWindowWidth - kRightMargin;
}

// Whether two places share a line of the window.
bool ShareALine(const Rect& a, const Rect& b) {
  return a.y < b.y + b.height && b.y < a.y + a.height;
}

// Moves the columns of the window right where a grown control would run into the next one on
// its line. The controls that start at one x form a column and move together, so that a label
// stays above its box.
void MakeRoomBeside(std::array<Rect, kControls.size()>& places) {
  std::vector<int> columns;
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (!SpansTheWindow(kControls[i])) columns.push_back(kControls[i].place.x);
  }
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  // Columns from left to right: those to the left of one have their places already.
  for (const int column : columns) {
    int shift = 0;
    for (std::size_t d = 0; d < kControls.size(); ++d) {
      if (SpansTheWindow(kControls[d]) || kControls[d].place.x != column) continue;
      for (std::size_t c = 0; c < kControls.size(); ++c) {
        if (SpansTheWindow(kControls[c]) || kControls[c].place.x >= column ||
            !ShareALine(places[c], places[d]))
          continue;
        shift = std::max(shift, places[c].x + places[c].width + kColumnGap - column);
      }
    }
    for (std::size_t d = 0; d < kControls.size(); ++d) {
      if (!SpansTheWindow(kControls[d]) && kControls[d].place.x == column)
        places[d].x = column + shift;
    }
  }
}

}  // namespace

Layout LayOut(const std::function<Size(std::string_view caption)>& measure) {
  Layout layout{{}, {kWindowWidth, kWindowHeight}};
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const ControlInfo& info = kControls[i];
    const bool captioned = info.kind == Kind::kLabel || info.kind == Kind::kButton ||
                           info.kind == Kind::kCheck || info.kind == Kind::kRadio;
    layout.places[i] = captioned ? Fitted(info, measure(info.caption)) : info.place;
  }
  MakeRoomBeside(layout.places);
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (SpansTheWindow(kControls[i])) continue;
    const Rect& place = layout.places[i];
    layout.client.width = std::max(layout.client.width, place.x + place.width + kRightMargin);
  }
  const int wider = layout.client.width - kWindowWidth;
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (SpansTheWindow(kControls[i])) layout.places[i].width += wider;
  }
  return layout;
}

const std::array<Control, 19>& TabOrder() { return kTabOrder; }

StaffCells CellsOf(const StaffMember& member) {
  StaffCells cells;
  cells[0] = std::to_string(member.level);
  for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill)
    cells[skill + 1] = member.points[skill] ? std::to_string(*member.points[skill]) : "";
  return cells;
}

WindowState WindowState::Initial() {
  WindowState state;
  for (std::size_t i = 0; i < kValueBoxes.size(); ++i)
    state.boxes[i] = std::string(InfoOf(kValueBoxes[i]).caption);
  state.path = std::string(InfoOf(Control::kPathEdit).caption);
  state.slotChecks[0] = true;
  return state;
}

std::optional<Slot> CheckedSlot(const SlotChecks& checks) {
  std::optional<Slot> slot;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (checks[i]) slot = kSlotChecks[i].second;
  }
  return slot;
}

SlotChecks EnterSlotCheck(SlotChecks checks, std::size_t entered) {
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (i != entered) checks[i] = false;
  }
  return checks;
}

std::vector<Slot> CopyTargets(Slot from) {
  std::vector<Slot> targets;
  for (const Slot slot : kSlots) {
    if (slot != from && slot != Slot::kAuto) targets.push_back(slot);
  }
  return targets;
}

std::string SlotCaption(Slot slot) {
  for (const auto& [control, boxSlot] : kSlotChecks) {
    if (boxSlot == slot) return std::string(InfoOf(control).caption);
  }
  return "Slot " + std::string(SlotName(slot));
}

bool PassesStaffKeyFilter(char32_t typed) {
  return typed == U'\b' || (typed >= U'0' && typed <= U'9');
}

bool StaffDialogCloses(const Outcome& written) {
  return !written.report || written.report->kind == Report::Kind::kDone;
}

bool PassesKeyFilter(Control box, char32_t typed) {
  const bool factor = box == Control::kSpeedFactorEdit || box == Control::kResearchFactorEdit;
  const bool number = factor || box == Control::kCashEdit || box == Control::kFansEdit ||
                      box == Control::kResearchPointsEdit;
  // Backspace, and the shortcuts that change nothing in the box: Ctrl+A selects all, Ctrl+C
  // copies. Ctrl+V, X and Z stay out, as they always have: they could put anything there.
  if (!number || typed == U'\b' || typed == U'\x01' || typed == U'\x03') return true;
  return (typed >= U'0' && typed <= U'9') || (factor && typed == U'.');
}

std::optional<Control> ArrowTarget(Control from, bool forward,
                                   const std::function<bool(Control)>& canTakeFocus) {
  const auto at = std::find(kTabOrder.begin(), kTabOrder.end(), from);
  if (at == kTabOrder.end()) return std::nullopt;
  const std::size_t count = kTabOrder.size();
  std::size_t index = static_cast<std::size_t>(at - kTabOrder.begin());
  for (std::size_t step = 1; step < count; ++step) {
    index = (index + (forward ? 1 : count - 1)) % count;
    if (canTakeFocus(kTabOrder[index])) return kTabOrder[index];
  }
  return std::nullopt;
}

bool IsSourceButton(Control control) {
  return control == Control::kOfflineRadio || control == Control::kOnlineRadio;
}

std::optional<std::size_t> SlotBoxIndex(Control control) {
  for (std::size_t i = 0; i < kSlotChecks.size(); ++i) {
    if (kSlotChecks[i].first == control) return i;
  }
  return std::nullopt;
}

bool IsTabStop(Control control, bool onlineChecked, const SlotChecks& slotChecks) {
  if (const std::optional<std::size_t> box = SlotBoxIndex(control)) {
    const std::optional<Slot> checked = CheckedSlot(slotChecks);
    return kSlotChecks[*box].second == checked.value_or(Slot::k1);
  }
  if (!IsSourceButton(control)) return true;
  return (control == Control::kOnlineRadio) == onlineChecked;
}

std::size_t SlotArrowTarget(std::size_t from, bool forward) {
  const std::size_t count = kSlotChecks.size();
  return forward ? (from + 1) % count : (from + count - 1) % count;
}

std::string_view BannerAddress() { return build::kHomePageUrl; }

Presenter::Presenter(Environment environment) : environment_(std::move(environment)) {}

Outcome Presenter::Start() {
  Outcome outcome;
  const std::vector<std::string> said = FinishInterruptedChanges(environment_);
  if (!said.empty()) outcome.report = Report{Report::Kind::kDone, Lines(said), "", false};
  return outcome;
}

std::string Presenter::OfflineTip() const { return OfflineTipOf(FindGameStore(environment_)); }

Outcome Presenter::ReportingFailures(const std::function<void(Outcome&)>& command) const {
  Outcome outcome;
  try {
    command(outcome);
  } catch (const std::exception& failure) {
    outcome.report =
        Report{Report::Kind::kFailure, WithLongWordsCut(ShownText(failure)), "", false};
  }
  return outcome;
}

CommandTarget Presenter::ChooseStore(const WindowState& state, Outcome& outcome) const {
  // One search of the game's store per command: it gives the tooltip and the Offline store.
  const StoreSearch search = FindGameStore(environment_);
  outcome.offlineTip = OfflineTipOf(search);
  CommandTarget target;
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
    target.location = FoundOrFail(search);
  }
  // The slot boxes' tooltips follow the chosen store, whatever the command then meets.
  outcome.slotTips = TipsFor(target.location);
  return target;
}

CommandTarget Presenter::ChooseTarget(const WindowState& state, Outcome& outcome) const {
  CommandTarget target = ChooseStore(state, outcome);
  const std::optional<Slot> slot = CheckedSlot(state.slotChecks);
  if (!slot) {
    // Nothing is done without a slot; a source's store that cannot be opened is reported first.
    if (!state.myPathChecked) CheckStoreOpens(target.location);
    throw Failure(std::string(kNoSlotTicked));
  }
  target.slot = *slot;
  return target;
}

std::string Presenter::ReadInto(const CommandTarget& target, const WindowState& state,
                                Outcome& outcome) {
  const SlotRead read = ReadSlot(target.location, target.slot);
  PerField<std::string> shown = state.boxes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // A field the save does not hold leaves its box as it is.
    if (!read.values[i]) continue;
    shown[i] = *read.values[i];
    outcome.boxes[i] = *read.values[i];
  }
  lastRead_.Remember(target, shown);
  return read.readFrom;
}

Outcome Presenter::Read(const WindowState& state) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget target = ChooseTarget(state, outcome);
    std::vector<std::string> details{"Read from " + ReadInto(target, state, outcome)};
    AddCloudNote(target, details);
    outcome.report = Report{Report::Kind::kDone, "DONE", Lines(details), false};
  });
}

Outcome Presenter::Write(const WindowState& state) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget target = ChooseTarget(state, outcome);
    const FieldEdits edits = lastRead_.EditsFor(target, state.boxes);
    WriteAndReport(target, SaveEdits{edits, {}, {}, false, {}, false}, outcome);
    PerField<std::string> shown = state.boxes;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (outcome.boxes[i]) shown[i] = *outcome.boxes[i];
    }
    lastRead_.Remember(target, shown);
  });
}

void Presenter::WriteAndReport(const CommandTarget& target, const SaveEdits& edits,
                               Outcome& outcome) {
  const WriteResult written =
      WriteSlot(target.location, target.slot, edits, BackupRoot(environment_));
  // What changed first, as the player typed it in the game's form; then where.
  std::vector<std::string> details;
  for (const FieldChange& change : written.changes) {
    // The box shows the value as stored, in the game's form (the digits a double keeps).
    outcome.boxes[change.field] = change.newValue;
    std::string label(kSaveFields[change.field].label);
    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    details.push_back(label + ": " + change.oldValue + " -> " + change.newValue);
  }
  for (const StaffChange& change : written.staffChanges) {
    details.push_back("Staff " + std::to_string(change.member) + " " + change.what + ": " +
                      change.oldValue + " -> " + change.newValue);
  }
  for (const std::string& file : written.changedFiles) details.push_back("Written: " + file);
  if (details.empty()) details.push_back("Nothing changed in " + target.location.storePath);
  if (written.backup) details.push_back("Backup: " + written.backup->folder);
  AddCloudNote(target, details);
  undo_.reset();
  if (written.backup) undo_ = Undoable{*written.backup, target};
  outcome.report = Report{Report::Kind::kDone, "DONE", Lines(details), undo_.has_value()};
  outcome.slotTips = TipsFor(target.location);
}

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
      outcome.slotTips.emplace();  // no store: no tooltips, and no report either
    }
  });
}

Outcome Presenter::OpenStaff(const WindowState& state) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget target = ChooseTarget(state, outcome);
    lastRead_.EditsFor(target, state.boxes);  // no Read of this slot, no staff
    staffShown_ = ReadSlotStaff(target.location, target.slot);
    outcome.staff = staffShown_;
  });
}

Outcome Presenter::WriteStaff(const WindowState& state, const std::vector<StaffCells>& rows) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget target = ChooseTarget(state, outcome);
    lastRead_.EditsFor(target, state.boxes);
    SaveEdits edits;
    for (std::size_t i = 0; i < rows.size() && i < staffShown_.size(); ++i) {
      const std::optional<StaffEdit> edit =
          StaffEditOf(staffShown_[i], rows[i], i, outcome.refusedCell);
      if (edit) edits.staff.push_back(*edit);
    }
    WriteAndReport(target, edits, outcome);
  });
}

void Presenter::PlaceAndReport(const CommandTarget& store, Slot to, const SlotExport& package,
                               bool replace, const std::string& what, Outcome& outcome) {
  if (!replace) {
    const SlotSummary present = SummariseSlots(store.location).at(static_cast<std::size_t>(to));
    if (!present.empty) {
      outcome.replaceQuestion = SlotCaption(to) + " holds \"" +
                                present.facts.name.value_or("a save") +
                                "\". Replace it? A backup is taken first, and Undo puts it back.";
      return;
    }
  }
  const PlaceResult placed =
      PlaceSlot(store.location, to, package, replace, BackupRoot(environment_));
  std::vector<std::string> details{what + " (\"" + placed.company + "\") into " + SlotCaption(to)};
  if (package.compacted) details.emplace_back(kCompactedNote);
  if (placed.replaced) details.push_back("Replaced: \"" + *placed.replaced + "\"");
  for (const std::string& file : placed.changedFiles) details.push_back("Written: " + file);
  if (placed.backup) details.push_back("Backup: " + placed.backup->folder);
  CommandTarget target = store;
  target.slot = to;
  AddCloudNote(target, details);
  // The boxes no longer show what a slot they were read from holds.
  lastRead_.Forget();
  undo_.reset();
  if (placed.backup) undo_ = Undoable{*placed.backup, target, false};
  outcome.report = Report{Report::Kind::kDone, "DONE", Lines(details), undo_.has_value()};
  outcome.slotTips = TipsFor(store.location);
}

Outcome Presenter::CopySlot(const WindowState& state, Slot from, Slot to, bool replace) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget store = ChooseStore(state, outcome);
    PlaceAndReport(store, to, PackSlot(store.location, from), replace,
                   "Copied " + SlotCaption(from), outcome);
  });
}

Outcome Presenter::ImportSlot(const WindowState& state, const std::string& file, Slot to,
                              bool replace) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget store = ChooseStore(state, outcome);
    PlaceAndReport(store, to, ReadExportFile(file), replace, "Imported " + file, outcome);
  });
}

Outcome Presenter::ExportSlot(const WindowState& state, Slot slot, const std::string& file) {
  return ReportingFailures([&](Outcome& outcome) {
    const CommandTarget store = ChooseStore(state, outcome);
    const ExportResult exported = quillmarch::ExportSlot(store.location, slot, file, true);
    outcome.report =
        Report{Report::Kind::kDone, "DONE",
               Lines({"Exported " + SlotCaption(slot) + " (\"" + exported.company + "\") with " +
                          std::to_string(exported.snapshots) + " level snapshots",
                      "Written: " + exported.file}),
               false};
  });
}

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
    outcome.offlineTip = OfflineTip();
    if (!undo_) throw Failure("There is no Write to undo");
    const Undoable undo = *undo_;
    undo_.reset();
    const RestoreResult restored = RestoreBackup(BackupRoot(environment_), {undo.backup.id, false});
    std::vector<std::string> details;
    for (const std::string& file : restored.changedFiles) details.push_back("Restored: " + file);
    if (restored.backup) details.push_back("Backup: " + restored.backup->folder);
    // The boxes show the save as it is again; a copy's target may hold none again.
    lastRead_.Forget();
    if (undo.readBack) ReadInto(undo.target, state, outcome);
    outcome.report = Report{Report::Kind::kDone, "DONE", Lines(details), false};
    outcome.slotTips = TipsFor(undo.target.location);
  });
}

}  // namespace quillmarch::window
