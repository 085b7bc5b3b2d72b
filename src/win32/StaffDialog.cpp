/*
 * A modal dialog shows a row of edit boxes for each staff member and passes what they hold to
 * `submit` as plain text. The boxes themselves are the only store of what was typed: they are read
 * afresh on each submission, and whether a value is acceptable is decided by the outcome. Cells
 * are kept in the order of the staff, so a refused row and column lead straight to their box.
 * ShowRefusal records that box in the Dialog state, where DialogProc finds it when the box is
 * painted.
 */
#include "StaffDialog.h"

#include <commctrl.h>

#include <array>
#include <string>
#include <vector>

#include "DialogWindow.h"
#include "Reports.h"
#include "Text.h"

namespace quillmarch::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuillmarchStaff";

constexpr UINT_PTR kCellSubclassId = 1;
// A refused cell's background: the value stands out, its text stays readable.
constexpr COLORREF kRefusedColour = RGB(255, 205, 205);

// The dialog's state while it is open.
struct Dialog : DialogPress {
  HWND refused = nullptr;  // the cell marked as refused
  // Stays owned here while the edit box paints with it: Windows doesn't delete a brush returned
  // for WM_CTLCOLOREDIT.
  HBRUSH refusedBrush = CreateSolidBrush(kRefusedColour);
  Dialog() = default;
  // A copy would delete the same brush twice.
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  ~Dialog() { DeleteObject(refusedBrush); }
};

// The cells type only what the presenter's staff filter passes.
LRESULT CALLBACK CellProc(HWND cell, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
  // Backspace and Ctrl combinations arrive as WM_CHAR too, so the filter decides on them as well
  // as on printable characters.
  if (message == WM_CHAR && !window::PassesStaffKeyFilter(static_cast<char32_t>(w))) return 0;
  return DefSubclassProc(cell, message, w, l);
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* dialog = DialogStateOf<Dialog>(window, message, l);
  if (dialog == nullptr) return DefWindowProcW(window, message, w, l);
  if (OnPress(*dialog, message, w, l)) return 0;
  // `w` is the box's device context and `l` its handle. The colour set here lies behind the
  // letters and the brush fills the rest, so both must be the same or the text would stand on a
  // strip of its own.
  if (message == WM_CTLCOLOREDIT && reinterpret_cast<HWND>(l) == dialog->refused) {
    SetBkColor(reinterpret_cast<HDC>(w), kRefusedColour);
    return reinterpret_cast<LRESULT>(dialog->refusedBrush);
  }
  return DefWindowProcW(window, message, w, l);
}

constexpr int kNameWidth = 130;
constexpr int kCellWidth = 70;
constexpr int kRowHeight = 24;

// Column 0 is the name, at 16; the cells follow in steps of 76: column 1 at 146, column 2 at 222.
int ColumnX(int column) {
  return column == 0 ? 16 : 16 + kNameWidth + (column - 1) * (kCellWidth + 6);
}

using Cells = std::vector<std::array<HWND, 5>>;

// A name and five cells give 16 + 130 + 5 * 76 + 16 = 542.
int DialogWidth() {
  return 16 + kNameWidth + (static_cast<int>(window::kStaffColumns.size()) - 1) * (kCellWidth + 6) +
         16;
}
// The added row is for the headings: three members need 12 + 24 * 4 + 48 = 156, and the buttons go
// at 156 - 36 = 120.
int DialogHeight(std::size_t members) {
  return 12 + kRowHeight * (static_cast<int>(members) + 1) + 48;
}

// The dialog: a row of cells for each member, then OK and Cancel.
class StaffWindow {
 public:
  StaffWindow(HWND owner, HFONT font, int dpi, const std::vector<StaffMember>& staff, Dialog& state)
      : window_(owner, font, dpi, kClassName, DialogProc, window::kStaffTitle,
                {0, 0, DialogWidth(), DialogHeight(staff.size())}, &state) {
    for (std::size_t column = 0; column < window::kStaffColumns.size(); ++column) {
      const int at = static_cast<int>(column);
      window_.Add(L"STATIC", Wide(window::kStaffColumns[column]), SS_LEFT,
                  {ColumnX(at), 12, column == 0 ? kNameWidth : kCellWidth, 16}, 0);
    }
    AddRows(staff);
    window_.AddOkCancel(DialogHeight(staff.size()) - 36);
  }

