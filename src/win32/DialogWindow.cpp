/*
 * Builds a popup dialog from plain controls and runs it modally with its own message loop. The
 * constructor makes the window, the caller adds the controls, and RunModal then shows it. The
 * window procedure hands its messages to OnPress, which only records the button in DialogPress;
 * the loop reads that after each message and calls the submission outside the procedure. Positions
 * are given at 96 dpi and scaled once, where a window or control is made.
 */
#include "DialogWindow.h"

#include <algorithm>

#include "Text.h"

namespace quillmarch::win32 {

DialogWindow::DialogWindow(HWND owner, HFONT font, int dpi, const wchar_t* className,
                           WNDPROC procedure, std::string_view title, Box client, void* state)
    : font_(font), dpi_(dpi), width_(client.w), instance_(GetModuleHandleW(nullptr)) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance_;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A class background given as a system colour is its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = className;
  RegisterClassExW(&windowClass);  // the second time fails harmlessly: the class is there

  // The size asked for is the client area's; the frame is added around it after scaling.
  RECT frame{0, 0, Scaled(client.w), Scaled(client.h)};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  // Over the owner's top left corner, moved as far as it takes to lie within the work area.
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  int x = ownerRect.left;
  int y = ownerRect.top;
  if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor) != FALSE) {
    const RECT& work = monitor.rcWork;
    // The left edge wins over the right: in a work area from 0 to 1920, a 900 wide dialog at 1500
    // moves to 1020, and one wider than the area starts at 0.
    x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - width));
    y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - height));
  }
  dialog_ = CreateWindowExW(WS_EX_DLGMODALFRAME, className, Wide(title).c_str(), style, x, y, width,
                            height, owner, nullptr, instance_, state);
}

int DialogWindow::ClientHeightAvailable(HWND owner, int dpi) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor) == FALSE)
    return 100000;
  // A 100 by 100 client area serves only to measure what the frame adds.
  RECT frame{0, 0, 100, 100};
  AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
  const int frameHeight = (frame.bottom - frame.top) - 100;
  const int work = monitor.rcWork.bottom - monitor.rcWork.top;
  // Back to 96 dpi units: 728 pixels of work area less a 38 pixel frame, at 120 dpi, give 552.
  return MulDiv(work - frameHeight, 96, dpi);
}

// Destroying the window still sends messages to its procedure, so the `state` given to the
// constructor must outlive this object.
DialogWindow::~DialogWindow() {
  if (dialog_ != nullptr) DestroyWindow(dialog_);
}

HWND DialogWindow::Add(const wchar_t* className, const std::wstring& text, DWORD extraStyle,
                       Box box, int id) const {
  // The wstring makes this compare the characters, not the pointers.
  const HWND control =
      CreateWindowExW(className == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, className,
                      text.c_str(), WS_CHILD | WS_VISIBLE | extraStyle, Scaled(box.x),
                      Scaled(box.y), Scaled(box.w), Scaled(box.h), dialog_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  return control;
}

void DialogWindow::AddOkCancel(int y) const {
  // Unscaled, as Add scales: in a 600 wide dialog OK starts at 416 and Cancel at 504, leaving a
  // margin of 16.
  Add(L"BUTTON", Wide(window::kOkCaption), WS_TABSTOP | BS_DEFPUSHBUTTON,
      {width_ - 16 - 2 * 80 - 8, y, 80, 25}, kOk);
  Add(L"BUTTON", Wide(window::kCancelCaption), WS_TABSTOP | BS_PUSHBUTTON,
      {width_ - 16 - 80, y, 80, 25}, kCancel);
}

bool OnPress(DialogPress& press, UINT message, WPARAM w, LPARAM l) {
  // A multi-line edit box asks its parent to move the focus on Tab (a dialog box's own class
  // would); without this Tab stays in the box. `w` nonzero: backwards.
  if (message == WM_NEXTDLGCTL && LOWORD(l) == 0) {
    const HWND dialog = GetParent(GetFocus());
    if (const HWND next = GetNextDlgTabItem(dialog, GetFocus(), w != 0 ? TRUE : FALSE))
      SetFocus(next);
    return true;
  }
  if (message == WM_COMMAND && (LOWORD(w) == kOk || LOWORD(w) == kCancel)) {
    press.pressed = LOWORD(w);
    return true;
  }
  if (message == WM_CLOSE) {
    press.pressed = kCancel;
    return true;
  }
  return false;
}

std::optional<window::Outcome> RunModal(
    HWND owner, const DialogWindow& window, HWND focus, DialogPress& press,
    const std::function<window::Outcome()>& submit,
    const std::function<void(const window::Outcome&)>& refused) {
  EnableWindow(owner, FALSE);
  ShowWindow(window.dialog(), SW_SHOW);
  if (focus != nullptr) SetFocus(focus);
  std::optional<window::Outcome> written;
  MSG message;
  while (press.pressed != kCancel && !written && GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Turns Tab, Enter and Escape into focus moves and button commands; a message it handled must
    // not be dispatched again.
    if (!IsDialogMessageW(window.dialog(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (press.pressed != kOk) continue;
    // Cleared before submitting, or a dialog left open would submit again on its next message.
    press.pressed = 0;
    window::Outcome outcome = submit();
    if (window::DialogCloses(outcome)) {
      written = std::move(outcome);
      break;
    }
    // A question answered No leaves the dialog as it is: nothing was refused.
    if (outcome.report) refused(outcome);
  }
  // The owner takes the focus back before the dialog goes, so that no other window gets it.
  EnableWindow(owner, TRUE);
  ShowWindow(window.dialog(), SW_HIDE);
  SetActiveWindow(owner);
  return written;
}

}  // namespace quillmarch::win32
