#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "system/Environment.h"
#include "window/Controller.h"
#include "window/Presenter.h"

namespace quillmarch::win32 {

// The editor's one window on the plain Win32 API: a view of the window's presenter and
// controller, as the Qt window is. It makes the controls the presenter describes, hands the
// controller each command, and shows what comes back; every rule lives in the presenter, every
// sequence in the controller.
class MainWindow : private window::View {
 public:
  explicit MainWindow(Environment environment);
  ~MainWindow() override;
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

  // The view the controller asks.
  window::WindowState State() const override;
  Pressed Show(const window::Outcome& outcome) override;
  bool AskYesNo(const std::string& question) override;
  std::optional<window::AchievementAnswer> AskAboutAchievements(
      const window::AchievementQuestion& question) override;
  std::optional<std::string> AskForSlotFile(bool save, const std::string& suggested) override;
  std::optional<window::Outcome> RunStaff(const std::vector<StaffMember>& staff,
                                          const StaffSubmit& submit) override;
  std::optional<window::Outcome> RunAllValues(window::AllValues values,
                                              const AllValuesSubmit& submit) override;
  std::optional<window::Outcome> RunRescue(const window::RescueChoice& opened,
                                           const RescueCall& preview,
                                           const RescueCall& write) override;
  std::optional<window::Outcome> RunHistory(const window::HistoryChoice& opened,
                                            const HistoryCalls& calls) override;
  void SetTip(window::Control control, const std::string& tip);
  // Only the checked source button and the checked slot box are tab stops.
  void UpdateTabStops();
  void SetSlotChecks(const window::SlotChecks& checks);
  // An arrow key on a slot box: the tick and the focus move to the next (or previous) box.
  void MoveSlotTick(std::size_t from, bool forward);
  void OnCommand(window::Control control);
  // The slot box's menu (SlotMenuOf): copy the slot to another, export it, import a file into
  // it, rescue it.
  void OnSlotMenu(Slot slot, POINT at);
  void MoveByArrow(window::Control from, bool forward);

  window::Presenter presenter_;
  window::Controller controller_{presenter_, *this};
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
