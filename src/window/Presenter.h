#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "operations/Backups.h"
#include "operations/SlotPackage.h"
#include "operations/WriteSlot.h"
#include "save/SaveFields.h"
#include "save/Slot.h"
#include "save/Staff.h"
#include "system/Environment.h"
#include "window/LastRead.h"

namespace quillmarch::window {

// The window's title, as both views show it on the window and on every report.
inline constexpr std::string_view kWindowTitle = "Quillmarch - Varnbrook";
// The client area, in pixels at 96 dots per inch.
inline constexpr int kWindowWidth = 371;
inline constexpr int kWindowHeight = 405;
// The window's sky blue, red, green, blue.
inline constexpr std::array<int, 3> kWindowColour{166, 202, 240};

// Every control of the window, in the order the views create them (later ones lie on top).
enum class Control {
  kSlotGroup,
  kCashEdit,
  kReadButton,
  kWriteButton,
  kOfflineRadio,
  kOnlineRadio,
  kNameEdit,
  kSlot1Check,
  kSlot2Check,
  kSlot3Check,
  kSlot4Check,
  kSlot5Check,
  kSlotAutoCheck,
  kFansEdit,
  kResearchPointsEdit,
  kSpeedFactorEdit,
  kResearchFactorEdit,
  kPathEdit,
  kMyPathCheck,
  kCashLabel,
  kFansLabel,
  kNameLabel,
  kResearchPointsLabel,
  kSpeedFactorLabel,
  kResearchFactorLabel,
  kBanner,
  kStaffButton,
};

enum class ControlKind { kGroup, kEdit, kButton, kRadio, kCheck, kLabel, kPicture };

struct Rect {
  int x, y, width, height;
};

// One control: its name (the views' object name), kind, caption and place.
struct ControlInfo {
  Control control;
  std::string_view name;
  ControlKind kind;
  std::string_view caption;  // a box's start text
  Rect place;
};

// The window's controls, one source for both views.
const std::array<ControlInfo, 27>& Controls();
const ControlInfo& InfoOf(Control control);

struct Size {
  int width, height;
};

// Where the controls lie once their captions are measured in the window's font, in pixels at
// 96 dots per inch, and the client area that holds them.
struct Layout {
  std::array<Rect, 27> places;  // in Controls()' order
  Size client;
};
// Labels take their caption's size; buttons, check and radio boxes keep their place where the
// caption fits and grow to the right where it does not. Where a grown control would run into
// the next one on its line, that one's column (and every column after it) moves right. A
// control that then passes the window's right edge widens the window, and the controls that
// span the window (the slot group, the path box, the banner) widen with it. `measure` gives a
// caption's size in the window's font.
Layout LayOut(const std::function<Size(std::string_view caption)>& measure);

// The value boxes, in the field table's order.
inline constexpr PerField<Control> kValueBoxes{
    Control::kCashEdit,           Control::kNameEdit,        Control::kFansEdit,
    Control::kResearchPointsEdit, Control::kSpeedFactorEdit, Control::kResearchFactorEdit};
// The slot boxes and their slots.
inline constexpr std::array<std::pair<Control, Slot>, 6> kSlotChecks{
    {{Control::kSlot1Check, Slot::k1},
     {Control::kSlot2Check, Slot::k2},
     {Control::kSlot3Check, Slot::k3},
     {Control::kSlot4Check, Slot::k4},
     {Control::kSlot5Check, Slot::k5},
     {Control::kSlotAutoCheck, Slot::kAuto}}};
using SlotChecks = std::array<bool, kSlotChecks.size()>;

// The order Tab and the arrow keys go through the controls: the window's reading order (row by
// row, each from left to right).
const std::array<Control, 19>& TabOrder();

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

// The slot of the checked slot box: with several checked (a click can do that), the last.
std::optional<Slot> CheckedSlot(const SlotChecks& checks);
// The slot boxes act as one choice: a left click on one unchecks the others (its own click then
// checks or unchecks it). Neither the focus coming by the keyboard nor a right click (which
// opens the slot menu) changes a tick.
SlotChecks EnterSlotCheck(SlotChecks checks, std::size_t entered);
// The six slot boxes are one stop of the tab order: the checked box, or Slot 1's where none is.
// Within them the arrow keys move the tick: this gives the box (an index of kSlotChecks) that
// an arrow takes it to from `from`, wrapping around, with it alone checked.
std::size_t SlotArrowTarget(std::size_t from, bool forward);
// What Read, Write and Staff say with no slot ticked.
inline constexpr std::string_view kNoSlotTicked =
    "No slot is ticked: tick Slot 1 to 5 or Slot Auto, then press the button again";

// Whether a value box takes a typed character: number boxes digits only, the two factor boxes
// a full stop too, the name box anything. Backspace ('\b') always passes, and so do Ctrl+A and
// Ctrl+C (as Windows delivers them: 1 and 3); any other control character (Ctrl+V's 22 among
// them) does not in a number box.
bool PassesKeyFilter(Control box, char32_t typed);

// Whether a cell of the Staff dialog takes a typed character: digits only, and Backspace.
bool PassesStaffKeyFilter(char32_t typed);

// Where an arrow key moves the focus from a button: the next (or previous) control of the tab
// order that can take it, wrapping around; none where `from` is not in the order.
std::optional<Control> ArrowTarget(Control from, bool forward,
                                   const std::function<bool(Control)>& canTakeFocus);
// Only the checked source button is a tab stop; the other is reached by the arrow keys.
bool IsSourceButton(Control control);
// A slot box is one only where it is the slot boxes' stop (above).
bool IsTabStop(Control control, bool onlineChecked, const SlotChecks& slotChecks);
// The slot box (an index of kSlotChecks) of a control; none for any other.
std::optional<std::size_t> SlotBoxIndex(Control control);

// The address the banner opens.
std::string_view BannerAddress();

// What the window reports after a command.
struct Report {
  enum class Kind { kDone, kFailure };
  Kind kind = Kind::kDone;
  std::string text;     // "DONE", or the failure's message
  std::string details;  // the files read or written and the backup, a line each
  bool offersUndo = false;
};

// A cell of the Staff dialog: its row, in the order the dialog shows the staff, and its
// column among the five numbers (0 the level, then the skills).
struct StaffCell {
  std::size_t row;
  std::size_t column;
  friend bool operator==(const StaffCell&, const StaffCell&) = default;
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
};

// The slot boxes' menu (a right click, or the context-menu key, on a slot box): "Copy to slot"
// with the other numbered slots, then "Export…" and "Import…" with file dialogs that show and
// take slot files.
inline constexpr std::string_view kCopyToSlotItem = "Copy to slot / Копировать в слот";
inline constexpr std::string_view kExportItem = "Export\u2026 / Экспорт\u2026";
inline constexpr std::string_view kImportItem = "Import\u2026 / Импорт\u2026";
inline constexpr std::string_view kSlotFileFilter = "Game Dev Tycoon slot (*.gdtsave)";
// Import offers every file too. A name typed without an extension gets the slot files' one: the
// dialogs add it (and ask before replacing the file so named).
inline constexpr std::string_view kAllFilesFilter = "All files / Все файлы (*)";
inline constexpr std::string_view kSlotFileSuffix = "gdtsave";
// The slots "Copy to slot" offers on the box of `from`: the other numbered slots (the autosave
// is the game's own).
std::vector<Slot> CopyTargets(Slot from);
// Whether "Import…" and the copies of other slots may go into a slot box's slot: the numbered
// slots only.
inline bool TakesSaves(Slot slot) { return slot != Slot::kAuto; }
// The caption of a slot in the menu: "Slot 4".
std::string SlotCaption(Slot slot);

// Whether the Staff dialog closes after its Write: only when it is done. Where the Write is
// refused the dialog stays open with every value the player typed, showing the reason.
bool StaffDialogCloses(const Outcome& written);

// The Staff dialog: its title and columns. The name is shown, the other five are edited.
inline constexpr std::string_view kStaffTitle = "Staff / Персонал";
// The rows the Staff dialog has room for without scrolling: the most staff an office holds
// (the biggest office, the founder and six hired).
inline constexpr int kStaffRowsShown = 7;
inline constexpr std::array<std::string_view, 6> kStaffColumns{"Name",       "Level", "Design",
                                                               "Technology", "Speed", "Research"};
// What the dialog shows of a member: its five numbers as text, in kStaffColumns' order after
// the name.
using StaffCells = std::array<std::string, 5>;
StaffCells CellsOf(const StaffMember& member);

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
  Outcome Write(const WindowState& state);
  // Restores the backup of the last Write that offered Undo, and reads the slot again.
  Outcome Undo(const WindowState& state);
  // The slot boxes' tooltips for the chosen source's store.
  Outcome SlotTips(const WindowState& state) const;
  // The staff of the slot the boxes were read from, for the Staff dialog: as Write, only where
  // the boxes hold values read from the present source, store and slot.
  Outcome OpenStaff(const WindowState& state);
  // Writes what the player changed in the Staff dialog (each row's cells, in the order the
  // dialog showed), through the same Write: checks, backup, every copy, Undo.
  Outcome WriteStaff(const WindowState& state, const std::vector<StaffCells>& rows);

