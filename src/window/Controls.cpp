/*
 * Holds the main window's controls as a constant table and answers questions about it: where focus
 * goes on Tab and the arrow keys, what Return clicks, what name a control is announced by. The tab
 * order is computed from the table's positions at compile time, so moving a control also moves its
 * place in that order. The functions keep no state: ticked boxes, the chosen source and what is
 * enabled are passed in by the caller.
 */
#include "window/Controls.h"

#include <algorithm>

#include "BuildConfig.h"

namespace quillmarch::window {

namespace {

using Kind = ControlKind;

// The rows must stand in the order of the Control enum, because InfoOf and ReadingOrder use a
// control's value as its index here. Each place is x, y, width and height.
constexpr std::array<ControlInfo, kControlCount> kControls{{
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
    // Above Staff, the other button that opens a dialog; its caption widens the window.
    {Control::kAllValuesButton,
     "allValuesButton",
     Kind::kButton,
     "All values / Все значения",
     {278, 208, 89, 25}},
}};

// The window's reading order, from its layout: row by row (top to bottom), each row from left
// to right, over the controls that take the focus.
constexpr std::array<Control, 21> ReadingOrder() {
  // The size must equal the number of rows that pass the filter below. One row more would write
  // past the end, which fails at compile time; one fewer would leave a zero Control in the order.
  std::array<Control, 21> order{};
  std::size_t count = 0;
  for (const ControlInfo& info : kControls) {
    // The banner is a link to the home page: a stop too, so that the keyboard reaches it.
    if (info.kind != Kind::kGroup && info.kind != Kind::kLabel) order[count++] = info.control;
  }
  const auto place = [](Control control) {
    return kControls[static_cast<std::size_t>(control)].place;
  };
  // Two controls share a row when their y is exactly equal, so one moved a pixel down is visited
  // after its old neighbours. At y 208 the order is speedFactorEdit (x 8), researchFactorEdit
  // (152), allValuesButton (278). No two of these controls share both x and y, so the unstable
  // sort still gives one definite order.
  std::sort(order.begin(), order.end(), [&](Control a, Control b) {
    return place(a).y != place(b).y ? place(a).y < place(b).y : place(a).x < place(b).x;
  });
  return order;
}
constexpr std::array<Control, 21> kTabOrder = ReadingOrder();

}  // namespace

const std::array<ControlInfo, kControlCount>& Controls() { return kControls; }

const ControlInfo& InfoOf(Control control) { return kControls[static_cast<std::size_t>(control)]; }

const std::array<Control, 21>& TabOrder() { return kTabOrder; }

// Where several boxes are ticked the last one wins, since the loop runs on; none ticked gives
// none.
std::optional<Slot> CheckedSlot(const SlotChecks& checks) {
  std::optional<Slot> slot;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (checks[i]) slot = kSlotChecks[i].second;
  }
  return slot;
}

// Clears the other boxes and leaves the entered one as it was: it does not tick it. With boxes 1
// and 3 ticked and 3 entered, 3 alone stays ticked.
SlotChecks EnterSlotCheck(SlotChecks checks, std::size_t entered) {
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (i != entered) checks[i] = false;
  }
  return checks;
}

// Walks the tab order from `from`, wrapping at the ends and skipping what the predicate turns
// down. A group or label is not in that order and gives none.
std::optional<Control> ArrowTarget(Control from, bool forward,
                                   const std::function<bool(Control)>& shownAndEnabled) {
  const auto at = std::find(kTabOrder.begin(), kTabOrder.end(), from);
  if (at == kTabOrder.end()) return std::nullopt;
  const std::size_t count = kTabOrder.size();
  std::size_t index = static_cast<std::size_t>(at - kTabOrder.begin());
  // At most count - 1 steps, so the walk stops before it returns to `from`; none means no other
  // control can take the focus.
  for (std::size_t step = 1; step < count; ++step) {
    // Going back adds count - 1 instead of subtracting 1, which would wrap the unsigned index
    // below zero: from 0 of 21, (0 + 20) % 21 = 20.
    index = (index + (forward ? 1 : count - 1)) % count;
    if (shownAndEnabled(kTabOrder[index])) return kTabOrder[index];
  }
  return std::nullopt;
}

bool IsSourceButton(Control control) {
  return control == Control::kOfflineRadio || control == Control::kOnlineRadio;
}

// The index serves for SlotChecks as well, whose entries run parallel to kSlotChecks.
std::optional<std::size_t> SlotBoxIndex(Control control) {
  for (std::size_t i = 0; i < kSlotChecks.size(); ++i) {
    if (kSlotChecks[i].first == control) return i;
  }
  return std::nullopt;
}

// The slot boxes share one tab stop, and so do the two source buttons; every other control is its
// own.
bool IsTabStop(Control control, bool onlineChecked, const SlotChecks& slotChecks) {
  if (const std::optional<std::size_t> box = SlotBoxIndex(control)) {
    const std::optional<Slot> checked = CheckedSlot(slotChecks);
    // With nothing ticked the stop falls to slot 1, so that the keyboard can still reach the
    // group. With slot 4 ticked, slot4Check is the stop and the other boxes are passed over.
    return kSlotChecks[*box].second == checked.value_or(Slot::k1);
  }
  if (!IsSourceButton(control)) return true;
  // True for the online button when online is chosen, and for the offline one when it is not.
  return (control == Control::kOnlineRadio) == onlineChecked;
}

// Moves among the slot boxes alone, wrapping at both ends; count is added before 1 is taken so
// that 0 does not underflow. It does not look at whether the box reached is enabled.
std::size_t SlotArrowTarget(std::size_t from, bool forward) {
  const std::size_t count = kSlotChecks.size();
  return forward ? (from + 1) % count : (from + count - 1) % count;
}

// The banner is a picture by kind, so it has to be named here for Return to follow its link.
bool ReturnClicks(Control control) {
  return InfoOf(control).kind == ControlKind::kButton || control == Control::kBanner;
}

// The path box has no label of its own, so it gives none here and AccessibleName names it
// separately.
std::optional<Control> LabelOf(Control box) {
  static constexpr std::array<std::pair<Control, Control>, 6> kLabels{{
      {Control::kCashEdit, Control::kCashLabel},
      {Control::kNameEdit, Control::kNameLabel},
      {Control::kFansEdit, Control::kFansLabel},
      {Control::kResearchPointsEdit, Control::kResearchPointsLabel},
      {Control::kSpeedFactorEdit, Control::kSpeedFactorLabel},
      {Control::kResearchFactorEdit, Control::kResearchFactorLabel},
  }};
  for (const auto& [edit, label] : kLabels) {
    if (edit == box) return label;
  }
  return std::nullopt;
}

// The label is tried first because an edit box's own caption is its starting text, such as "0",
// which would say nothing about the box. The banner's caption is empty, hence its fixed name.
std::string_view AccessibleName(Control control) {
  if (const std::optional<Control> label = LabelOf(control)) return InfoOf(*label).caption;
  if (control == Control::kPathEdit) return InfoOf(Control::kMyPathCheck).caption;
  if (control == Control::kBanner) return "Quillmarch home page";
  return InfoOf(control).caption;
}

std::string_view BannerAddress() { return build::kHomePageUrl; }

std::string BannerNotOpened() {
  // The address is copied into a std::string because a literal and a string_view cannot be joined
  // with +.
  return "No web browser opened the page: its address is " + std::string(BannerAddress()) +
         ", to copy into one.";
}

}  // namespace quillmarch::window
