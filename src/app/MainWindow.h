#pragma once

#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/Environment.h"
#include "editor/SaveFields.h"
#include "editor/Slot.h"
#include "editor/StoreLocation.h"

namespace Ui {
class MainWindow;
}
class QCheckBox;
class QLineEdit;
class QKeyEvent;

// The editor's one window: the store and slot choice, the six value boxes, Read and Write,
// and the banner.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `environment` is the system whose game store the Offline source finds.
  explicit MainWindow(quillmarch::Environment environment = quillmarch::Environment::Current(),
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // What the banner does with the publisher's address; tests replace it.
  using AddressOpener = std::function<void(const QUrl&)>;
  void SetAddressOpener(AddressOpener opener) { openAddress_ = std::move(opener); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void onReadClicked();
  void onWriteClicked();
  void onSlotCheckEntered(const QCheckBox* entered);
  void onMyPathToggled();
  void onBannerClicked();

  // The value boxes, in the field table's order.
  quillmarch::PerField<QLineEdit*> ValueEdits() const;
  // The slot boxes and their slots.
  std::array<std::pair<QCheckBox*, quillmarch::Slot>, 4> SlotChecks() const;
  // The slot of the checked slot box (the last one wins); none when none is checked.
  std::optional<quillmarch::Slot> CheckedSlot() const;
  quillmarch::StoreLocation ChosenLocation() const;
  // A command needs a slot. Without one nothing is done, but the chosen source's store is
  // still opened, so that a store that cannot be opened is reported.
  std::optional<quillmarch::Slot> SlotOrCheckStore(const quillmarch::StoreLocation& location) const;
  // Reports success; `details` names the files read or written and the backup.
  void ReportDone(const QString& details);
  // The Offline button's tooltip names the store it will use.
  void UpdateOfflineTip();
  void UpdateSourceTabStops();
  void MoveFocusByArrow(QWidget* from, bool forward);

  std::unique_ptr<Ui::MainWindow> ui_;
  quillmarch::Environment environment_;
  std::vector<QWidget*> tabOrder_;
  AddressOpener openAddress_;
  bool shown_ = false;
};
