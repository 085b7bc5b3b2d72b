#pragma once

#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "editor/Editor.h"

namespace Ui {
class TForm1;
}
class QCheckBox;
class QLineEdit;
class QKeyEvent;

// The editor's one window: the store and slot choice, the six value boxes, Read and Write,
// and the banner. Controls keep their designer names as object names.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // What the banner does with the publisher's address; tests replace it.
  using AddressOpener = std::function<void(const QUrl&)>;
  void SetAddressOpener(AddressOpener opener) { openAddress_ = std::move(opener); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Button3Click();
  void Button4Click();
  void CheckBox2Enter();
  void CheckBox3Enter();
  void CheckBox4Enter();
  void CheckBox5Enter();
  // The key filters: true when the typed character may reach the box.
  static bool Edit1KeyPress(const QKeyEvent& key);
  static bool Edit5KeyPress(const QKeyEvent& key);
  void CheckBox6Click();
  void Image1Click();

  // Edit1 to Edit6, in the field table's order.
  std::array<QLineEdit*, 6> ValueBoxes() const;
  quillmarch::EditorState ControlsState() const;
  void UncheckSlotBoxesBut(const QCheckBox* entered);
  void UpdateSourceTabStops();
  void MoveFocusByArrow(QWidget* from, bool forward);

  std::unique_ptr<Ui::TForm1> ui_;
  std::vector<QWidget*> tabOrder_;
  AddressOpener openAddress_;
  bool shown_ = false;
};
