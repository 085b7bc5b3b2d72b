/*
 * Turns a staff member into the dialog's text cells and the edited cells back into an edit. The
 * way back rebuilds the text the member would show and parses only the cells that differ from it.
 * In both directions column 0 is the level and column n is skill n - 1.
 */
#include "window/StaffTable.h"

#include "common/Failure.h"
#include "save/Text.h"

namespace quillmarch::window {

namespace {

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

}  // namespace

std::optional<StaffEdit> StaffEditOf(const StaffMember& member, const StaffCells& cells,
                                     std::size_t row, std::optional<StaffCell>& refused) {
  const StaffCells shown = CellsOf(member);
  StaffEdit edit;
  edit.member = member.index;
  bool changed = false;
  for (std::size_t column = 0; column < cells.size(); ++column) {
    // Spaces around a number are no part of it, in either view.
    const std::string typed(TrimJsonSpace(cells[column]));
    // A skill the member lacks shows as "", so a cell left blank there counts as unchanged and
    // never reaches CellNumber.
    if (typed == shown[column]) continue;
    long long value = 0;
    try {
      value = CellNumber(typed, member, column);
    } catch (const Failure&) {
      // Set before the rethrow: no edit comes back, so this is how the caller learns which cell to
      // point at.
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

StaffCells CellsOf(const StaffMember& member) {
  StaffCells cells;
  cells[0] = std::to_string(member.level);
  for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill)
    cells[skill + 1] = member.points[skill] ? std::to_string(*member.points[skill]) : "";
  return cells;
}

}  // namespace quillmarch::window