  // The slot menu's commands, on the chosen source's store, as the command line's copy,
  // export and import: every check of a Write, a backup and Undo. A copy or import over a save
  // without `replace` changes nothing and asks (Outcome::replaceQuestion).
  Outcome CopySlot(const WindowState& state, Slot from, Slot to, bool replace);
  // Replaces a file that is there: the file dialog has asked.
  Outcome ExportSlot(const WindowState& state, Slot slot, const std::string& file);
  Outcome ImportSlot(const WindowState& state, const std::string& file, Slot to, bool replace);
  // Before the Export dialog: where the slot holds no save (or cannot be read) the refusal,
  // shown instead of the dialog; else the file the dialog proposes, "<company>-slot<N>.gdtsave"
  // in the player's Documents folder (their home folder where there is none), never the
  // program's own folder.
  struct ExportStart {
    std::optional<Report> refusal;
    std::string suggested;
  };
  ExportStart StartExport(const WindowState& state, Slot slot) const;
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
  // Reads the target's values into the outcome's boxes and remembers them as read.
  std::string ReadInto(const CommandTarget& target, const WindowState& state, Outcome& outcome);
  Outcome ReportingFailures(const std::function<void(Outcome&)>& command) const;

  // Puts a packed slot into slot `to` of the chosen store and reports it; asks first where
  // the slot holds a save and `replace` is false.
  void PlaceAndReport(const CommandTarget& store, Slot to, const SlotExport& package, bool replace,
                      const std::string& what, Outcome& outcome);
  // The Write shared by the boxes and the Staff dialog.
  void WriteAndReport(const CommandTarget& target, const SaveEdits& edits, Outcome& outcome);
  std::array<std::string, kSlotChecks.size()> TipsFor(const StoreLocation& location) const;

  Environment environment_;
  LastRead lastRead_;
  std::optional<Undoable> undo_;
  std::vector<StaffMember> staffShown_;  // what the Staff dialog opened with
};

}  // namespace quillmarch::window
