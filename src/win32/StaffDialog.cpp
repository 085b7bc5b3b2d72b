#include "StaffDialog.h"

#include <commctrl.h>

#include <string>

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

}  // namespace

std::optional<window::Outcome> EditStaff(HWND owner, HFONT font, int dpi,
                                         const std::vector<StaffMember>& staff,
                                         const StaffSubmit& submit) {
  const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DialogProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);

  constexpr int kNameWidth = 130;
  constexpr int kCellWidth = 70;
  constexpr int kRowHeight = 24;
  const int columns = static_cast<int>(window::kStaffColumns.size());
  const int width = 16 + kNameWidth + (columns - 1) * (kCellWidth + 6) + 16;
  const int height = 12 + kRowHeight * (static_cast<int>(staff.size()) + 1) + 48;
  RECT frame{0, 0, scaled(width), scaled(height)};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  Dialog state;
  const HWND dialog =
      CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Wide(window::kStaffTitle).c_str(), style,
                      ownerRect.left, ownerRect.top, frame.right - frame.left,
                      frame.bottom - frame.top, owner, nullptr, instance, &state);
  const auto add = [&](const wchar_t* className, const std::wstring& text, DWORD extraStyle, int x,
                       int y, int w, int h, int id) {
    const HWND control = CreateWindowExW(
        className == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, className, text.c_str(),
        WS_CHILD | WS_VISIBLE | extraStyle, scaled(x), scaled(y), scaled(w), scaled(h), dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
  };
  const auto columnX = [&](int column) {
    return column == 0 ? 16 : 16 + kNameWidth + (column - 1) * (kCellWidth + 6);
  };
  for (int column = 0; column < columns; ++column) {
    add(L"STATIC", Wide(window::kStaffColumns[static_cast<std::size_t>(column)]), SS_LEFT,
        columnX(column), 12, column == 0 ? kNameWidth : kCellWidth, 16, 0);
  }
  std::vector<std::array<HWND, 5>> cells(staff.size());
  for (std::size_t row = 0; row < staff.size(); ++row) {
    const int y = 12 + kRowHeight * (static_cast<int>(row) + 1);
    add(L"STATIC", std::to_wstring(staff[row].index) + L"  " + Wide(staff[row].name), SS_LEFT,
        columnX(0), y + 3, kNameWidth, 16, 0);
    const window::StaffCells shown = window::CellsOf(staff[row]);
    for (std::size_t column = 0; column < shown.size(); ++column) {
      cells[row][column] = add(L"EDIT", Wide(shown[column]), WS_TABSTOP | ES_AUTOHSCROLL,
                               columnX(static_cast<int>(column) + 1), y, kCellWidth, 21, 0);
      SetWindowSubclass(cells[row][column], CellProc, kCellSubclassId, 0);
    }
  }
  const int buttonsY = height - 36;
  add(L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, width - 16 - 2 * 80 - 8, buttonsY, 80, 25,
      kOk);
  add(L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, width - 16 - 80, buttonsY, 80, 25, kCancel);

  EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  if (!cells.empty()) SetFocus(cells[0][0]);
  const auto rows = [&] {
    std::vector<window::StaffCells> typed(staff.size());
    for (std::size_t row = 0; row < staff.size(); ++row) {
      for (std::size_t column = 0; column < cells[row].size(); ++column)
        typed[row][column] = TextOfControl(cells[row][column]);
    }
    return typed;
  };
  std::optional<window::Outcome> written;
  MSG message;
  while (state.pressed != kCancel && !written && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (state.pressed != kOk) continue;
    state.pressed = 0;
    window::Outcome outcome = submit(rows());
    if (window::StaffDialogCloses(outcome)) {
      written = std::move(outcome);
      break;
    }
    // Refused: the reason over the dialog, then the refused cell marked and focused.
    const HWND before = state.refused;
    state.refused = outcome.refusedCell
                        ? cells.at(outcome.refusedCell->row).at(outcome.refusedCell->column)
                        : nullptr;
    if (before != nullptr) InvalidateRect(before, nullptr, TRUE);
    if (state.refused != nullptr) InvalidateRect(state.refused, nullptr, TRUE);
    ShowReport(dialog, *outcome.report);
    if (state.refused != nullptr) {
      SetFocus(state.refused);
      SendMessageW(state.refused, EM_SETSEL, 0, -1);
    }
  }
  EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  SetActiveWindow(owner);
  return written;
}

}  // namespace quillmarch::win32
