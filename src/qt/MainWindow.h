#pragma once

#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "system/Environment.h"
#include "window/Controller.h"
#include "window/Presenter.h"

class QKeyEvent;
class QMouseEvent;

namespace quillmarch::qt {

// The editor's one window on Qt: a view of the window's presenter and controller. It makes the
// controls the presenter describes, hands the controller each command, and shows what comes
// back; every rule lives in the presenter, every sequence in the controller.
class MainWindow : public QWidget, private window::View {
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

  void OnMyPathToggled();
  // The slot box's menu (SlotMenuOf): copy the slot to another, export it, import a file into
  // it, rescue it.
  void OnSlotMenu(Slot slot, const QPoint& at);
  void UpdateSlotTips();
  void OnBannerClicked();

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
  // Only the checked source button and the checked slot box are tab stops.
  void UpdateTabStops();
  void SetSlotChecks(const window::SlotChecks& checks);

  void OnSlotPress(window::Control control, const QMouseEvent& mouse);
  // Whether a key press is handled here (and goes no further).
  bool OnKeyPress(window::Control control, const QKeyEvent& key);
  void OnBannerRelease(const QMouseEvent& mouse);

  window::Presenter presenter_;
  window::Controller controller_{presenter_, *this};
  window::Outcome started_;  // what Start put back, shown once the window is up
  std::array<QWidget*, std::tuple_size_v<std::decay_t<decltype(window::Controls())>>> widgets_{};
  AddressOpener openAddress_;
  bool shown_ = false;
};

}  // namespace quillmarch::qt
