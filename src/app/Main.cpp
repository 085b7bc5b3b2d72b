/*
 * Runs the editor's form: it fills an EditorState from the controls, hands it to Read or Write,
 * and puts the values that Read returns back in the boxes. The constructor installs the form as
 * event filter on its controls, so focus, key and mouse events reach eventFilter before the
 * control itself. From there they go to the slot box, key filter, arrow focus or banner handlers.
 * tabOrder_ is both the list of filtered controls and the ring that the arrow keys walk.
 */
#include "Main.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "Platform.h"
#include "Reports.h"
#include "ui_Main.h"

namespace {

// Windows delivers Ctrl+letter to an edit box as a control character; so do we.
std::optional<char16_t> TypedCharacter(const QKeyEvent& key) {
  // Ctrl together with Alt is left out because AltGr arrives that way on Windows and types
  // ordinary characters.
  const bool control =
      key.modifiers().testFlag(Qt::ControlModifier) && !key.modifiers().testFlag(Qt::AltModifier);
  // Ctrl+A gives 1 and Ctrl+V gives 22, which PassesFilter refuses; Ctrl+H gives 8, the same code
  // as '\b', so it passes as a backspace.
  if (control && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
    return static_cast<char16_t>(key.key() - Qt::Key_A + 1);
  if (key.key() == Qt::Key_Backspace) return u'\b';
  switch (key.key()) {
    // Editing keys, not characters.
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return std::nullopt;
    default:
      break;
  }
  // A key without text, such as Shift alone, types nothing, so the filter lets it through.
  if (key.text().isEmpty()) return std::nullopt;
  return key.text().at(0).unicode();
}

// Keys that type no character pass, or the cursor could not be moved or text deleted in a filtered
// box. Return and Escape do carry a control character as text, so they are refused here.
bool PassesFilter(const QKeyEvent& key, bool allowPoint) {
  const std::optional<char16_t> typed = TypedCharacter(key);
  if (!typed) return true;
  return *typed == u'\b' || (*typed >= u'0' && *typed <= u'9') || (allowPoint && *typed == u'.');
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
  // Registers the built-in resources before setupUi, which may need pictures from them.
  Q_INIT_RESOURCE(assets);
  ui_->setupUi(this);
  setObjectName(QStringLiteral("Form1"));
  // CustomizeWindowHint drops the default title bar buttons, so only those named here appear and
  // there is no maximize button to go with the fixed size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(371, 405);
  QPalette skyBlue = palette();
  skyBlue.setColor(QPalette::Window, QColor(166, 202, 240));
  setPalette(skyBlue);
  setAutoFillBackground(true);
  ui_->Image1->setAutoFillBackground(false);
  for (QLabel* label :
       {ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label4, ui_->Label5, ui_->Label6})
    label->adjustSize();
  // The default opener; SetAddressOpener can replace it once the form is built.
  openAddress_ = quillmarch::app::OpenAddress;

  tabOrder_ = {ui_->Edit1,     ui_->Button3,   ui_->Button4,   ui_->RB2,
               ui_->RB3,       ui_->Edit2,     ui_->CheckBox2, ui_->CheckBox3,
               ui_->CheckBox4, ui_->CheckBox5, ui_->Edit3,     ui_->Edit4,
               ui_->Edit5,     ui_->Edit6,     ui_->Edit7,     ui_->CheckBox6};
  for (QWidget* control : tabOrder_) control->installEventFilter(this);
  ui_->Image1->installEventFilter(this);

  connect(ui_->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(ui_->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(ui_->CheckBox6, &QCheckBox::toggled, this, &TForm1::CheckBox6Click);
  connect(ui_->RB2, &QRadioButton::toggled, this, &TForm1::UpdateSourceTabStops);
  // The toggled signal comes only with a change, so the starting state needs this direct call.
  UpdateSourceTabStops();
}

// Defined here because unique_ptr needs the complete Ui::TForm1 to delete it, and the header only
// declares that class.
TForm1::~TForm1() = default;

std::array<QLineEdit*, 6> TForm1::ValueBoxes() const {
  return {ui_->Edit1, ui_->Edit2, ui_->Edit3, ui_->Edit4, ui_->Edit5, ui_->Edit6};
}

quillmarch::EditorState TForm1::ControlsState() const {
  quillmarch::EditorState state;
  state.offline = ui_->RB2->isChecked();
  state.online = ui_->RB3->isChecked();
  state.myPath = ui_->CheckBox6->isChecked();
  state.pathText = ui_->Edit7->text().toStdString();
  state.slotBoxes = {ui_->CheckBox2->isChecked(), ui_->CheckBox3->isChecked(),
                     ui_->CheckBox4->isChecked(), ui_->CheckBox5->isChecked()};
  const std::array<QLineEdit*, 6> boxes = ValueBoxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) state.boxes[i] = boxes[i]->text().toStdString();
  return state;
}

// An empty result from Read ends the command with the boxes untouched and no report. Within a
// result, a field that has no value leaves its box as it was, so old text can stand beside newly
// read values.
void TForm1::Button3Click() {
  quillmarch::app::Guarded(this, [this] {
    const std::optional<quillmarch::FieldValues> values = quillmarch::Read(ControlsState());
    if (!values) return;
    const std::array<QLineEdit*, 6> boxes = ValueBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if ((*values)[i]) boxes[i]->setText(QString::fromStdString(*(*values)[i]));
    }
    quillmarch::app::ShowReport(*quillmarch::app::MakeSuccessReport(this, QStringLiteral("DONE")));
  });
}

void TForm1::Button4Click() {
  quillmarch::app::Guarded(this, [this] {
    // Without a slot the command ends silently; every other result is reported as done.
    if (quillmarch::Write(ControlsState()) == quillmarch::WriteResult::kNoSlot) return;
    quillmarch::app::ShowReport(*quillmarch::app::MakeSuccessReport(this, QStringLiteral("DONE")));
  });
}

// Runs when a slot box gains focus, before a click or the space bar toggles it. With CheckBox2
// checked, tabbing to CheckBox3 clears CheckBox2 and leaves no slot chosen until CheckBox3 is
// checked. The entered box keeps its own state, so coming back to a checked box does not clear it.
void TForm1::UncheckSlotBoxesBut(const QCheckBox* entered) {
  for (QCheckBox* box : {ui_->CheckBox2, ui_->CheckBox3, ui_->CheckBox4, ui_->CheckBox5}) {
    if (box != entered) box->setChecked(false);
  }
}

void TForm1::CheckBox2Enter() { UncheckSlotBoxesBut(ui_->CheckBox2); }
void TForm1::CheckBox3Enter() { UncheckSlotBoxesBut(ui_->CheckBox3); }
void TForm1::CheckBox4Enter() { UncheckSlotBoxesBut(ui_->CheckBox4); }
void TForm1::CheckBox5Enter() { UncheckSlotBoxesBut(ui_->CheckBox5); }

bool TForm1::Edit1KeyPress(const QKeyEvent& key) { return PassesFilter(key, false); }
bool TForm1::Edit5KeyPress(const QKeyEvent& key) { return PassesFilter(key, true); }

// Flips the visibility at each toggle instead of reading the check state, so the form's starting
// state decides which of the two shows Edit7. isHidden reads the box's own flag, which also holds
// while the window is not yet shown.
void TForm1::CheckBox6Click() { ui_->Edit7->setVisible(ui_->Edit7->isHidden()); }

void TForm1::Image1Click() {
  quillmarch::app::Guarded(this, [this] {
    // Calling an empty std::function throws, so a form given no opener ignores the click.
    if (openAddress_) openAddress_(QUrl(QStringLiteral(QUILLMARCH_HOME_PAGE_URL)));
  });
}

// Only the checked source button is a tab stop; the other is reached by the arrow keys.
void TForm1::UpdateSourceTabStops() {
  for (QRadioButton* button : {ui_->RB2, ui_->RB3})
    button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

// Walks tabOrder_ as a ring from the given control to the next one that can take focus. The loop
// makes count - 1 steps, so it tries every other control once and leaves the focus alone when none
// fits.
void TForm1::MoveFocusByArrow(QWidget* from, bool forward) {
  const auto at = std::find(tabOrder_.begin(), tabOrder_.end(), from);
  if (at == tabOrder_.end()) return;
  const auto count = static_cast<std::ptrdiff_t>(tabOrder_.size());
  std::ptrdiff_t index = at - tabOrder_.begin();
  for (std::ptrdiff_t step = 1; step < count; ++step) {
    // Going back adds count - 1 instead of subtracting 1, which keeps the index from turning
    // negative. With 16 controls, index 0 goes back to (0 + 15) % 16 = 15, and index 15 goes
    // forward to 0.
    index = (index + (forward ? 1 : count - 1)) % count;
    QWidget* next = tabOrder_[static_cast<std::size_t>(index)];
    if (!next->isVisible() || !next->isEnabled() || next->focusPolicy() == Qt::NoFocus) continue;
    next->setFocus(Qt::TabFocusReason);
    // Arriving at a source button by arrow also selects it, and the toggle then moves the tab stop
    // along.
    if (auto* radio = qobject_cast<QRadioButton*>(next)) radio->setChecked(true);
    return;
  }
}

// Returning true swallows the event; anything not swallowed goes on to the base class and then to
// the control.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == ui_->CheckBox2) CheckBox2Enter();
    if (watched == ui_->CheckBox3) CheckBox3Enter();
    if (watched == ui_->CheckBox4) CheckBox4Enter();
    if (watched == ui_->CheckBox5) CheckBox5Enter();
  } else if (event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // The key filters answer whether the character may pass, the reverse of what this function
    // returns, hence the negation. Edit2 and Edit7 have no filter.
    if (watched == ui_->Edit1 || watched == ui_->Edit3 || watched == ui_->Edit4)
      return !Edit1KeyPress(key);
    if (watched == ui_->Edit5 || watched == ui_->Edit6) return !Edit5KeyPress(key);
    // Arrows move the focus only from buttons, check boxes and radio buttons; in a line edit they
    // must still move the cursor.
    if (qobject_cast<QAbstractButton*>(watched) != nullptr) {
      auto* control = static_cast<QWidget*>(watched);
      switch (key.key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
          MoveFocusByArrow(control, true);
          return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
          MoveFocusByArrow(control, false);
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          // Enter clicks push buttons only; a check box or radio button gets the key as usual.
          if (auto* button = qobject_cast<QPushButton*>(watched)) {
            button->click();
            return true;
          }
          break;
        default:
          break;
      }
    }
  } else if (watched == ui_->Image1 && event->type() == QEvent::MouseButtonRelease) {
    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so
    // dragging off the picture before letting go cancels the click.
    if (mouse.button() == Qt::LeftButton &&
        ui_->Image1->rect().contains(mouse.position().toPoint()))
      Image1Click();
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window can be shown again after being hidden, and only the first time may move the focus and
  // selection.
  if (shown_) return;
  shown_ = true;
  ui_->Edit1->setFocus(Qt::TabFocusReason);
  ui_->Edit1->selectAll();
}
