/*
 * Drives the main window as a player would, with mouse clicks and key presses sent to controls
 * found by object name, and checks the boxes, the reports and the bytes of the store file. A test
 * makes a store in its own temporary folder, points the window at it, presses Read, edits and
 * presses Write. Message boxes, menus, file choosers and dialogs are reached through hooks: the
 * report hook records what a box showed and may press one of its buttons, and the dialog hooks
 * work a dialog from inside. Records, window and folder are made anew for each test, so a hook
 * that a test sets must be cleared before the locals it refers to are gone.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeView>
#include <QtTest>

#include "AllValuesDialog.h"
#include "BuildConfig.h"
#include "Desktop.h"
#include "HistoryDialog.h"
#include "MainWindow.h"
#include "Reports.h"
#include "RescueDialog.h"
#include "SlotMenu.h"
#include "StaffDialog.h"
#include "TestSupport.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/WriteSlot.h"

using quillmarch::test::TempDir;
using quillmarch::test::Utf16;

namespace {

// What one message box showed, copied while the box exists, so that a test can check it after the
// box is gone. The tests read these in the order of appearance, with front and back as the first
// and the latest report.
struct ShownReport {
  QString caption;
  QString text;
  QString informativeText;
  // Tells the kinds of report apart: Critical for a failure, Question for a choice the player must
  // make, NoIcon for a plain result.
  QMessageBox::Icon icon;
  int buttons;
  // True only for a box with a single button that answers both Return and Escape. A report that
  // offers Undo or Rescue besides OK has two buttons and gives false here.
  bool okIsDefaultAndEscape;
  QStringList buttonTexts;
  // Empty where the box has no default button.
  QString defaultButton;
};

// The save most tests start from: company Studio, cash 70000, research factor 0.5. A test that
// needs a save the game would load passes it through Loadable first, because a Read of a refused
// one brings a report with Rescue in it.
const std::string& kSave = quillmarch::test::kStudioSave;

// The boxes that show a save's values. The start state compares their texts as one list in this
// order, so a box added or moved here must be moved in that list too.
const char* const kValueBoxes[] = {"cashEdit",           "nameEdit",        "fansEdit",
                                   "researchPointsEdit", "speedFactorEdit", "researchFactorEdit"};

}  // namespace

// QtTest runs the private slots as tests in the order they are declared, on one object for the
// whole run. Members therefore keep their values from test to test unless init or the test itself
// sets them back. The helpers above the slots are not slots, or they would run as tests.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Finds a control by its object name at any depth below the window. The type counts as well: a
  // control with the right name but another class is not found.
  template <typename T>
  T* Control(const char* name) {
    T* control = form_->findChild<T*>(QString::fromLatin1(name));
    // qFatal ends the whole run with the name in the message. A renamed control would otherwise
    // show up as a crash on a null pointer in whichever test used it first.
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  QLineEdit* Edit(const char* name) { return Control<QLineEdit>(name); }
  QCheckBox* Check(const char* name) { return Control<QCheckBox>(name); }
  // Gives an empty string when no widget has the focus, so a comparison fails with a readable text
  // instead of a crash.
  QString Focused() const {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
  }
  // The key goes to whatever has the focus at that moment, not to a fixed box, so a run of presses
  // walks the window as a player's keyboard does.
  void PressTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
  void PressBacktab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab); }
  void PressKey(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
  // The click toggles the check box, so this works from the state a new window has, unticked. A
  // second call in the same test would untick it and hide the path box again.
  void UseStore(const std::string& path) {
    QTest::mouseClick(Check("myPathCheck"), Qt::LeftButton);
    Edit("pathEdit")->setText(QString::fromStdString(path));
  }
  // Lists the ticked boxes in the order shown, slots 1 to 5 and then auto, so a test can compare
  // with a plain list. Nothing ticked gives an empty list.
  QStringList CheckedSlots() {
    QStringList checked;
    for (const char* name :
         {"slot1Check", "slot2Check", "slot3Check", "slot4Check", "slot5Check", "slotAutoCheck"}) {
      if (Check(name)->isChecked()) checked << QString::fromLatin1(name);
    }
    return checked;
  }

  // Built in init and destroyed in cleanup, so no test sees the boxes, the ticks or the last Read
  // of the one before.
  std::unique_ptr<quillmarch::qt::MainWindow> form_;
  std::vector<ShownReport> reports_;
  std::vector<QUrl> opened_;
  // Not set back by init: a test that makes it false must make it true again itself.
  bool opens_ = true;  // whether a browser takes the address
  std::unique_ptr<TempDir> dir_;
  bool pressUndo_ = false;  // the report hook presses Undo where a report offers it
  bool answerYes_ = false;  // the report hook answers a question with Yes

 private slots:
  // Runs once, before the first window is built. The layout tests measure captions in the window's
  // font, so the font has to be settled before any control takes its size.
  void initTestCase() { quillmarch::qt::EnsureWindowFont(); }

  // Runs before each test. The hooks and the folder must be ready before the window is made, since
  // the window is given a home inside that folder and may report as soon as it is used.
  void init() {
    reports_.clear();
    opened_.clear();
    pressUndo_ = false;
    answerYes_ = false;
    // Replacing the pointer also destroys the folder of the test before. The window that used it
    // is already gone by then, because cleanup ran in between.
    dir_ = std::make_unique<TempDir>();
    // The default report hook: it notes the box and presses a button only where a test asked for
    // that. A test that needs another button, such as Rescue, sets a hook of its own in its place.
    quillmarch::qt::SetReportHook([this](QMessageBox& box) {
      const auto buttons = box.buttons();
      QStringList texts;
      QAbstractButton* undo = nullptr;
      for (QAbstractButton* button : buttons) {
        texts << button->text();
        if (button->text() == QStringLiteral("Undo")) undo = button;
      }
      // Recorded before a button is pressed, because the press may lead to another report. This
      // keeps the list in the order shown: a Write's report comes before that of its Undo. The
      // size is tested first in the default and escape check, so front is not called on an empty
      // list.
      reports_.push_back(
          {box.windowTitle(), box.text(), box.informativeText(), box.icon(),
           static_cast<int>(buttons.size()),
           buttons.size() == 1 && box.defaultButton() == buttons.front() &&
               box.escapeButton() == buttons.front(),
           texts, box.defaultButton() != nullptr ? box.defaultButton()->text() : QString()});
      // Undo is null where the report has no such button, as for a Read or the Undo's own report,
      // and then nothing is pressed.
      if (pressUndo_ && undo != nullptr) undo->click();
      if (answerYes_ && box.button(QMessageBox::Yes) != nullptr)
        box.button(QMessageBox::Yes)->click();
    });
    // The Offline source looks in a home folder of the test's own.
    form_ = std::make_unique<quillmarch::qt::MainWindow>(
        quillmarch::test::HomeAt(dir_->path() / "home"));
    // Takes the place of a web browser: the address is kept for the test to check, and the answer
    // says whether it was taken.
    form_->SetAddressOpener([this](const QUrl& url) {
      opened_.push_back(url);
      return opens_;
    });
    // Qt gives no widget the focus in a window that is not active, and many tests send keys to the
    // focused widget. The wait makes an inactive window fail here, at its cause, and not later at
    // a key press.
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  // Runs after each test, also after a failed one. The hooks hold references to locals of the test
  // that set them, which no longer exist here, so they must be gone before the next test can open
  // a box, a menu or a dialog.
  void cleanup() {
    form_.reset();
    quillmarch::qt::SetReportHook({});
    quillmarch::qt::SetMenuHook({});
    quillmarch::qt::SetFileDialogHook({});
    quillmarch::qt::SetAllValuesDialogHook({});
  }

  // Checks a new window before anything is pressed: its size, colours, focus, ticks and texts.
  void startState() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Quillmarch - Varnbrook"));
    // 371 x 405, wider only where a caption in this font needs more room.
    QCOMPARE(form_->height(), 405);
    QVERIFY(form_->width() >= 371);
    // Equal minimum and maximum sizes mean that the player cannot resize the window.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QVERIFY(!form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(form_->palette().color(QPalette::Window), QColor(166, 202, 240));
    QCOMPARE(Focused(), QStringLiteral("cashEdit"));
    // The zero is selected, so the first digit typed replaces it and does not land beside it.
    QCOMPARE(Edit("cashEdit")->selectedText(), QStringLiteral("0"));
    QVERIFY(Control<QRadioButton>("offlineRadio")->isChecked());
    QCOMPARE(CheckedSlots(), QStringList{"slot1Check"});
    QVERIFY(!Check("myPathCheck")->isChecked());
    QVERIFY(Edit("pathEdit")->isHidden());
    QStringList texts;
    for (const char* box : kValueBoxes) texts << Edit(box)->text();
    QCOMPARE(texts, (QStringList{"0", "", "0", "0", "0.0", "0.0"}));
    QCOMPARE(Control<QPushButton>("readButton")->geometry(), QRect(8, 256, 121, 25));
    // The banner fills the window's foot and its full width: it starts at 314 and is 91 high,
    // which ends at 405, the window's height. The picture in it is 369 wide, so at the least width
    // of 371 two columns of the label show no picture.
    QCOMPARE(Control<QLabel>("bannerLabel")->geometry(), QRect(0, 314, form_->width(), 91));
    QCOMPARE(Control<QLabel>("bannerLabel")->pixmap().size(), QSize(369, 91));
    // A screen reader names each box by its label.
    QCOMPARE(Edit("fansEdit")->accessibleName(), QStringLiteral("Fans / Фанаты"));
    QCOMPARE(Control<QPushButton>("staffButton")->accessibleName(),
             QStringLiteral("Staff / Персонал"));
  }

  // Starts on the cash box, where a new window puts the focus. There are 14 stops in the cycle, so
  // 14 presses visit the 13 others and come back to cash; a new stop in the window needs a higher
  // count as well as a new name in the list.
  void tabCycle() {
    QStringList visited;
    for (int i = 0; i < 14; ++i) {
      PressTab();
      visited << Focused();
    }
    // The reading order; the unchecked source button and the unchecked slot boxes are no stops.
    QCOMPARE(visited, (QStringList{"fansEdit", "nameEdit", "researchPointsEdit", "speedFactorEdit",
                                   "researchFactorEdit", "allValuesButton", "readButton",
                                   "writeButton", "staffButton", "bannerLabel", "offlineRadio",
                                   "myPathCheck", "slot1Check", "cashEdit"}));
    // Coming back by Tab selects the text again, as at the start.
    QCOMPARE(Edit("cashEdit")->selectedText(), QStringLiteral("0"));
  }

  // Of the two source buttons, Tab stops at the checked one. From Staff, the first Tab reaches the
  // banner and the second must land on Online, although Offline comes first in the window.
  void sourceTabStopFollowsTheCheckedButton() {
    QTest::mouseClick(Control<QRadioButton>("onlineRadio"), Qt::LeftButton);
    QVERIFY(!Control<QRadioButton>("offlineRadio")->isChecked());
    Control<QPushButton>("staffButton")->setFocus(Qt::TabFocusReason);
    PressTab();  // the banner
    PressTab();
    QCOMPARE(Focused(), QStringLiteral("onlineRadio"));
  }

  // The path box stands between Staff and the banner. While it is hidden, Tab goes from Staff
  // straight to the banner; once it is shown, it is the next stop.
  void pathBoxJoinsTheTabCycleWhileShown() {
    QTest::mouseClick(Check("myPathCheck"), Qt::LeftButton);
    Control<QPushButton>("staffButton")->setFocus(Qt::TabFocusReason);
    PressTab();
    QCOMPARE(Focused(), QStringLiteral("pathEdit"));
  }

  // Arrows take a different way from Tab: they reach the unchecked source button as well, and
  // moving onto it checks it. Tab would pass it by.
  void arrowKeysMoveThroughButtonsAndCheckRadios() {
    Control<QPushButton>("writeButton")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(Focused(), QStringLiteral("staffButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // past the hidden path
    QCOMPARE(Focused(), QStringLiteral("bannerLabel"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // wraps around
    QCOMPARE(Focused(), QStringLiteral("offlineRadio"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(Focused(), QStringLiteral("onlineRadio"));
    QVERIFY(Control<QRadioButton>("onlineRadio")->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(Focused(), QStringLiteral("myPathCheck"));
    // The way back: Left from Read goes to All values and then on into the value boxes, so the
    // arrows are not limited to buttons.
    Control<QPushButton>("readButton")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(Focused(), QStringLiteral("allValuesButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(Focused(), QStringLiteral("researchFactorEdit"));
  }

  // The boxes act like a radio group with one difference: a click on another box moves the tick,
  // but a click on the ticked box clears it and leaves no slot chosen.
  void slotBoxesByClick() {
    QTest::mouseClick(Check("slot3Check"), Qt::LeftButton);
    QCOMPARE(CheckedSlots(), QStringList{"slot3Check"});
    QTest::mouseClick(Check("slot3Check"), Qt::LeftButton);
    QCOMPARE(CheckedSlots(), QStringList{});
    // A box focused by a right click (the slot menu, closed) and ticked with Space is the one
    // ticked, as a left click makes it.
    QTest::mouseClick(Check("slot1Check"), Qt::LeftButton);
    Check("slot4Check")->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(Check("slot4Check"), Qt::Key_Space);
    QCOMPARE(CheckedSlots(), QStringList{"slot4Check"});
    QTest::mouseClick(Check("slot4Check"), Qt::LeftButton);
    // With no slot ticked, each button says what to do.
    UseStore(dir_->File("never-opened"));
    // The path names a file that does not exist, yet the report speaks of the slot. With a path
    // given, the missing tick is noticed before the store is opened.
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("writeButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 2U);
    QVERIFY(reports_[0].text.startsWith(QStringLiteral("No slot is ticked")));
  }

  // The six boxes are one stop: Tab keeps the tick, the arrows move it round the boxes.
  void slotBoxesByKeyboard() {
    Check("myPathCheck")->setFocus(Qt::TabFocusReason);
    PressTab();
    QCOMPARE(Focused(), QStringLiteral("slot1Check"));
    PressTab();
    QCOMPARE(Focused(), QStringLiteral("cashEdit"));
    QCOMPARE(CheckedSlots(), QStringList{"slot1Check"});
    PressBacktab();
    // The order is slots 1 to 5 and then auto, in a ring. Right goes from 1 to 2; the two Lefts go
    // from 2 to 1 and on round to auto. The tick moves with the focus each time.
    PressKey(Qt::Key_Right);
    QCOMPARE(Focused(), QStringLiteral("slot2Check"));
    QCOMPARE(CheckedSlots(), QStringList{"slot2Check"});
    PressKey(Qt::Key_Left);
    PressKey(Qt::Key_Left);  // wraps around
    QCOMPARE(CheckedSlots(), QStringList{"slotAutoCheck"});
    PressTab();
    QCOMPARE(Focused(), QStringLiteral("cashEdit"));
    QCOMPARE(CheckedSlots(), QStringList{"slotAutoCheck"});
    PressBacktab();
    QCOMPARE(Focused(), QStringLiteral("slotAutoCheck"));
  }

  // Sends keys one at a time, since the filters work on typed keys; setText would go past them.
  void digitAndDecimalFilters() {
    struct Case {
      const char* box;
      const char* typed;
      const char* expected;
    };
    // Cash takes digits, signs, a point and an exponent: "-1a2,3" loses the letter and the comma
    // and becomes "-123". Fans and research points take digits alone, so "7.8" becomes "78". The
    // factors take a point but no comma. The filter looks at single characters and not at the
    // whole number, which is why "1.." stays. The name box takes everything in its case.
    for (const Case& c :
         {Case{"cashEdit", "-1a2,3", "-123"}, Case{"cashEdit", "-5000.75e+3", "-5000.75e+3"},
          Case{"fansEdit", "4 5-", "45"}, Case{"researchPointsEdit", "7.8", "78"},
          Case{"speedFactorEdit", "1,5", "15"}, Case{"researchFactorEdit", "1.5", "1.5"},
          Case{"speedFactorEdit", "1..", "1.."}, Case{"nameEdit", "Ab-1,", "Ab-1,"}}) {
      QLineEdit* box = Edit(c.box);
      box->clear();
      box->setFocus(Qt::MouseFocusReason);
      QTest::keyClicks(box, QString::fromLatin1(c.typed));
      QCOMPARE(box->text(), QString::fromLatin1(c.expected));
    }
    // Editing keys pass the filter though they are no digits: from "123", Backspace at the end
    // leaves "12" and Delete at the start leaves "2".
    QLineEdit* cash = Edit("cashEdit");
    cash->setText(QStringLiteral("123"));
    QTest::keyClick(cash, Qt::Key_End);
    QTest::keyClick(cash, Qt::Key_Backspace);
    QCOMPARE(cash->text(), QStringLiteral("12"));
    QTest::keyClick(cash, Qt::Key_Home);
    QTest::keyClick(cash, Qt::Key_Delete);
    QCOMPARE(cash->text(), QStringLiteral("2"));
  }

  void shortcutsDoNothingInFilteredBoxes() {
    QLineEdit* cash = Edit("cashEdit");
    cash->setText(QStringLiteral("42"));
    // With all of the text selected, a paste that worked would give "999" and a cut would give an
    // empty box, so either would be seen at once.
    cash->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("999"));
    for (const Qt::Key key : {Qt::Key_V, Qt::Key_X, Qt::Key_Z}) {
      QTest::keyClick(cash, key, Qt::ControlModifier);
      QCOMPARE(cash->text(), QStringLiteral("42"));
    }
    // The name box has no such filter, and the same paste works there. This also shows that the
    // clipboard did hold the text.
    QTest::keyClick(Edit("nameEdit"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Edit("nameEdit")->text(), QStringLiteral("999"));
    // Ctrl+A selects all, as in any box.
    cash->deselect();
    QTest::keyClick(cash, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(cash->selectedText(), QStringLiteral("42"));
  }

  // Hiding the path box does not clear it: a path typed once is still there when the box is shown
  // again. Before that it holds a hint asking for the path.
  void pathBoxToggleKeepsItsText() {
    QLineEdit* path = Edit("pathEdit");
    QCOMPARE(path->text(), QStringLiteral("Укажите тут путь к своему файлу сохранений!"));
    QTest::mouseClick(Check("myPathCheck"), Qt::LeftButton);
    QVERIFY(path->isVisible());
    path->setText(QStringLiteral("/saves/mine"));
    QTest::mouseClick(Check("myPathCheck"), Qt::LeftButton);
    QVERIFY(path->isHidden());
    QTest::mouseClick(Check("myPathCheck"), Qt::LeftButton);
    QCOMPARE(path->text(), QStringLiteral("/saves/mine"));
  }

  // The whole round trip through the window: read, change two values, write, and read again from
  // the store.
  void readThenWrite() {
    const std::string path = dir_->File("store.localstorage");
    quillmarch::CreateStore(path, {{"slot_1", Utf16(kSave)}});
    UseStore(path);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 1U);
    QCOMPARE(reports_[0].text, QStringLiteral("DONE"));
    QCOMPARE(Edit("cashEdit")->text(), QStringLiteral("70000"));
    QCOMPARE(Edit("nameEdit")->text(), QStringLiteral("Studio"));
    QCOMPARE(Edit("researchFactorEdit")->text(), QStringLiteral("0.5"));

    Edit("cashEdit")->setText(QStringLiteral("123456"));
    // Cyrillic and a symbol outside the usual alphabets: the name must survive the way from the
    // box into the UTF-16 text of the store and back.
    Edit("nameEdit")->setText(QStringLiteral("Студия ☃"));
    QTest::mouseClick(Control<QPushButton>("writeButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 2U);
    QCOMPARE(reports_[1].text, QStringLiteral("DONE"));
    // Four lines are expected: one for each of the two changed values, then the store written and
    // the backup made. Values left alone are not listed.
    QStringList details = reports_[1].informativeText.split(QLatin1Char('\n'));
    QCOMPARE(details.size(), 4);
    QCOMPARE(details[0], QStringLiteral("Cash: 70000 -> 123456"));
    QCOMPARE(details[1], QStringLiteral("Company name: Studio -> Студия ☃"));
    // Drops the two value lines, so that index 0 is now the store and index 1 the backup.
    details.removeFirst();
    details.removeFirst();
    QCOMPARE(details[0], QString::fromStdString("Written: " + path));
    const QString backups =
        QString::fromStdString((dir_->path() / "home/.local/share/quillmarch/backups/").string());
    // Only the folder is compared, since the rest of the line is the backup's own name. It lies in
    // the test's home and not in that of the user running the tests.
    QVERIFY2(details[1].startsWith(QStringLiteral("Backup: ") + backups), qPrintable(details[1]));
    Edit("cashEdit")->setText(QStringLiteral("0"));
    Edit("nameEdit")->clear();
    // The boxes were emptied first, so what they show now can come only from the store. The key
    // press also checks that Space works the button.
    QTest::keyClick(Control<QPushButton>("readButton"), Qt::Key_Space);
    QCOMPARE(Edit("cashEdit")->text(), QStringLiteral("123456"));
    QCOMPARE(Edit("nameEdit")->text(), QStringLiteral("Студия ☃"));
  }

  // A Write belongs to the slot last read. Otherwise values of one save could land in another.
  void writeIsTiedToTheReadAndSendsOnlyChangedBoxes() {
    const std::string path = dir_->File("store.localstorage");
    quillmarch::CreateStore(path, {{"slot_1", Utf16(kSave)}, {"slot_auto", Utf16(kSave)}});
    UseStore(path);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    QTest::mouseClick(Check("slotAutoCheck"), Qt::LeftButton);
    Edit("cashEdit")->setText(QStringLiteral("5"));
    // The bytes of the whole file are compared, so a refused Write that touched any row, or merely
    // rewrote the file, would be noticed.
    const std::string before = quillmarch::test::ReadFileBytes(path);
    QTest::mouseClick(Control<QPushButton>("writeButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 2U);
    QCOMPARE(reports_[1].icon, QMessageBox::Critical);
    QCOMPARE(reports_[1].text, QStringLiteral("Press Read first: the boxes hold values read from "
                                              "slot 1, not from slot auto."));
    QCOMPARE(quillmarch::test::ReadFileBytes(path), before);

    // Back on slot 1, only the cash goes; the name box, cleared by hand and back, changes nothing.
    QTest::mouseClick(Check("slot1Check"), Qt::LeftButton);
    // The same text as was read. The box is compared with what the Read gave, so setting it to an
    // equal value is no change.
    Edit("nameEdit")->setText(QStringLiteral("Studio"));
    QTest::mouseClick(Control<QPushButton>("writeButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 3U);
    QCOMPARE(reports_[2].text, QStringLiteral("DONE"));
    QCOMPARE(reports_[2].buttonTexts.size(), 2);
    QCOMPARE(reports_[2].defaultButton, QStringLiteral("OK"));
    // Read straight from the file and not through the window, to show that the value reached the
    // disk.
    const quillmarch::SlotRead read =
        quillmarch::ReadSlot({path, std::nullopt}, quillmarch::Slot::k1);
    QCOMPARE(QString::fromStdString(*read.values[quillmarch::kCashField]), QStringLiteral("5"));
    // The boxes count as read after the Write: a second edit is written too.
    Edit("fansEdit")->setText(QStringLiteral("6"));
    // No Read lies between the two Writes: after a Write that worked, the boxes stand for the
    // slot's new content.
    QTest::mouseClick(Control<QPushButton>("writeButton"), Qt::LeftButton);
    QCOMPARE(reports_.back().text, QStringLiteral("DONE"));
  }

  void undoPutsTheSaveBack() {
    const std::string path = dir_->File("store.localstorage");
    quillmarch::CreateStore(path, {{"slot_1", Utf16(kSave)}});
    UseStore(path);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    Edit("cashEdit")->setText(QStringLiteral("123"));
    // Set after the Read and before the Write: the hook presses Undo in the Write's report, which
    // brings the third report, that of the restore.
    pressUndo_ = true;
    QTest::mouseClick(Control<QPushButton>("writeButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 3U);
    QCOMPARE(reports_[1].buttonTexts, (QStringList{"OK", "Undo"}));
    QCOMPARE(reports_[2].text, QStringLiteral("DONE"));
    // The restore makes a backup too, so the state it replaces is not lost.
    QVERIFY2(reports_[2].informativeText.startsWith(
                 QString::fromStdString("Restored: " + path + "\nBackup: ")),
             qPrintable(reports_[2].informativeText));
    // One button: the report of an Undo offers no further Undo.
    QCOMPARE(reports_[2].buttons, 1);
    QCOMPARE(Edit("cashEdit")->text(), QStringLiteral("70000"));
    // The row must equal the first text exactly, not just hold the same values.
    const std::vector<quillmarch::StoreRow> rows = quillmarch::ReadAllRows(path);
    QCOMPARE(rows.at(0).value, Utf16(kSave));
  }

  // Every caption shows whole in the window's font, inside the window: labels take their
  // text's width, buttons and boxes at least that with their frame or check mark.
  void captionsFitTheirControls() {
    // Measures with the window's own font, so the test holds on computers where another font is in
    // use and the captions have other widths.
    const QFontMetrics metrics(form_->font());
    const auto fits = [&](QWidget* widget, const QString& caption, int room) {
      // The room is what the control needs beside its text: 16 pixels for a button's frame, 20 for
      // a check mark. A caption 60 pixels wide thus needs a button of at least 76.
      const int needed = metrics.size(Qt::TextSingleLine, caption).width() + room;
      QVERIFY2(widget->width() >= needed, qPrintable(widget->objectName()));
      // The right edge of a rectangle in Qt is its last column, so it must be less than the width
      // and not equal to it.
      QVERIFY2(widget->geometry().right() < form_->width(), qPrintable(widget->objectName()));
    };
    for (QLabel* label : form_->findChildren<QLabel*>()) {
      // The banner shows a picture and has no caption to measure.
      if (label->objectName() == QStringLiteral("bannerLabel")) continue;
      QCOMPARE(label->width(), metrics.size(Qt::TextSingleLine, label->text()).width());
    }
    for (QPushButton* button : form_->findChildren<QPushButton*>())
      fits(button, button->text(), 16);
    for (QCheckBox* box : form_->findChildren<QCheckBox*>()) fits(box, box->text(), 20);
    for (QRadioButton* box : form_->findChildren<QRadioButton*>()) fits(box, box->text(), 20);
  }

  void sixSlotBoxesWithWhatEachHolds() {
    // The group starts at 8 and is 10 narrower than the window, which leaves 2 pixels at the
    // right: in a window of 371 it is 361 wide and ends at 369.
    QCOMPARE(Control<QWidget>("slotGroup")->geometry(), QRect(8, 32, form_->width() - 10, 41));
    QCOMPARE(Check("slot5Check")->pos(), QPoint(240, 48));
    QCOMPARE(Check("slotAutoCheck")->pos(), QPoint(296, 48));
    const std::optional<std::string> path = quillmarch::test::CopyOfSharedStore(*dir_);
    if (!path)
      QSKIP("shared fixtures absent (../shared/fixtures): the slots' tooltips are not read");
    UseStore(*path);
    QTest::mouseClick(Check("slot5Check"), Qt::LeftButton);
    QCOMPARE(CheckedSlots(), QStringList{"slot5Check"});
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    // Slot 5 is empty in this store, and the Read fails. The tooltips checked next are those of
    // other slots, so they do not depend on a Read of their own or on the chosen slot holding a
    // save.
    QCOMPARE(reports_.back().text, QStringLiteral("Slot 5 holds no save."));
    QVERIFY2(Check("slot1Check")->toolTip().startsWith(QStringLiteral("Farto Games\nCash: ")),
             qPrintable(Check("slot1Check")->toolTip()));
    QVERIFY(Check("slotAutoCheck")->toolTip().contains(QStringLiteral("Year 27, month 7, week 4")));
    QCOMPARE(Check("slot4Check")->toolTip(), QStringLiteral("No save"));
  }

  // A Read of a slot the game refuses offers Rescue; the dialog lists the copies, ticks a mend
  // of the copy the game loads, and writes the rescue that Undo puts back.
  void readOffersRescueAndTheDialogMends() {
    const std::string path = dir_->File("store.localstorage");
    // Goes into the snapshot row as it is. The main row gets the same save with one topic the game
    // does not accept, so the two copies differ in that alone and one mend is enough.
    const std::string good = quillmarch::test::Loadable(kSave);
    quillmarch::CreateStore(
        path, {{"slot_1", Utf16(quillmarch::test::Replaced(good, R"("topics":[])",
                                                           R"("topics":[{"id":"Elves"}])"))},
               {"slot_1L1", Utf16(good)}});
    UseStore(path);
    int dialogs = 0;
    quillmarch::qt::SetRescueDialogHook([&](quillmarch::qt::RescueDialog& dialog) {
      ++dialogs;
      auto* copies = dialog.findChild<QListWidget*>(QStringLiteral("rescueCopies"));
      auto* mends = dialog.findChild<QListWidget*>(QStringLiteral("rescueMends"));
      auto* changes = dialog.findChild<QPlainTextEdit*>(QStringLiteral("rescueChanges"));
      QCOMPARE(copies->count(), 2);
      QCOMPARE(copies->currentRow(), 1);  // the snapshot, which loads
      QVERIFY(copies->item(1)->text().startsWith(QStringLiteral("L1  ")));
      // Choosing another copy fills the list of mends and the preview anew. While the mend is
      // unticked, the preview names the way to add it; once ticked, it shows the change to the
      // topic.
      copies->setCurrentRow(0);  // the copy the game loads: its mend offered
      QCOMPARE(mends->count(), 1);
      QVERIFY(changes->toPlainText().contains(QStringLiteral("add --mend")));
      mends->item(0)->setCheckState(Qt::Checked);
      QVERIFY(changes->toPlainText().contains(QStringLiteral("company.topics[0]:")));
      dialog.Submit();
      QVERIFY(dialog.Written());
    });
    // The report's Rescue button opens the dialog.
    quillmarch::qt::SetReportHook([this](QMessageBox& box) {
      QStringList texts;
      for (QAbstractButton* button : box.buttons()) texts << button->text();
      reports_.push_back({box.windowTitle(), box.text(), box.informativeText(), box.icon(),
                          static_cast<int>(texts.size()), false, texts, QString()});
      for (QAbstractButton* button : box.buttons()) {
        if (button->text() == QStringLiteral("Rescue\u2026")) button->click();
      }
    });
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    // This hook refers to locals of the test, and cleanup does not clear it. It is cleared before
    // the checks below, since a failed check returns at once.
    quillmarch::qt::SetRescueDialogHook({});
    // The count shows that the dialog did open. Without it, the checks inside the hook could be
    // skipped unseen.
    QCOMPARE(dialogs, 1);
    QVERIFY(reports_.front().informativeText.contains(QStringLiteral("The game would not load")));
    QCOMPARE(reports_.back().text, QStringLiteral("DONE"));
    QVERIFY(reports_.back().buttonTexts.contains(QStringLiteral("Undo")));
    QVERIFY(reports_.back().informativeText.startsWith(
        QStringLiteral("Rescued Slot 1 (\"Studio\") from store")));
  }

  // Ctrl+H opens the ticked slot's History: a backup kept and noted shows so in the list, and
  // the older restored closes the dialog with a report whose Undo puts the slot back.
  void historyKeepsNotesAndRestores() {
    const std::string path = dir_->File("store.localstorage");
    quillmarch::CreateStore(path, {{"slot_1", Utf16(quillmarch::test::Loadable(kSave))}});
    UseStore(path);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    // Two Writes give two backups. The one before cash 7 holds 70000, the one before cash 9 holds
    // 7, and the list shows the newer first. Row 1 is therefore the save as it was at the start.
    for (const char* cash : {"7", "9"}) {
      Edit("cashEdit")->setText(QString::fromLatin1(cash));
      QTest::mouseClick(Control<QPushButton>("writeButton"), Qt::LeftButton);
    }
    // The reports of the Read and the two Writes are dropped, so the counts below start with the
    // restore.
    reports_.clear();
    int dialogs = 0;
    quillmarch::qt::SetHistoryDialogHook([&](quillmarch::qt::HistoryDialog& dialog) {
      ++dialogs;
      auto* list = dialog.findChild<QListWidget*>(QStringLiteral("historyList"));
      auto* details = dialog.findChild<QPlainTextEdit*>(QStringLiteral("historyDetails"));
      auto* keep = dialog.findChild<QPushButton*>(QStringLiteral("historyKeep"));
      QCOMPARE(list->count(), 2);
      QCOMPARE(list->currentRow(), 0);
      QVERIFY2(list->item(1)->text().contains(QStringLiteral("before a change: company.cash: ")),
               qPrintable(list->item(1)->text()));
      list->setCurrentRow(1);
      QVERIFY(details->toPlainText().contains(QStringLiteral("what changed:")));
      QCOMPARE(keep->text(), QStringLiteral("Keep / Сохранить"));
      // The list changes its text after Keep, and the selection must stay on row 1: the note and
      // the restore that follow act on the selected backup.
      QTest::mouseClick(keep, Qt::LeftButton);
      QCOMPARE(list->currentRow(), 1);
      QVERIFY(list->item(1)->text().endsWith(QStringLiteral("(kept)")));
      QCOMPARE(keep->text(), QStringLiteral("Don't keep / Не сохранять"));
      // Return in the note saves it, and closes nothing.
      auto* note = dialog.findChild<QLineEdit*>(QStringLiteral("historyNote"));
      note->setText(QStringLiteral("first run"));
      // Return in a dialog often presses its default button. Here it must save the note alone, so
      // the dialog is checked to have written nothing yet.
      QTest::keyClick(note, Qt::Key_Return);
      QVERIFY(list->item(1)->text().endsWith(QStringLiteral("first run")));
      QVERIFY(!dialog.Written());
      QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("historyRestore")),
                        Qt::LeftButton);
      QVERIFY(dialog.Written());
    });
    // Set only now: any earlier, the hook would have undone the two Writes that make the history.
    pressUndo_ = true;
    QTest::keyClick(Edit("cashEdit"), Qt::Key_H, Qt::ControlModifier);
    quillmarch::qt::SetHistoryDialogHook({});
    QCOMPARE(dialogs, 1);
    QCOMPARE(reports_.size(), std::size_t{2});  // the restore's, with Undo; the Undo's
    QVERIFY(reports_.front().buttonTexts.contains(QStringLiteral("Undo")));
    QVERIFY2(
        reports_.front().informativeText.startsWith(QStringLiteral("Restored Slot 1 as backup ")),
        qPrintable(reports_.front().informativeText));
    // The restore brought 70000 back and its Undo put the slot as it was before, so the box ends
    // at the last value written.
    QCOMPARE(Edit("cashEdit")->text(), QStringLiteral("9"));
  }

  // The slot boxes' menu, opened by the context-menu key: a copy to slot 4, its question over a
  // save, an export and an import, each through the presenter's rules.
  void slotMenuCopiesExportsAndImports() {
    const std::string path = dir_->File("store.localstorage");
    // An import takes only a save the game loads.
    quillmarch::CreateStore(path, {{"slot_1", Utf16(quillmarch::test::Loadable(kSave))}});
    UseStore(path);
    QStringList pick;  // the items the menu hook chooses, submenu by submenu
    bool importEnabled = false;
    // Stands in for the player's choice in the menu by giving back the action to run, or null for
    // none.
    quillmarch::qt::SetMenuHook([&](QMenu& menu) -> QAction* {
      QMenu* level = &menu;
      QAction* found = nullptr;
      // Goes one level down for each name. For a copy to slot 4, the first pass finds the copy
      // item and steps into its submenu, and the second finds "Slot 4" there. An item without a
      // submenu leaves no level to search, so it may only come last in the list.
      for (const QString& item : pick) {
        found = nullptr;
        for (QAction* action : level->actions()) {
          if (action->text() == QStringLiteral("Import\u2026")) importEnabled = action->isEnabled();
          if (action->text() == item) found = action;
        }
        if (found == nullptr) return nullptr;
        level = found->menu();
      }
      return found;
    });
    // Sends the event a keyboard's menu key makes. sendEvent returns after the event is handled,
    // so the reports can be checked right after the call.
    const auto openMenu = [&](const char* box) {
      QWidget* widget = Check(box);
      QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2),
                            widget->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(widget, &key);
    };

    pick = {QStringLiteral("Copy to slot / Копировать в слот"), QStringLiteral("Slot 4")};
    openMenu("slot1Check");
    QCOMPARE(reports_.back().text, QStringLiteral("DONE"));
    QVERIFY(reports_.back().informativeText.startsWith(
        QStringLiteral("Copied Slot 1 (\"Studio\") into Slot 4")));
    QVERIFY(Check("slot4Check")->toolTip().contains(QStringLiteral("Studio")));
    // Taken after the first copy, as the state that the refused second copy must leave alone.
    const std::string copied = quillmarch::test::ReadFileBytes(path);
    openMenu("slot1Check");  // over a save: asked, and No changes nothing
    QCOMPARE(reports_.back().icon, QMessageBox::Question);
    QVERIFY(reports_.back().text.startsWith(QStringLiteral("Slot 4 holds \"Studio\".")));
    QCOMPARE(quillmarch::test::ReadFileBytes(path), copied);

    const std::string file = dir_->File("studio.gdtsave");
    QString suggested;
    // Gives the same path to the export and to the import, so the import below takes in the very
    // file the export made. The name offered is kept to be checked.
    quillmarch::qt::SetFileDialogHook([&](bool, const QString& name) {
      suggested = name;
      return QString::fromStdString(file);
    });
    pick = {QStringLiteral("Export\u2026 / Экспорт\u2026")};
    openMenu("slot4Check");
    // In the player's home (here the test's), never the program's folder.
    QVERIFY(suggested.endsWith(QStringLiteral("/home/Studio-slot4.gdtsave")));
    QVERIFY(std::filesystem::exists(file));
    pick = {QStringLiteral("Import\u2026 / Импорт\u2026")};
    QTest::keyClick(Check("slot2Check"), Qt::Key_F10, Qt::ShiftModifier);  // as the Menu key
    QCOMPARE(reports_.back().text, QStringLiteral("DONE"));
    // Slot 2 was empty, so no question came first; the tooltip shows the save that went in.
    QVERIFY(Check("slot2Check")->toolTip().contains(QStringLiteral("Studio")));
    openMenu("slotAutoCheck");  // nothing goes into the autosave
    QVERIFY(!importEnabled);
  }

  void staffDialogAsksBeforeMeetingAnAchievement() {
    const std::optional<std::string> path = quillmarch::test::CopyOfSharedStore(*dir_);
    if (!path) QSKIP("shared fixtures absent (../shared/fixtures): the staff are not edited");
    UseStore(*path);
    const std::string before = quillmarch::test::ReadFileBytes(*path);
    quillmarch::qt::SetStaffDialogHook([&](quillmarch::qt::StaffDialog& dialog) {
      auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("staffTable"));
      // Row 1 is the second member and column 1 the level. The value is within range, but it would
      // meet an achievement of the game, and that is what brings the question.
      table->item(1, 1)->setText(QStringLiteral("10"));
      // No, the default: nothing is written and the dialog stays open with what was typed.
      dialog.Submit();
      QVERIFY(!dialog.Written());
      QCOMPARE(reports_.back().icon, QMessageBox::Question);
      QVERIFY(reports_.back().text.startsWith(QStringLiteral("This change meets Legend")));
      QCOMPARE(reports_.back().defaultButton, QStringLiteral("&No"));
      QCOMPARE(quillmarch::test::ReadFileBytes(*path), before);
      QCOMPARE(table->item(1, 1)->text(), QStringLiteral("10"));
      // Until here the hook pressed nothing, which counts as No. From now on it presses Yes, and
      // the same Submit goes through without the value being typed again.
      answerYes_ = true;
      dialog.Submit();
      QVERIFY(dialog.Written());
    });
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("staffButton"), Qt::LeftButton);
    quillmarch::qt::SetStaffDialogHook({});
    QCOMPARE(reports_.back().text, QStringLiteral("DONE"));
    QCOMPARE(quillmarch::ReadSlotStaff({*path, std::nullopt}, quillmarch::Slot::k1).at(1).level,
             10);
  }

  // Goes through the dialog's steps in turn: its size, typing into a cell, a value refused, and
  // the Write at last. The window must refuse to open it before a Read.
  void staffDialogEditsAMemberThroughTheWrite() {
    const std::optional<std::string> path = quillmarch::test::CopyOfSharedStore(*dir_);
    if (!path) QSKIP("shared fixtures absent (../shared/fixtures): the staff are not edited");
    UseStore(*path);
    int dialogs = 0;
    quillmarch::qt::SetStaffDialogHook([&](quillmarch::qt::StaffDialog& dialog) {
      ++dialogs;
      auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("staffTable"));
      QCOMPARE(table->rowCount(), 6);
      // Every row and whole names without scrolling (room for the seven of the biggest office).
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QVERIFY(!table->verticalScrollBar()->isVisible());
      QVERIFY(!table->horizontalScrollBar()->isVisible());
      // The store has six members, yet room for seven rows is asked for, so that an office with
      // one more shows without scrolling as well.
      QVERIFY(table->viewport()->height() >= 7 * table->rowHeight(0));
      QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Michael"));
      QCOMPARE(table->item(2, 2)->text(), QStringLiteral("717"));
      // The cells take digits only, as the presenter's filter says.
      table->setCurrentCell(2, 2);
      table->editItem(table->item(2, 2));
      auto* editor = table->findChild<QLineEdit*>(QStringLiteral("staffCellEditor"));
      QVERIFY(editor != nullptr);
      editor->clear();
      // Six keys, three of them digits: the cell's editor lets "7", "5" and "0" through and drops
      // the rest.
      QTest::keyClicks(editor, QStringLiteral("7x5-0."));
      QCOMPARE(editor->text(), QStringLiteral("750"));
      QTest::keyClick(editor, Qt::Key_Return);
      QTRY_COMPARE(table->item(2, 2)->text(), QStringLiteral("750"));  // committed when queued
      // A refused cell keeps the dialog open with every value typed, and is marked.
      const QString level = table->item(3, 1)->text();
      // Set on the item and not typed. 16 is made of digits and would pass the editor anyway: the
      // range is checked when the dialog is submitted.
      table->item(3, 1)->setText(QStringLiteral("16"));
      dialog.Submit();
      QVERIFY(!dialog.Written());
      QCOMPARE(reports_.back().icon, QMessageBox::Critical);
      QVERIFY(reports_.back().text.startsWith(QStringLiteral("Out of range for level: 16")));
      QCOMPARE(table->currentItem(), table->item(3, 1));
      // The neighbour in the same row serves as the unmarked colour, so the test does not depend
      // on the theme's colours.
      QVERIFY(table->item(3, 1)->background().color() != table->item(3, 2)->background().color());
      QCOMPARE(table->item(2, 2)->text(), QStringLiteral("750"));
      // The level goes back to what it was, so the design points typed before are the one change
      // left to write.
      table->item(3, 1)->setText(level);
      const std::size_t reportsBefore = reports_.size();
      dialog.Submit();
      QVERIFY(dialog.Written());
      QCOMPARE(dialog.result(), int{QDialog::Accepted});
      QCOMPARE(reports_.size(), reportsBefore);  // DONE is shown by the window, once closed
    });
    // No Read, no staff.
    QTest::mouseClick(Control<QPushButton>("staffButton"), Qt::LeftButton);
    QCOMPARE(dialogs, 0);
    QCOMPARE(reports_.back().icon, QMessageBox::Critical);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("staffButton"), Qt::LeftButton);
    quillmarch::qt::SetStaffDialogHook({});
    QCOMPARE(dialogs, 1);
    QCOMPARE(reports_.back().text, QStringLiteral("DONE"));
    QCOMPARE(reports_.back().buttonTexts, (QStringList{"OK", "Undo"}));
    // Rows of the table and members of the staff run in the same order: row 2, column 2 of the
    // table is the design value of member 2.
    const std::vector<quillmarch::StaffMember> staff =
        quillmarch::ReadSlotStaff({*path, std::nullopt}, quillmarch::Slot::k1);
    QCOMPARE(*staff.at(2).points[quillmarch::kDesign], 750LL);
  }

  void allValuesDialogWritesTypedValuesAndUnlocksAsOneChange() {
    const std::string path = (dir_->path() / "store.localstorage").string();
    quillmarch::CreateStore(path, {{"slot_1", Utf16(quillmarch::test::kLoadableSave)}});
    UseStore(path);
    int dialogs = 0;
    QString ticked;
    quillmarch::qt::SetAllValuesDialogHook([&](quillmarch::qt::AllValuesDialog& dialog) {
      ++dialogs;
      QCOMPARE(dialog.windowTitle(), QStringLiteral("All values / Все значения"));
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("allValuesTree"));
      auto* search = dialog.findChild<QLineEdit*>(QStringLiteral("allValuesSearch"));
      QVERIFY(tree != nullptr && search != nullptr);
      // OK and Cancel lie below the tree, never over its corner.
      const auto* buttons = dialog.findChild<QDialogButtonBox*>();
      // Both rectangles are in the dialog's coordinates, so a top edge greater than the tree's
      // bottom edge means that the two do not overlap.
      QVERIFY2(buttons->geometry().top() > tree->geometry().bottom(),
               qPrintable(QStringLiteral("buttons at %1, tree to %2, dialog %3 high")
                              .arg(buttons->geometry().top())
                              .arg(tree->geometry().bottom())
                              .arg(dialog.height())));
      // A game in development: its hype may be set.
      QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("hypeEdit"))->isEnabled());
      // A screen reader names every box and list.
      for (const char* name : {"hypeEdit", "nextGameHypeEdit", "researchList", "licenceList",
                               "topicList", "allValuesSearch", "allValuesTree"}) {
        auto* box = dialog.findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(box != nullptr && !box->accessibleName().isEmpty(), name);
      }
      // The search keeps the row and the rows above it.
      QTest::keyClicks(search, QStringLiteral("researchPoints"));
      // Looks for the row by its exact name at any depth, stopping at the first. The value stands
      // in the row's third column, index 2.
      const QModelIndexList found = tree->model()->match(
          tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("researchPoints"), 1,
          Qt::MatchExactly | Qt::MatchRecursive);
      QCOMPARE(found.size(), 1);
      QModelIndex value = found.front().siblingAtColumn(2);
      // Types into the value cell as a player does. It uses the index held in value at the time of
      // the call, so after the rows are rebuilt that variable must be set again before the next
      // call.
      const auto type = [&](const QString& keys) {
        tree->setCurrentIndex(value);
        tree->edit(value);
        auto* editor = tree->findChild<QLineEdit*>(QStringLiteral("allValuesEditor"));
        QVERIFY(editor != nullptr);
        editor->clear();
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
      };
      // Research points are a count: the editor takes digits alone, as the main window's box
      // does; an emptied value is no number, refused in place.
      type(QStringLiteral("-x."));
      // The value reaches the model through the event loop, a moment after Return, so the check is
      // repeated until it holds or time runs out. The three keys typed are all dropped, which
      // leaves the value empty.
      QTRY_COMPARE(value.data().toString(), QString());
      // The search emptied: the save shows its top rows, the company closed; the refused
      // value is shown all the same, the rows above it opened.
      search->clear();
      // The company is closed now, and the model does not hold the rows below it. The refused
      // Submit must therefore bring the row back before it can mark it.
      QVERIFY(tree->model()
                  ->match(tree->model()->index(0, 0), Qt::DisplayRole,
                          QStringLiteral("researchPoints"), 1,
                          Qt::MatchExactly | Qt::MatchRecursive)
                  .isEmpty());
      dialog.Submit();
      QVERIFY(!dialog.Written());
      QCOMPARE(reports_.back().icon, QMessageBox::Critical);
      // The row is looked up again, since the index from before belongs to rows that have since
      // gone from the model.
      const QModelIndexList marked = tree->model()->match(
          tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("researchPoints"), 1,
          Qt::MatchExactly | Qt::MatchRecursive);
      QCOMPARE(marked.size(), 1);
      value = marked.front().siblingAtColumn(2);
      QVERIFY(value.data(Qt::BackgroundRole).isValid());
      QCOMPARE(tree->currentIndex(), value);
      QVERIFY(tree->isExpanded(value.parent()));
      type(QStringLiteral("43a21"));
      QTRY_COMPARE(value.data().toString(), QStringLiteral("4321"));
      // A research item the company lacks, ticked; what it holds stays ticked and fixed.
      auto* research = dialog.findChild<QListWidget*>(QStringLiteral("researchList"));
      QVERIFY(research->count() > 0);
      // Ticks the first item not yet held and stops there. Items already held are passed over,
      // after a check that the player cannot untick them.
      for (int i = 0; i < research->count() && ticked.isEmpty(); ++i) {
        QListWidgetItem* item = research->item(i);
        if (item->checkState() == Qt::Checked) {
          QVERIFY(!(item->flags() & Qt::ItemIsUserCheckable));
          continue;
        }
        item->setCheckState(Qt::Checked);
        ticked = item->text();
      }
      QVERIFY(!ticked.isEmpty());
      // The count is taken before the Submit that works, to show that the dialog itself reports
      // nothing.
      const std::size_t reportsBefore = reports_.size();
      dialog.Submit();
      QVERIFY(dialog.Written());
      QCOMPARE(reports_.size(), reportsBefore);  // DONE is shown by the window, once closed
    });
    // No Read, no dialog: the window asks for one.
    QTest::keyClick(form_.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(dialogs, 0);
    QCOMPARE(reports_.back().icon, QMessageBox::Critical);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    // From a box too, which would take Ctrl+E for the end of its line.
    Edit("cashEdit")->setFocus();
    QTest::keyClick(Edit("cashEdit"), Qt::Key_E, Qt::ControlModifier);
    quillmarch::qt::SetAllValuesDialogHook({});
    QCOMPARE(dialogs, 1);
    QCOMPARE(reports_.back().text, QStringLiteral("DONE"));
    QVERIFY(reports_.back().informativeText.contains(QStringLiteral("company.researchPoints: ")));
    // The typed value and the ticked item stand in the same report, with one Undo for both: they
    // went into the store as one Write.
    QVERIFY(reports_.back().informativeText.contains(ticked));
    QCOMPARE(reports_.back().buttonTexts, (QStringList{"OK", "Undo"}));
    const std::string save =
        quillmarch::ReadSlotText({path, std::nullopt}, quillmarch::Slot::k1).save;
    QVERIFY(save.find("\"researchPoints\":4321") != std::string::npos);
    // The button opens the same dialog; Cancel changes nothing.
    quillmarch::qt::SetAllValuesDialogHook([&](quillmarch::qt::AllValuesDialog& dialog) {
      ++dialogs;
      dialog.reject();
    });
    QTest::mouseClick(Control<QPushButton>("allValuesButton"), Qt::LeftButton);
    quillmarch::qt::SetAllValuesDialogHook({});
    QCOMPARE(dialogs, 2);
    // The text of the save is compared with that from before the dialog was opened the second
    // time.
    QCOMPARE(quillmarch::ReadSlotText({path, std::nullopt}, quillmarch::Slot::k1).save, save);
  }

  // Without a game in development the hype box is disabled with its reason, wrapped: the dialog
  // is as tall as that makes it, OK and Cancel below the tree.
  void allValuesButtonsStayBelowTheTreeBesideAWrappedReason() {
    const std::string path = (dir_->path() / "idle.localstorage").string();
    quillmarch::CreateStore(
        path, {{"slot_1", Utf16(quillmarch::test::Loadable(quillmarch::test::kStudioSave))}});
    UseStore(path);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    bool shown = false;
    quillmarch::qt::SetAllValuesDialogHook([&](quillmarch::qt::AllValuesDialog& dialog) {
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QVERIFY(!dialog.findChild<QLineEdit*>(QStringLiteral("hypeEdit"))->isEnabled());
      const auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("allValuesTree"));
      const auto* buttons = dialog.findChild<QDialogButtonBox*>();
      QVERIFY2(buttons->geometry().top() > tree->geometry().bottom(),
               qPrintable(QStringLiteral("buttons at %1, tree to %2")
                              .arg(buttons->geometry().top())
                              .arg(tree->geometry().bottom())));
      // Set at the end of the hook, so it stays false if the dialog did not open or a check inside
      // the hook failed, and the test then fails below.
      shown = true;
      dialog.reject();
    });
    QTest::mouseClick(Control<QPushButton>("allValuesButton"), Qt::LeftButton);
    quillmarch::qt::SetAllValuesDialogHook({});
    QVERIFY(shown);
  }

  void readsTheGamesOwnStore() {
    const std::optional<std::string> path = quillmarch::test::CopyOfSharedStore(*dir_);
    if (!path)
      QSKIP("shared fixtures absent (../shared/fixtures): the game's own store is not read");
    UseStore(*path);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    // The cash keeps all of its decimals: the box shows the number as the save holds it, not
    // rounded to a sum of money.
    QCOMPARE(Edit("cashEdit")->text(), QStringLiteral("110267383.736875"));
    QCOMPARE(Edit("nameEdit")->text(), QStringLiteral("Farto Games"));
    QCOMPARE(Edit("fansEdit")->text(), QStringLiteral("368794"));
  }

  void reportsLook() {
    const std::string path = dir_->File("store.localstorage");
    // A save the game loads: a Read of one it refuses offers Rescue besides OK.
    quillmarch::CreateStore(path, {{"slot_1", Utf16(quillmarch::test::Loadable(kSave))}});
    UseStore(path);
    // Return works the focused button as Space does in the other tests. The box that follows has
    // OK alone, which answers both Return and Escape.
    QTest::keyClick(Control<QPushButton>("readButton"), Qt::Key_Return);
    QCOMPARE(reports_.size(), 1U);
    QCOMPARE(reports_[0].caption, QStringLiteral("Quillmarch - Varnbrook"));
    QCOMPARE(reports_[0].icon, QMessageBox::NoIcon);
    QCOMPARE(reports_[0].buttons, 1);
    QVERIFY(reports_[0].okIsDefaultAndEscape);
  }

  void failureBoxShowsTheMessageAndTheProgramGoesOn() {
    const std::string missing = dir_->File("missing.localstorage");
    UseStore(missing);
    Edit("cashEdit")->setText(QStringLiteral("5"));
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 1U);
    QCOMPARE(reports_[0].caption, QStringLiteral("Quillmarch - Varnbrook"));
    QCOMPARE(reports_[0].icon, QMessageBox::Critical);
    QCOMPARE(reports_[0].text,
             QString::fromStdString("The store file \"" + missing + "\" does not exist."));
    // The box says what the boxes show now: nothing read.
    QCOMPARE(reports_[0].informativeText,
             QString::fromUtf8(quillmarch::window::kNothingRead.data()));
    QCOMPARE(Edit("cashEdit")->text(), QStringLiteral("5"));

    // The store is made at the same path after the failure. The next Read finds it without the
    // path being given again, so the window has kept working.
    quillmarch::CreateStore(missing, {{"slot_1", Utf16(kSave)}});
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    // Set as text, which goes past the key filter; a lone minus could not be typed here. It is the
    // check made on Write that refuses it.
    Edit("fansEdit")->setText(QStringLiteral("-"));
    QTest::mouseClick(Control<QPushButton>("writeButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 3U);
    QCOMPARE(reports_[2].text,
             QStringLiteral("Not a number for fans: \"-\". Nothing was changed."));
  }

  void slotWithoutASaveShowsTheFailureBoxAndKeepsTheBoxes() {
    const std::string path = dir_->File("store.localstorage");
    // Three kinds of slot: a whole save, a row whose value is empty, and a save that has cash and
    // nothing else.
    quillmarch::CreateStore(path, {{"slot_1", Utf16(kSave)},
                                   {"slot_auto", std::string()},
                                   {"slot_3", Utf16(R"({"company":{"cash":9}})")}});
    const std::string before = quillmarch::test::ReadFileBytes(path);
    UseStore(path);
    Edit("cashEdit")->setText(QStringLiteral("5"));
    Edit("nameEdit")->setText(QStringLiteral("Mine"));
    QTest::mouseClick(Check("slotAutoCheck"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("writeButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 2U);
    for (const ShownReport& report : reports_) QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(reports_[0].text, QStringLiteral("Slot auto holds no save."));
    // The failed Read leaves no values that count as read, so the Write is refused for that
    // reason, although the boxes do hold typed text.
    QCOMPARE(reports_[1].text,
             QStringLiteral("Press Read first: the boxes hold no values read from slot auto."));
    QCOMPARE(Edit("cashEdit")->text(), QStringLiteral("5"));
    QCOMPARE(quillmarch::test::ReadFileBytes(path), before);

    // A save without some fields leaves their boxes as they are.
    QTest::mouseClick(Check("slot3Check"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    QCOMPARE(reports_.back().text, QStringLiteral("DONE"));
    QCOMPARE(Edit("cashEdit")->text(), QStringLiteral("9"));
    // The save in slot 3 has no name, so the box keeps what was typed while the cash box takes the
    // 9.
    QCOMPARE(Edit("nameEdit")->text(), QStringLiteral("Mine"));
  }

  void withoutASlotTheSourcesStoreIsStillLookedFor() {
    QTest::mouseClick(Check("slot1Check"), Qt::LeftButton);
    QCOMPARE(CheckedSlots(), QStringList{});
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 1U);
    // Without a path of the player's own, the search for the store comes first, and its failure is
    // reported in place of the missing tick. The home folder is the test's, so no store is found
    // there.
    QVERIFY(reports_[0].text.startsWith(
        QStringLiteral("No Game Dev Tycoon save store found. Looked in:\n")));
  }

  void offlineFindsTheGamesStoreAndNamesIt() {
    QCOMPARE(Control<QRadioButton>("offlineRadio")->toolTip(),
             QStringLiteral("No Game Dev Tycoon save store found on this computer"));
    const std::filesystem::path store = dir_->path() / "home/.config/Game Dev Tycoon - Steam" /
                                        "Local Storage/file__0.localstorage";
    // Planted after the window was built, and after it had found no store. The Read must search
    // again and not rely on that first result.
    quillmarch::test::PlantStore(store);
    QTest::mouseClick(Control<QPushButton>("readButton"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 1U);
    QCOMPARE(reports_[0].text, QStringLiteral("DONE"));
    QCOMPARE(reports_[0].informativeText, QString::fromStdString("Read from " + store.string()));
    QCOMPARE(Edit("cashEdit")->text(), QStringLiteral("110267383.736875"));
    // The Read also brings the source's tooltip up to date: it named no store before and gives the
    // path of the one found now.
    QCOMPARE(Control<QRadioButton>("offlineRadio")->toolTip(),
             QString::fromStdString("The game's store: " + store.string()));
  }

  void bannerOpensTheHomePage() {
    QLabel* banner = Control<QLabel>("bannerLabel");
    QVERIFY(banner->cursor().shape() == Qt::PointingHandCursor);
    // The picture is 369 pixels wide and ends at column 368. Column 370 is the last of a window
    // 371 wide, so the click lands on the label beside the picture and must still count.
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(370, 45));  // the 2-pixel column
    QCOMPARE(opened_.size(), 1U);
    QCOMPARE(opened_[0], QUrl(QString::fromUtf8(quillmarch::build::kHomePageUrl)));
    QCOMPARE(reports_.size(), 0U);
    // The keyboard reaches it too: Return and Space open it.
    banner->setFocus(Qt::TabFocusReason);
    QTest::keyClick(banner, Qt::Key_Return);
    QTest::keyClick(banner, Qt::Key_Space);
    // One click and two keys, three openings.
    QCOMPARE(opened_.size(), 3U);
    // Where no browser takes it, the window says so, with the address to copy.
    opens_ = false;
    QTest::keyClick(banner, Qt::Key_Return);
    // Set back by hand, since the later tests use the same object.
    opens_ = true;
    QCOMPARE(reports_.size(), 1U);
    QCOMPARE(reports_[0].icon, QMessageBox::Critical);
    QVERIFY(reports_[0].text.contains(QString::fromUtf8(quillmarch::build::kHomePageUrl)));
    QVERIFY(reports_[0].text.startsWith(QStringLiteral("No web browser opened the page")));
  }
};

// Makes the program's main with an application object and runs the slots of the class. The
// generated code included after it must follow the class, because a class with Q_OBJECT declared
// in a source file gets its meta-object code there.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
