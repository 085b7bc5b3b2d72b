/*
 * Drives the window with simulated clicks and keys, then checks its boxes, its focus and its
 * reports. Qt Test calls init before each test and cleanup after it, so each test starts from a
 * new window and a new folder. Reports and opened addresses do not come back from calls: a hook
 * and an opener set in init record them in reports_ and opened_, and the tests read those lists.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "Main.h"
#include "Platform.h"
#include "Reports.h"
#include "TestSupport.h"

using quillmarch::test::TempDir;
using quillmarch::test::Utf16;

namespace {

// The parts of a report's box that the tests compare, copied out while the hook holds the box.
struct ShownReport {
  QString caption;
  QString text;
  QMessageBox::Icon icon;
  int buttons;
  bool okIsDefaultAndEscape;
};

// The project's name stands before the company's and differs from it: a reading that took the
// first "name" would show Project, not the Studio that readThenWrite expects.
const std::string kSave =
    R"({"currentRnDProject":{"name":"Project"},"company":{"name":"Studio","cash":70000,)"
    R"("fans":1250,"staff":[{"speedF":0.55,"researchF":0.5}],"researchPoints":42}})";

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // A name or type that matches no child ends the whole run through qFatal, so callers use the
  // result without a null check.
  template <typename T>
  T* Control(const char* name) {
    T* control = form_->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  QLineEdit* Edit(const char* name) { return Control<QLineEdit>(name); }
  QCheckBox* Check(const char* name) { return Control<QCheckBox>(name); }
  // Gives an empty name when nothing has the focus, so a comparison fails with a readable text.
  QString Focused() const {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
  }
  void PressTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
  // The click toggles CheckBox6, so call this once per window: a second call would hide the path
  // box again.
  void UseStore(const std::string& path) {
    QTest::mouseClick(Check("CheckBox6"), Qt::LeftButton);
    Edit("Edit7")->setText(QString::fromStdString(path));
  }
  QStringList CheckedSlots() {
    QStringList checked;
    for (const char* name : {"CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5"}) {
      if (Check(name)->isChecked()) checked << QString::fromLatin1(name);
    }
    return checked;
  }

  // Declared first, so member destruction would take it last, after the lists its reports go to;
  // cleanup destroys it earlier, while they still exist.
  std::unique_ptr<TForm1> form_;
  std::vector<ShownReport> reports_;
  std::vector<QUrl> opened_;
  std::unique_ptr<TempDir> dir_;

 private slots:
  void initTestCase() { quillmarch::app::EnsureWindowFont(); }

  void init() {
    reports_.clear();
    opened_.clear();
    dir_ = std::make_unique<TempDir>();
    quillmarch::app::SetReportHook([this](QMessageBox& box) {
      const auto buttons = box.buttons();
      // The size is tested first, so front() is not reached on a box without buttons. The last
      // field is true only when a single button is both the default and the escape button.
      reports_.push_back({box.windowTitle(), box.text(), box.icon(),
                          static_cast<int>(buttons.size()),
                          buttons.size() == 1 && box.defaultButton() == buttons.front() &&
                              box.escapeButton() == buttons.front()});
    });
    // Built after the hook is set, so a report raised by the constructor would be recorded too.
    form_ = std::make_unique<TForm1>();
    form_->SetAddressOpener([this](const QUrl& url) { opened_.push_back(url); });
    form_->show();
    form_->activateWindow();
    // The tests read QApplication::focusWidget(), which gives nothing until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  // The window goes before the hook, so a report raised while it is destroyed still has the
  // recorder; then the hook, which holds this, is dropped.
  void cleanup() {
    form_.reset();
    quillmarch::app::SetReportHook({});
  }

  void startState() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Quillmarch - Varnbrook"));
    QCOMPARE(form_->size(), QSize(371, 405));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QVERIFY(!form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(form_->palette().color(QPalette::Window), QColor(166, 202, 240));
    QCOMPARE(Focused(), QStringLiteral("Edit1"));
    // The text is selected from the start, so the first digit typed replaces the 0.
    QCOMPARE(Edit("Edit1")->selectedText(), QStringLiteral("0"));
    QVERIFY(Control<QRadioButton>("RB2")->isChecked());
    QCOMPARE(CheckedSlots(), QStringList{"CheckBox2"});
    QVERIFY(!Check("CheckBox6")->isChecked());
    QVERIFY(Edit("Edit7")->isHidden());
    // Index i belongs to the box numbered i + 1: texts[0] is Edit1's and texts[5] is Edit6's.
    const QStringList texts{"0", "", "0", "0", "0.0", "0.0"};
    for (int i = 0; i < texts.size(); ++i)
      QCOMPARE(Edit(QStringLiteral("Edit%1").arg(i + 1).toLatin1().constData())->text(), texts[i]);
    QCOMPARE(Control<QPushButton>("Button3")->geometry(), QRect(8, 256, 121, 25));
    // The label is 371 pixels wide and its picture 369; bannerOpensTheHomePage clicks in the two
    // columns left over.
    QCOMPARE(Control<QLabel>("Image1")->geometry(), QRect(0, 314, 371, 91));
    QCOMPARE(Control<QLabel>("Image1")->pixmap().size(), QSize(369, 91));
  }

  // Fourteen presses from Edit1 lead back to Edit1. RB3 is missing because the two radio buttons
  // share one stop, and Edit7 because it is hidden.
  void tabCycle() {
    QStringList visited;
    for (int i = 0; i < 14; ++i) {
      PressTab();
      visited << Focused();
    }
    QCOMPARE(visited, (QStringList{"Button3", "Button4", "RB2", "Edit2", "CheckBox2", "CheckBox3",
                                   "CheckBox4", "CheckBox5", "Edit3", "Edit4", "Edit5", "Edit6",
                                   "CheckBox6", "Edit1"}));
    QCOMPARE(Edit("Edit1")->selectedText(), QStringLiteral("0"));
  }

  // The shared stop is the checked button: Tab from Button4 reaches RB3 here, where tabCycle
  // reaches RB2.
  void sourceTabStopFollowsTheCheckedButton() {
    QTest::mouseClick(Control<QRadioButton>("RB3"), Qt::LeftButton);
    QVERIFY(!Control<QRadioButton>("RB2")->isChecked());
    Control<QPushButton>("Button4")->setFocus(Qt::TabFocusReason);
    PressTab();
    QCOMPARE(Focused(), QStringLiteral("RB3"));
  }

  // Once shown, Edit7 takes the place after Edit6 that CheckBox6 has in tabCycle.
  void pathBoxJoinsTheTabCycleWhileShown() {
    QTest::mouseClick(Check("CheckBox6"), Qt::LeftButton);
    Edit("Edit6")->setFocus(Qt::TabFocusReason);
    PressTab();
    QCOMPARE(Focused(), QStringLiteral("Edit7"));
  }

  // Unlike Tab, the arrows stop at both radio buttons, and moving from RB2 to RB3 also checks RB3.
  // They wrap at both ends: Right from CheckBox6 and Left from Button3 both reach Edit1.
  void arrowKeysMoveThroughButtonsAndCheckRadios() {
    Control<QPushButton>("Button4")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(Focused(), QStringLiteral("RB2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(Focused(), QStringLiteral("RB3"));
    QVERIFY(Control<QRadioButton>("RB3")->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(Focused(), QStringLiteral("Edit2"));
    Check("CheckBox6")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // wraps around
    QCOMPARE(Focused(), QStringLiteral("Edit1"));
    Control<QPushButton>("Button3")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(Focused(), QStringLiteral("Edit1"));
  }

  // Checking one slot box clears the others, yet a second click on the same box leaves no slot
  // chosen.
  void slotBoxesByClick() {
    QTest::mouseClick(Check("CheckBox4"), Qt::LeftButton);
    QCOMPARE(CheckedSlots(), QStringList{"CheckBox4"});
    QTest::mouseClick(Check("CheckBox4"), Qt::LeftButton);
    QCOMPARE(CheckedSlots(), QStringList{});
    // No file has this name, so a button that tried to open it would raise a failure report; the
    // empty list shows that neither did anything without a slot.
    UseStore(dir_->File("never-opened"));
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("Button4"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 0U);
  }

  // Leaving CheckBox2 by Tab clears it, and arriving on CheckBox3 does not check it: between the
  // two no slot is chosen until Space is pressed.
  void slotBoxesByKeyboard() {
    Edit("Edit2")->setFocus(Qt::TabFocusReason);
    PressTab();
    QCOMPARE(CheckedSlots(), QStringList{"CheckBox2"});
    PressTab();
    QCOMPARE(CheckedSlots(), QStringList{});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(CheckedSlots(), QStringList{"CheckBox3"});
  }

  void digitAndDecimalFilters() {
    struct Case {
      const char* box;
      const char* typed;
      const char* expected;
    };
    // Unwanted characters are dropped one at a time while the rest stay. Edit4 loses its point and
    // Edit5 keeps it, even twice, since the filter looks at characters and not at whether the text
    // is a number. Edit2 takes everything.
    for (const Case& c :
         {Case{"Edit1", "12a-3", "123"}, Case{"Edit3", "4 5", "45"}, Case{"Edit4", "7.8", "78"},
          Case{"Edit5", "1,5", "15"}, Case{"Edit6", "1.5", "1.5"}, Case{"Edit5", "1..", "1.."},
          Case{"Edit2", "Ab-1,", "Ab-1,"}}) {
      QLineEdit* box = Edit(c.box);
      box->clear();
      box->setFocus(Qt::MouseFocusReason);
      QTest::keyClicks(box, QString::fromLatin1(c.typed));
      QCOMPARE(box->text(), QString::fromLatin1(c.expected));
    }
    // The loop left 123 here with the cursor at the end: Backspace gives 12, then Home and Delete
    // give 2, so editing keys pass the filter.
    QLineEdit* cash = Edit("Edit1");
    QTest::keyClick(cash, Qt::Key_Backspace);
    QCOMPARE(cash->text(), QStringLiteral("12"));
    QTest::keyClick(cash, Qt::Key_Home);
    QTest::keyClick(cash, Qt::Key_Delete);
    QCOMPARE(cash->text(), QStringLiteral("2"));
  }

  void shortcutsDoNothingInFilteredBoxes() {
    QLineEdit* cash = Edit("Edit1");
    cash->setText(QStringLiteral("42"));
    // With everything selected, a paste would give 999 and a cut would empty the box, so either
    // would show.
    cash->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("999"));
    for (const Qt::Key key : {Qt::Key_V, Qt::Key_X, Qt::Key_Z}) {
      QTest::keyClick(cash, key, Qt::ControlModifier);
      QCOMPARE(cash->text(), QStringLiteral("42"));
    }
    // The same paste works in Edit2, which shows that the clipboard did hold the text.
    QTest::keyClick(Edit("Edit2"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Edit("Edit2")->text(), QStringLiteral("999"));
  }

  // Unchecking CheckBox6 hides the path box without clearing it: the third click brings back the
  // path set before the second.
  void pathBoxToggleKeepsItsText() {
    QLineEdit* path = Edit("Edit7");
    QCOMPARE(path->text(), QStringLiteral("Укажите тут путь к своему файлу сохранений!"));
    QTest::mouseClick(Check("CheckBox6"), Qt::LeftButton);
    QVERIFY(path->isVisible());
    path->setText(QStringLiteral("/saves/mine"));
    QTest::mouseClick(Check("CheckBox6"), Qt::LeftButton);
    QVERIFY(path->isHidden());
    QTest::mouseClick(Check("CheckBox6"), Qt::LeftButton);
    QCOMPARE(path->text(), QStringLiteral("/saves/mine"));
  }

  void readThenWrite() {
    const std::string path = dir_->File("store.localstorage");
    quillmarch::CreateStore(path, {{"slot_1", Utf16(kSave)}});
    UseStore(path);
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 1U);
    QCOMPARE(reports_[0].text, QStringLiteral("DONE"));
    QCOMPARE(Edit("Edit1")->text(), QStringLiteral("70000"));
    QCOMPARE(Edit("Edit2")->text(), QStringLiteral("Studio"));
    QCOMPARE(Edit("Edit6")->text(), QStringLiteral("0.5"));

    Edit("Edit1")->setText(QStringLiteral("123456"));
    Edit("Edit2")->setText(QStringLiteral("Студия ☃"));
    QTest::mouseClick(Control<QPushButton>("Button4"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 2U);
    QCOMPARE(reports_[1].text, QStringLiteral("DONE"));
    // Both boxes are emptied so that the values checked below can come only from the store.
    Edit("Edit1")->setText(QStringLiteral("0"));
    Edit("Edit2")->clear();
    QTest::keyClick(Control<QPushButton>("Button3"), Qt::Key_Space);
    QCOMPARE(Edit("Edit1")->text(), QStringLiteral("123456"));
    QCOMPARE(Edit("Edit2")->text(), QStringLiteral("Студия ☃"));
  }

  void readsTheGamesOwnStore() {
    const std::optional<std::string> path = quillmarch::test::CopyOfSharedStore(*dir_);
    if (!path)
      QSKIP("shared fixtures absent (../shared/fixtures): the game's own store is not read");
    UseStore(*path);
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QCOMPARE(Edit("Edit1")->text(), QStringLiteral("110267383.736875"));
    QCOMPARE(Edit("Edit2")->text(), QStringLiteral("Farto Games"));
    QCOMPARE(Edit("Edit3")->text(), QStringLiteral("368794"));
  }

  // Return on the button raises the same single report as a click. A success box carries the
  // window's title and no icon, unlike the failure box below.
  void reportsLook() {
    const std::string path = dir_->File("store.localstorage");
    quillmarch::CreateStore(path, {{"slot_1", Utf16(kSave)}});
    UseStore(path);
    QTest::keyClick(Control<QPushButton>("Button3"), Qt::Key_Return);
    QCOMPARE(reports_.size(), 1U);
    QCOMPARE(reports_[0].caption, QStringLiteral("Quillmarch - Varnbrook"));
    QCOMPARE(reports_[0].icon, QMessageBox::NoIcon);
    QCOMPARE(reports_[0].buttons, 1);
    QVERIFY(reports_[0].okIsDefaultAndEscape);
  }

  void failureBoxShowsTheMessageAndTheProgramGoesOn() {
    const std::string missing = dir_->File("missing.localstorage");
    UseStore(missing);
    Edit("Edit1")->setText(QStringLiteral("5"));
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 1U);
    QCOMPARE(reports_[0].caption, QStringLiteral("Quillmarch - Varnbrook"));
    QCOMPARE(reports_[0].icon, QMessageBox::Critical);
    QCOMPARE(reports_[0].text, QString::fromStdString("Failed to open database \"" + missing +
                                                      "\" : unable to open database file."));
    // A failed read leaves the boxes as they were.
    QCOMPARE(Edit("Edit1")->text(), QStringLiteral("5"));

    // The store exists from here on, so the second failure is about the number and not the file.
    quillmarch::CreateStore(missing, {{"slot_1", Utf16(kSave)}});
    Edit("Edit3")->setText(QStringLiteral("-"));
    QTest::mouseClick(Control<QPushButton>("Button4"), Qt::LeftButton);
    QCOMPARE(reports_.size(), 2U);
    QCOMPARE(reports_[1].text, QStringLiteral("Not a number for fans: \"-\""));
  }

  void bannerOpensTheHomePage() {
    QLabel* banner = Control<QLabel>("Image1");
    QVERIFY(banner->cursor().shape() == Qt::PointingHandCursor);
    // The column at x = 370 lies right of the 369-pixel picture, so this checks that the whole
    // label takes the click.
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(370, 45));  // the 2-pixel column
    QCOMPARE(opened_.size(), 1U);
    QCOMPARE(opened_[0], QUrl(QStringLiteral(QUILLMARCH_TEST_HOME_PAGE_URL)));
    QCOMPARE(reports_.size(), 0U);
  }
};

// Defines main with the QApplication that widgets need. The moc file is included after it because
// the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
