#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "system/Environment.h"
#include "window/Presenter.h"

namespace quillmarch::win32 {

// The editor's one window on the plain Win32 API: a view of the window's presenter, as the
// Qt window is. It makes the controls the presenter describes, hands it the window's state
// when a command is asked for, and shows what comes back; every rule lives in the presenter.
class MainWindow {
 public:
  explicit MainWindow(Environment environment);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Shows the window and runs its message loop until it is closed; gives the exit code.
  int Run(int show);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                      DWORD_PTR self);
  LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
  // What a control's own messages do first; none: the control's usual handling.
  std::optional<LRESULT> OnControlMessage(window::Control control, UINT message, WPARAM w);
  // The banner's keys (Space opens it) and its focus, drawn over the picture.
  std::optional<LRESULT> OnBannerMessage(UINT message, WPARAM w);

  void MakeControls();
  HWND Handle(window::Control control) const;
  int Scaled(int pixels) const;
  // Makes the font for the present scale and places every control and the window by the
  // presenter's layout in it; the window moves to `topLeft` where one is given.
  void ApplyLayout(std::optional<POINT> topLeft);

  window::WindowState State() const;
  // Shows an outcome; gives whether its report's Undo was pressed.
  // A report that offers Rescue: `rescue` learns whether its button was pressed.
  bool Show(const window::Outcome& outcome, bool* rescue = nullptr);
  // Shows a change's outcome and, where its report's Undo is pressed, the Undo's.
  void ShowChange(const window::Outcome& outcome);
  // Gives a Write, and where it would meet achievements, asks over `owner` and gives it again
  // with the answer (the outcome that asked where the answer is No).
  // `first`: the outcome of the write already asked (kAsk), where there is one.
  window::Outcome Answering(const std::function<window::Outcome(window::AchievementAnswer)>& write,
                            HWND owner, std::optional<window::Outcome> first = std::nullopt);
  void SetTip(window::Control control, const std::string& tip);
  // Only the checked source button and the checked slot box are tab stops.
  void UpdateTabStops();
  void SetSlotChecks(const window::SlotChecks& checks);
  // An arrow key on a slot box: the tick and the focus move to the next (or previous) box.
  void MoveSlotTick(std::size_t from, bool forward);
  void OnCommand(window::Control control);
  void OnStaff();
  void OnAllValues();
  // The slot box's menu: copy the slot to another, export it, import a file into it.
  void OnSlotMenu(Slot slot, POINT at);
  // The Rescue dialog of `slot`, then its change's report.
  void OnRescue(Slot slot);
  // A copy or import: asks before replacing a save, then offers Undo.
  void Place(
      const std::function<window::Outcome(bool replace, window::AchievementAnswer)>& command);
  void MoveByArrow(window::Control from, bool forward);

  window::Presenter presenter_;
  window::Outcome started_;  // what Start put back, shown once the window is up
  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH background_ = nullptr;
  HBITMAP banner_ = nullptr;
  UINT dpi_ = 96;
  std::array<std::wstring, std::tuple_size_v<std::decay_t<decltype(window::Controls())>>> tips_;
  std::array<HWND, std::tuple_size_v<std::decay_t<decltype(window::Controls())>>> controls_{};
};

}  // namespace quillmarch::win32
