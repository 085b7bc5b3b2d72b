#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "window/Outcome.h"

namespace quillmarch::win32 {

// The ids of a dialog's OK and Cancel buttons (IsDialogMessage's Enter and Escape).
inline constexpr int kOk = IDOK;
inline constexpr int kCancel = IDCANCEL;

// What the Staff and All values dialogs share: a popup window of its own class over the owner's
// top left corner, its controls placed in pixels at 96 dpi and scaled to the screen's, in the
// window's font. `state` reaches `procedure` as the window's user data from WM_NCCREATE on.
class DialogWindow {
 public:
  struct Box {
    int x, y, w, h;
  };

  DialogWindow(HWND owner, HFONT font, int dpi, const wchar_t* className, WNDPROC procedure,
               std::string_view title, Box client, void* state);
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;
  ~DialogWindow();

  HWND dialog() const { return dialog_; }
  // The tallest client area, in pixels at 96 dpi, that a dialog over `owner` can have within
  // the work area of the owner's monitor (the screen without the taskbar), its frame around.
  static int ClientHeightAvailable(HWND owner, int dpi);
  int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  // A control of the dialog; an edit box has the sunken edge.
  HWND Add(const wchar_t* className, const std::wstring& text, DWORD extraStyle, Box box,
           int id) const;
  // OK and Cancel at the dialog's bottom right, `y` their top.
  void AddOkCancel(int y) const;

 private:
  HFONT font_;
  int dpi_;
  int width_;
  HINSTANCE instance_;
  HWND dialog_ = nullptr;
};

// The state a dialog was made with (DialogWindow's `state`), kept as the window's user data
// from WM_NCCREATE on; null for the messages before it.
template <typename State>
State* DialogStateOf(HWND window, UINT message, LPARAM l) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  }
  return reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The state every dialog procedure keeps: the button pressed, until it is handled.
struct DialogPress {
  int pressed = 0;  // kOk or kCancel
};

// What a dialog procedure does with OK, Cancel, the close box and a multi-line edit box's Tab;
// false: the message is none of them.
bool OnPress(DialogPress& press, UINT message, WPARAM w, LPARAM l);

// Runs the dialog modally over `owner`, the focus first on `focus`, until Cancel or a Write that
// closes it: each OK gives `submit`'s outcome, and one that leaves the dialog open (a refusal)
// goes to `refused`. Gives the closing Write's outcome; none for Cancel.
std::optional<window::Outcome> RunModal(HWND owner, const DialogWindow& window, HWND focus,
                                        DialogPress& press,
                                        const std::function<window::Outcome()>& submit,
                                        const std::function<void(const window::Outcome&)>& refused);

}  // namespace quillmarch::win32
