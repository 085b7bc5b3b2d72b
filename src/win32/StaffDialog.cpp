#include "StaffDialog.h"

#include <commctrl.h>

#include <array>
#include <string>
#include <vector>

#include "Reports.h"
#include "Text.h"

namespace quillmarch::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuillmarchStaff";
constexpr int kOk = 1;
constexpr int kCancel = 2;

constexpr UINT_PTR kCellSubclassId = 1;
// A refused cell's background: the value stands out, its text stays readable.
constexpr COLORREF kRefusedColour = RGB(255, 205, 205);

// The dialog's state while it is open.
struct Dialog {
  int pressed = 0;         // kOk or kCancel, until handled
  HWND refused = nullptr;  // the cell marked as refused
  HBRUSH refusedBrush = CreateSolidBrush(kRefusedColour);
  Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  ~Dialog() { DeleteObject(refusedBrush); }
};

// The cells type only what the presenter's staff filter passes.
LRESULT CALLBACK CellProc(HWND cell, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
  if (message == WM_CHAR && !window::PassesStaffKeyFilter(static_cast<char32_t>(w))) return 0;
  return DefSubclassProc(cell, message, w, l);
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  } else if (dialog != nullptr && message == WM_COMMAND &&
             (LOWORD(w) == kOk || LOWORD(w) == kCancel)) {
    dialog->pressed = LOWORD(w);
    return 0;
  } else if (dialog != nullptr && message == WM_CLOSE) {
    dialog->pressed = kCancel;
    return 0;
  } else if (dialog != nullptr && message == WM_CTLCOLOREDIT &&
             reinterpret_cast<HWND>(l) == dialog->refused) {
    SetBkColor(reinterpret_cast<HDC>(w), kRefusedColour);
    return reinterpret_cast<LRESULT>(dialog->refusedBrush);
  }
  return DefWindowProcW(window, message, w, l);
}

void RegisterDialogClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DialogProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
}

constexpr int kNameWidth = 130;
constexpr int kCellWidth = 70;
constexpr int kRowHeight = 24;

int ColumnX(int column) {
  return column == 0 ? 16 : 16 + kNameWidth + (column - 1) * (kCellWidth + 6);
}

using Cells = std::vector<std::array<HWND, 5>>;

// The dialog window over its owner's top left corner: a row of cells for each member, then OK
// and Cancel. Sizes are pixels at 96 dpi, scaled to the screen's.
class StaffWindow {
 public:
  StaffWindow(HWND owner, HFONT font, int dpi, const std::vector<StaffMember>& staff, Dialog& state)
      : font_(font), dpi_(dpi), instance_(GetModuleHandleW(nullptr)) {
    RegisterDialogClass(instance_);
    const int columns = static_cast<int>(window::kStaffColumns.size());
    const int width = 16 + kNameWidth + (columns - 1) * (kCellWidth + 6) + 16;
    const int height = 12 + kRowHeight * (static_cast<int>(staff.size()) + 1) + 48;
    RECT frame{0, 0, Scaled(width), Scaled(height)};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    dialog_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Wide(window::kStaffTitle).c_str(),
                              style, ownerRect.left, ownerRect.top, frame.right - frame.left,
                              frame.bottom - frame.top, owner, nullptr, instance_, &state);
    for (int column = 0; column < columns; ++column) {
      Add(L"STATIC", Wide(window::kStaffColumns[static_cast<std::size_t>(column)]), SS_LEFT,
          {ColumnX(column), 12, column == 0 ? kNameWidth : kCellWidth, 16}, 0);
    }
    AddRows(staff);
    const int buttonsY = height - 36;
    Add(L"BUTTON", Wide(window::kOkCaption), WS_TABSTOP | BS_DEFPUSHBUTTON,
        {width - 16 - 2 * 80 - 8, buttonsY, 80, 25}, kOk);
    Add(L"BUTTON", Wide(window::kCancelCaption), WS_TABSTOP | BS_PUSHBUTTON,
        {width - 16 - 80, buttonsY, 80, 25}, kCancel);
  }

  HWND dialog() const { return dialog_; }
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
  struct Box {
    int x, y, w, h;
  };

  int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

  HWND Add(const wchar_t* className, const std::wstring& text, DWORD extraStyle, Box box, int id) {
    const HWND control =
        CreateWindowExW(className == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, className,
                        text.c_str(), WS_CHILD | WS_VISIBLE | extraStyle, Scaled(box.x),
                        Scaled(box.y), Scaled(box.w), Scaled(box.h), dialog_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    return control;
  }

  void AddRows(const std::vector<StaffMember>& staff) {
    cells_.resize(staff.size());
    for (std::size_t row = 0; row < staff.size(); ++row) {
      const int y = 12 + kRowHeight * (static_cast<int>(row) + 1);
      Add(L"STATIC", std::to_wstring(staff[row].index) + L"  " + Wide(staff[row].name), SS_LEFT,
          {ColumnX(0), y + 3, kNameWidth, 16}, 0);
      const window::StaffCells shown = window::CellsOf(staff[row]);
      for (std::size_t column = 0; column < shown.size(); ++column) {
        cells_[row][column] = Add(L"EDIT", Wide(shown[column]), WS_TABSTOP | ES_AUTOHSCROLL,
                                  {ColumnX(static_cast<int>(column) + 1), y, kCellWidth, 21}, 0);
        SetWindowSubclass(cells_[row][column], CellProc, kCellSubclassId, 0);
      }
    }
  }

  HFONT font_;
  int dpi_;
  HINSTANCE instance_;
  HWND dialog_ = nullptr;
  Cells cells_;
};

// A refused submission: the reason over the dialog, then the refused cell marked and focused.
void ShowRefusal(const StaffWindow& shown, Dialog& state, const window::Outcome& outcome) {
  const HWND before = state.refused;
  state.refused = outcome.refusedCell
                      ? shown.cells().at(outcome.refusedCell->row).at(outcome.refusedCell->column)
                      : nullptr;
  if (before != nullptr) InvalidateRect(before, nullptr, TRUE);
  if (state.refused != nullptr) InvalidateRect(state.refused, nullptr, TRUE);
  ShowReport(shown.dialog(), *outcome.report);
  if (state.refused != nullptr) {
    SetFocus(state.refused);
    SendMessageW(state.refused, EM_SETSEL, 0, -1);
  }
}

}  // namespace

std::optional<window::Outcome> EditStaff(HWND owner, HFONT font, int dpi,
                                         const std::vector<StaffMember>& staff,
                                         const StaffSubmit& submit) {
  Dialog state;
  const StaffWindow shown(owner, font, dpi, staff, state);
  EnableWindow(owner, FALSE);
  ShowWindow(shown.dialog(), SW_SHOW);
  if (!shown.cells().empty()) SetFocus(shown.cells()[0][0]);
  std::optional<window::Outcome> written;
  MSG message;
  while (state.pressed != kCancel && !written && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(shown.dialog(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (state.pressed != kOk) continue;
    state.pressed = 0;
    window::Outcome outcome = submit(shown.Typed());
    if (window::DialogCloses(outcome)) {
      written = std::move(outcome);
      break;
    }
    ShowRefusal(shown, state, outcome);
  }
  EnableWindow(owner, TRUE);
  DestroyWindow(shown.dialog());
  SetActiveWindow(owner);
  return written;
}

}  // namespace quillmarch::win32
