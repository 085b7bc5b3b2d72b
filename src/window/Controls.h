#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "save/SaveFields.h"
#include "save/Slot.h"

namespace quillmarch::window {

// The window's controls, their places and the rules of the focus and the slot boxes: one
// source for both views.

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
  kAllValuesButton,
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
inline constexpr std::size_t kControlCount = 28;
const std::array<ControlInfo, kControlCount>& Controls();
const ControlInfo& InfoOf(Control control);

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
const std::array<Control, 21>& TabOrder();

// The slot of the checked slot box: with several checked (a click can do that), the last.
std::optional<Slot> CheckedSlot(const SlotChecks& checks);
// The slot boxes act as one choice: a left click or Space on one unchecks the others (its own
// click or key then checks or unchecks it), so that a box focused by a right click (which opens
// the slot menu) and then ticked with Space is the one ticked. Neither the focus coming by the
// keyboard nor a right click changes a tick.
SlotChecks EnterSlotCheck(SlotChecks checks, std::size_t entered);
// The six slot boxes are one stop of the tab order: the checked box, or Slot 1's where none is.
// Within them the arrow keys move the tick: this gives the box (an index of kSlotChecks) that
// an arrow takes it to from `from`, wrapping around, with it alone checked.
std::size_t SlotArrowTarget(std::size_t from, bool forward);
// What Read, Write and Staff say with no slot ticked.
inline constexpr std::string_view kNoSlotTicked =
    "No slot is ticked: tick Slot 1 to 5 or Slot Auto, then press the button again";

// Where an arrow key moves the focus from a button: the next (or previous) control of the tab
// order that is shown and enabled (tab stop or not: the unchecked source button too), wrapping
// around; none where `from` is not in the order. Both views ask only `shownAndEnabled`.
std::optional<Control> ArrowTarget(Control from, bool forward,
                                   const std::function<bool(Control)>& shownAndEnabled);
// Only the checked source button is a tab stop; the other is reached by the arrow keys.
bool IsSourceButton(Control control);
// A slot box is one only where it is the slot boxes' stop (above).
bool IsTabStop(Control control, bool onlineChecked, const SlotChecks& slotChecks);
// The slot box (an index of kSlotChecks) of a control; none for any other.
std::optional<std::size_t> SlotBoxIndex(Control control);

// The letter that with Ctrl opens the All values dialog from anywhere in the window.
inline constexpr char kAllValuesShortcutLetter = 'E';
// The letter that with Ctrl opens the History dialog of the ticked slot.
inline constexpr char kHistoryShortcutLetter = 'H';

// Whether Return on a control clicks it: the push buttons (Read, Write, Staff, All values) and
// the banner, a link (Space opens it too). A box,
// check box or radio button leaves Return to the window.
bool ReturnClicks(Control control);

// The label above a value box, which names it; none for any other control.
std::optional<Control> LabelOf(Control box);
// The name a screen reader says for a control: a value box its label's caption, the path box
// My Path's, the banner what it opens, any other control its caption.
std::string_view AccessibleName(Control control);

// The address the banner opens, and what the window says where no web browser opens it.
std::string_view BannerAddress();
std::string BannerNotOpened();

}  // namespace quillmarch::window