  const DialogWindow& window() const { return window_; }
  HWND dialog() const { return window_.dialog(); }
  const Cells& cells() const { return cells_; }

  // What the player typed, row by row.
  std::vector<window::StaffCells> Typed() const {
    std::vector<window::StaffCells> typed(cells_.size());
    for (std::size_t row = 0; row < cells_.size(); ++row) {
      for (std::size_t column = 0; column < cells_[row].size(); ++column)
        typed[row][column] = TextOfControl(cells_[row][column]);
    }
    return typed;
  }

 private:
  void AddRows(const std::vector<StaffMember>& staff) {
    // Sized first, so that each handle can be stored by its row and column.
    cells_.resize(staff.size());
    for (std::size_t row = 0; row < staff.size(); ++row) {
      const int y = 12 + kRowHeight * (static_cast<int>(row) + 1);
      window_.Add(L"STATIC", std::to_wstring(staff[row].index) + L"  " + Wide(staff[row].name),
                  SS_LEFT, {ColumnX(0), y + 3, kNameWidth, 16}, 0);
      const window::StaffCells shown = window::CellsOf(staff[row]);
      for (std::size_t column = 0; column < shown.size(); ++column) {
        // Cells are counted without the name, so cell 0 stands in dialog column 1.
        cells_[row][column] =
            window_.Add(L"EDIT", Wide(shown[column]), WS_TABSTOP | ES_AUTOHSCROLL,
                        {ColumnX(static_cast<int>(column) + 1), y, kCellWidth, 21}, 0);
        SetWindowSubclass(cells_[row][column], CellProc, kCellSubclassId, 0);
      }
    }
  }

  DialogWindow window_;
  Cells cells_;
};

// A refused submission: the reason over the dialog, then the refused cell marked and focused.
void ShowRefusal(const StaffWindow& shown, Dialog& state, const window::Outcome& outcome) {
  // The colour is asked for only when a box paints, so the old cell must be repainted to lose its
  // mark and the new one to gain it. A refusal that names no cell just clears the old mark.
  const HWND before = state.refused;
  state.refused = outcome.refusedCell
                      ? shown.cells().at(outcome.refusedCell->row).at(outcome.refusedCell->column)
                      : nullptr;
  if (before != nullptr) InvalidateRect(before, nullptr, TRUE);
  if (state.refused != nullptr) InvalidateRect(state.refused, nullptr, TRUE);
  // `outcome.report` is read unchecked: a refusal passed here must carry one.
  ShowReport(shown.dialog(), *outcome.report);
  if (state.refused != nullptr) {
    // ShowReport puts the focus back on the control that had it, so the move to the refused cell
    // has to follow it. Selecting the whole text lets the next key replace the value.
    SetFocus(state.refused);
    SendMessageW(state.refused, EM_SETSEL, 0, -1);
  }
}

}  // namespace

std::optional<window::Outcome> EditStaff(HWND owner, HFONT font, int dpi,
                                         const std::vector<StaffMember>& staff,
                                         const StaffSubmit& submit) {
  // Made before the window that holds its address, so it is destroyed after it.
  Dialog state;
  const StaffWindow shown(owner, font, dpi, staff, state);
  // With no staff there is no first cell to name, hence the null.
  return RunModal(
      owner, shown.window(), shown.cells().empty() ? nullptr : shown.cells()[0][0], state,
      [&] { return submit(shown.Typed()); },
      [&](const window::Outcome& outcome) { ShowRefusal(shown, state, outcome); });
}

}  // namespace quillmarch::win32
