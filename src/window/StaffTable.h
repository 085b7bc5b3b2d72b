#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "save/Staff.h"

namespace quillmarch::window {

// A cell of the Staff dialog: its row, in the order the dialog shows the staff, and its
// column among the five numbers (0 the level, then the skills).
struct StaffCell {
  std::size_t row;
  std::size_t column;
  friend bool operator==(const StaffCell&, const StaffCell&) = default;
};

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

// What the player changed of one member (the row at `row` of the dialog's cells); none when
// nothing. Throws a Failure for a cell that holds no value an edit may give, naming it in
// `refused` first.
std::optional<StaffEdit> StaffEditOf(const StaffMember& member, const StaffCells& cells,
                                     std::size_t row, std::optional<StaffCell>& refused);

}  // namespace quillmarch::window
