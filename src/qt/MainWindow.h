#pragma once

#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "locate/StoreLocation.h"
#include "operations/Backups.h"
#include "save/SaveFields.h"
#include "save/Slot.h"
#include "system/Environment.h"
#include "window/LastRead.h"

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
  // The text of each value box.
  quillmarch::PerField<std::string> BoxTexts() const;
  // The slot of the checked slot box (the last one wins); none when none is checked.
  std::optional<quillmarch::Slot> CheckedSlot() const;
  quillmarch::window::SourceChoice ChosenSource() const;
  quillmarch::StoreLocation ChosenLocation() const;
  // What a command works on. A command needs a slot: without one nothing is done, but the
  // chosen source's store is still opened, so that a store that cannot be opened is reported.
  std::optional<quillmarch::window::CommandTarget> ChosenTarget();
  // Fills the boxes with the values of the target's save; gives the file they came from.
  std::string ReadInto(const quillmarch::window::CommandTarget& target);
  // Reports success; `details` names the files read or written and the backup. With
  // `offerUndo`, the report has an Undo button too; gives whether it was pressed.
  bool ReportDone(const QString& details, bool offerUndo = false);
  // Restores the backup a Write took and reads the slot again.
  void Undo(const quillmarch::Backup& backup, const quillmarch::window::CommandTarget& target);
  // The Offline button's tooltip names the store it will use.
  void UpdateOfflineTip();
  void UpdateSourceTabStops();
  void MoveFocusByArrow(QWidget* from, bool forward);

  std::unique_ptr<Ui::MainWindow> ui_;
  quillmarch::Environment environment_;
  std::vector<QWidget*> tabOrder_;
  quillmarch::window::LastRead lastRead_;
  AddressOpener openAddress_;
  bool shown_ = false;
};
