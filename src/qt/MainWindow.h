#pragma once

#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "system/Environment.h"
#include "window/Presenter.h"

class QKeyEvent;
class QMouseEvent;

namespace quillmarch::qt {

// The editor's one window on Qt: a view of the window's presenter. It makes the controls the
// presenter describes, hands it the window's state when a command is asked for, and shows
// what comes back; every rule lives in the presenter.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `environment` is the system whose game store the Offline source finds.
  explicit MainWindow(Environment environment = Environment::Current(), QWidget* parent = nullptr);
  ~MainWindow() override;

  // What the banner does with the publisher's address; tests replace it.
  // Opens an address in a web browser; whether one took it.
  using AddressOpener = std::function<bool(const QUrl&)>;
  void SetAddressOpener(AddressOpener opener) { openAddress_ = std::move(opener); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void MakeControls();
  QWidget* Widget(window::Control control) const;
  template <typename T>
  T* As(window::Control control) const {
    return static_cast<T*>(Widget(control));
  }
  std::optional<window::Control> ControlOf(const QObject* object) const;

  void OnReadClicked();
  void OnWriteClicked();
  void OnMyPathToggled();
  void OnStaffClicked();
  void OnAllValuesClicked();
  // The slot box's menu: copy the slot to another, export it, import a file into it.
  void OnSlotMenu(Slot slot, const QPoint& at);
  // A copy or import: asks before replacing a save, then offers Undo.
  void Place(
      const std::function<window::Outcome(bool replace, window::AchievementAnswer)>& command);
  // Gives a Write, and where it would meet achievements, asks over `owner` and gives it again
  // with the answer (the outcome that asked where the answer is No).
  // The Rescue dialog of `slot`, then its change's report.
  void OnRescue(Slot slot);
  // `first`: the outcome of the write already asked (kAsk), where there is one.
  window::Outcome Answering(const std::function<window::Outcome(window::AchievementAnswer)>& write,
                            QWidget* owner, std::optional<window::Outcome> first = std::nullopt);
  void UpdateSlotTips();
  void OnBannerClicked();

  // What a command of the presenter reads off the window.
  window::WindowState State() const;
  // Shows an outcome; gives whether its report's Undo was pressed.
  bool Show(const window::Outcome& outcome, bool* rescue = nullptr);
  // Shows a change's outcome and, where its report's Undo is pressed, the Undo's.
  void ShowChange(const window::Outcome& outcome);
  // Only the checked source button and the checked slot box are tab stops.
  void UpdateTabStops();
  void SetSlotChecks(const window::SlotChecks& checks);

  void OnSlotPress(window::Control control, const QMouseEvent& mouse);
  // Whether a key press is handled here (and goes no further).
  bool OnKeyPress(window::Control control, const QKeyEvent& key);
  void OnBannerRelease(const QMouseEvent& mouse);

  window::Presenter presenter_;
  window::Outcome started_;  // what Start put back, shown once the window is up
  std::array<QWidget*, std::tuple_size_v<std::decay_t<decltype(window::Controls())>>> widgets_{};
  AddressOpener openAddress_;
  bool shown_ = false;
};

}  // namespace quillmarch::qt
