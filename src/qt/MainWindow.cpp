/*
 * Builds the main window from the table in window::Controls() and turns clicks, keys and menus
 * into calls on controller_ and presenter_. The widgets themselves hold the state: State() reads a
 * fresh WindowState from them, and Show() writes an Outcome back and reports which button ended
 * its report. The Ask and Run methods open the dialogs over this window. Keyboard behaviour sits
 * in eventFilter(), which sees the events of the controls in the tab order before they do and
 * passes them to the handlers. Construction order matters, as the controls are measured in the
 * window's font and the signals are connected only after the controls have their starting values.
 */
#include "MainWindow.h"

#include <QApplication>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

#include "AllValuesDialog.h"
#include "Desktop.h"
#include "HistoryDialog.h"
#include "Keys.h"
#include "Reports.h"
#include "RescueDialog.h"
#include "SlotMenu.h"
#include "StaffDialog.h"
#include "Text.h"

// Qt's resource initialiser must be called from the global namespace.
static void InitialiseAssets() { Q_INIT_RESOURCE(assets); }

namespace quillmarch::qt {
namespace {

using window::Control;
using window::ControlKind;

// The banner: a picture that links to the home page, and a stop of the tab order that shows
// when it has the focus.
class Banner : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // The picture is painted first so that the frame lies on top of it.
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    // A light dashed frame: the style's focus frame is dark, and the banner is too.
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle, hence 3
    // there against 2. On a banner 100 wide the lines fall at 2 and 97, which leaves two pixels
    // free on either side.
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
  }
  void focusInEvent(QFocusEvent* event) override {
    QLabel::focusInEvent(event);
    // The frame depends on hasFocus(), so each change of focus has to ask for a repaint.
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLabel::focusOutEvent(event);
    update();
  }
};

// The parent owns the widget made here. The caller sets its name, place and index.
QWidget* MakeControl(const window::ControlInfo& info, QWidget* parent) {
  const QString caption = Text(info.caption);
  switch (info.kind) {
    case ControlKind::kGroup: {
      auto* group = new QGroupBox(caption, parent);
      // A group box is only a frame around other controls and must not take the focus from them.
      group->setFocusPolicy(Qt::NoFocus);
      return group;
    }
    case ControlKind::kEdit:
      return new QLineEdit(caption, parent);
    case ControlKind::kButton:
      return new QPushButton(caption, parent);
    case ControlKind::kRadio:
      return new QRadioButton(caption, parent);
    case ControlKind::kCheck:
      return new QCheckBox(caption, parent);
    case ControlKind::kLabel:
      return new QLabel(caption, parent);
    case ControlKind::kPicture: {
      auto* picture = new Banner(parent);
      picture->setPixmap(QPixmap(QStringLiteral(":/quillmarch/banner.jpg")));
      picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      picture->setScaledContents(true);  // it spans the window, which a caption may widen
      picture->setCursor(Qt::PointingHandCursor);
      picture->setFocusPolicy(Qt::StrongFocus);
      return picture;
    }
  }
  // Reached only by a kind with no case above. MakeControls() uses the result without a check, so
  // a new ControlKind needs its own case.
  return nullptr;
}

}  // namespace

// Start() runs while the members are being initialised, so presenter_ has to be declared before
// started_. Its outcome is kept in a member because the report is shown later, after the
// constructor has returned.
MainWindow::MainWindow(Environment environment, QWidget* parent)
    : QWidget(parent), presenter_(std::move(environment)), started_(presenter_.Start()) {
  // Has to come before MakeControls(), which loads the banner's picture from these resources.
  InitialiseAssets();
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(Text(window::kWindowTitle));
  // Set before MakeControls(), which measures the captions with font() to size the window.
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  // CustomizeWindowHint turns off the default title bar buttons, so each one wanted is listed;
  // there is no maximise button, as the size is fixed.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  QPalette skyBlue = palette();
  const auto [red, green, blue] = window::kWindowColour;
  skyBlue.setColor(QPalette::Window, QColor(red, green, blue));
  setPalette(skyBlue);
  setAutoFillBackground(true);
  MakeControls();
  // Kept in a member rather than called directly, so the banner's action can be replaced.
  openAddress_ = OpenAddress;

  connect(As<QPushButton>(Control::kReadButton), &QPushButton::clicked, this,
          [this] { controller_.Read(); });
  connect(As<QPushButton>(Control::kWriteButton), &QPushButton::clicked, this,
          [this] { controller_.Write(); });
  connect(As<QPushButton>(Control::kStaffButton), &QPushButton::clicked, this,
          [this] { controller_.Staff(); });
  connect(As<QPushButton>(Control::kAllValuesButton), &QPushButton::clicked, this,
          [this] { controller_.AllValues(); });
  // The cast works for a capital letter because Qt's codes for Key_A to Key_Z equal the ASCII
  // ones.
  auto* allValuesKeys = new QShortcut(
      QKeySequence(Qt::CTRL | static_cast<Qt::Key>(window::kAllValuesShortcutLetter)), this);
  connect(allValuesKeys, &QShortcut::activated, this, [this] { controller_.AllValues(); });
  auto* historyKeys = new QShortcut(
      QKeySequence(Qt::CTRL | static_cast<Qt::Key>(window::kHistoryShortcutLetter)), this);
  connect(historyKeys, &QShortcut::activated, this, [this] { controller_.History(); });
  connect(As<QCheckBox>(Control::kMyPathCheck), &QCheckBox::toggled, this,
          &MainWindow::OnMyPathToggled);
  // The slot boxes' tooltips follow the chosen source.
  connect(As<QCheckBox>(Control::kMyPathCheck), &QCheckBox::toggled, this,
          &MainWindow::UpdateSlotTips);
  // Radio buttons with the same parent exclude each other, so a switch between Offline and Online
  // toggles Offline either way, and one connection covers both directions.
  connect(As<QRadioButton>(Control::kOfflineRadio), &QRadioButton::toggled, this,
          &MainWindow::UpdateSlotTips);
  connect(As<QRadioButton>(Control::kOfflineRadio), &QRadioButton::toggled, this,
          &MainWindow::UpdateTabStops);
  // The checked slot box is the slot boxes' stop.
  for (const auto& [box, slot] : window::kSlotChecks)
    connect(As<QCheckBox>(box), &QCheckBox::toggled, this, &MainWindow::UpdateTabStops);
  // The starting ticks were set before these connections existed, so the tab stops and tooltips
  // are brought up to date by hand once.
  UpdateTabStops();
  As<QRadioButton>(Control::kOfflineRadio)->setToolTip(Text(presenter_.OfflineTip()));
  UpdateSlotTips();
  // A zero timer fires from the event loop, so the report doesn't hold up the constructor or
  // appear before its caller can show the window.
  if (started_.report) QTimer::singleShot(0, this, [this] { Show(started_); });
}

void MainWindow::UpdateSlotTips() { Show(presenter_.SlotTips(State())); }

void MainWindow::OnSlotMenu(Slot slot, const QPoint& at) {
  QMenu menu(this);
  QMenu* copy = menu.addMenu(Text(window::kCopyToSlotItem));
  const std::vector<window::SlotMenuItem> items = window::SlotMenuOf(slot);
  // Runs parallel to items: actions[i] belongs to items[i], whether it sits in the menu itself or
  // in the copy submenu.
  std::vector<QAction*> actions;
  for (const window::SlotMenuItem& item : items) {
    QMenu* under = item.kind == window::SlotMenuItem::Kind::kCopy ? copy : &menu;
    actions.push_back(under->addAction(Text(item.caption)));
    actions.back()->setEnabled(item.enabled);
  }
  QAction* chosen = ChooseFromMenu(menu, at);
  // The chosen action is found by its address, which works while menu is still alive. A result
  // that matches no action runs nothing.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (actions[i] == chosen) controller_.SlotMenu(slot, items[i]);
  }
}

MainWindow::~MainWindow() = default;

// Lays out and creates the controls, gives them their starting values, then links the tab order
// and installs the event filter. Widget() and As() work only for controls this has already made,
// so the creating loop has to stay first.
void MainWindow::MakeControls() {
  // Captions measured in the window's font: the places and the window's size follow them.
  const QFontMetrics metrics(font());
  // The layout code knows nothing of Qt; it gets the size of a caption in pixels through this
  // function.
  const window::Layout layout = window::LayOut([&metrics](std::string_view caption) {
    const QSize size = metrics.size(Qt::TextSingleLine, Text(caption));
    return window::Size{size.width(), size.height()};
  });
  setFixedSize(layout.client.width, layout.client.height);
  for (std::size_t i = 0; i < window::Controls().size(); ++i) {
    const window::ControlInfo& info = window::Controls()[i];
    // Places come in the order of Controls(), while widgets_ is indexed by the Control value
    // itself, so the two indexes must not be swapped.
    const window::Rect& place = layout.places[i];
    QWidget* widget = MakeControl(info, this);
    widget->setObjectName(Text(info.name));
    widget->setAccessibleName(Text(window::AccessibleName(info.control)));
    widget->setGeometry(place.x, place.y, place.width, place.height);
    widgets_[static_cast<std::size_t>(info.control)] = widget;
  }
  // The slot boxes' menu, by a right click or the context-menu key.
  for (const auto& [control, slot] : window::kSlotChecks) {
    QWidget* box = Widget(control);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt gives the position relative to the box, and the menu needs it on the screen. The slot is
    // copied into the lambda, as it outlives the loop.
    connect(box, &QWidget::customContextMenuRequested, this,
            [this, box, slot = slot](const QPoint& at) { OnSlotMenu(slot, box->mapToGlobal(at)); });
  }
  const window::WindowState start = window::WindowState::Initial();
  As<QRadioButton>(Control::kOfflineRadio)->setChecked(!start.onlineChecked);
  for (std::size_t i = 0; i < window::kSlotChecks.size(); ++i)
    As<QCheckBox>(window::kSlotChecks[i].first)->setChecked(start.slotChecks[i]);
  Widget(Control::kPathEdit)->setVisible(start.myPathChecked);

  const auto& order = window::TabOrder();
  // Each call links one neighbouring pair, so n controls take n - 1 calls. Writing the test as i +
  // 1 keeps it from wrapping round for an empty order.
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    setTabOrder(Widget(order[i]), Widget(order[i + 1]));
  // Only controls in the tab order are watched; one left out of it gets none of the key and mouse
  // handling in eventFilter().
  for (const Control control : order) Widget(control)->installEventFilter(this);
}

QWidget* MainWindow::Widget(Control control) const {
  return widgets_[static_cast<std::size_t>(control)];
}

// The reverse of Widget(): the position in widgets_ is the Control value. Any other object gives
// none.
std::optional<Control> MainWindow::ControlOf(const QObject* object) const {
  const auto at = std::find(widgets_.begin(), widgets_.end(), object);
  if (at == widgets_.end()) return std::nullopt;
  return static_cast<Control>(at - widgets_.begin());
}

window::WindowState MainWindow::State() const {
  window::WindowState state;
  for (std::size_t i = 0; i < window::kValueBoxes.size(); ++i)
    state.boxes[i] = As<QLineEdit>(window::kValueBoxes[i])->text().toStdString();
  state.onlineChecked = As<QRadioButton>(Control::kOnlineRadio)->isChecked();
  state.myPathChecked = As<QCheckBox>(Control::kMyPathCheck)->isChecked();
  state.path = As<QLineEdit>(Control::kPathEdit)->text().toStdString();
  for (std::size_t i = 0; i < window::kSlotChecks.size(); ++i)
    state.slotChecks[i] = As<QCheckBox>(window::kSlotChecks[i].first)->isChecked();
  return state;
}

// Fields the outcome leaves unset keep what the window shows: a box without a value is untouched,
// while one holding an empty string is cleared. The report comes last, so the boxes already have
// their new text when it appears. Undo wins over rescue in the answer.
window::View::Pressed MainWindow::Show(const window::Outcome& outcome) {
  for (std::size_t i = 0; i < window::kValueBoxes.size(); ++i) {
    if (outcome.boxes[i]) As<QLineEdit>(window::kValueBoxes[i])->setText(Text(*outcome.boxes[i]));
  }
  if (!outcome.offlineTip.empty())
    As<QRadioButton>(Control::kOfflineRadio)->setToolTip(Text(outcome.offlineTip));
  if (outcome.slotTips) {
    for (std::size_t i = 0; i < window::kSlotChecks.size(); ++i)
      Widget(window::kSlotChecks[i].first)->setToolTip(Text((*outcome.slotTips)[i]));
  }
  if (!outcome.report) return Pressed::kOk;
  bool rescue = false;
  if (ShowReport(this, *outcome.report, &rescue)) return Pressed::kUndo;
  return rescue ? Pressed::kRescue : Pressed::kOk;
}

bool MainWindow::AskYesNo(const std::string& question) { return qt::AskYesNo(this, question); }

std::optional<window::AchievementAnswer> MainWindow::AskAboutAchievements(
    const window::AchievementQuestion& question) {
  // Over the dialog that asked, where one is open.
  QWidget* active = QApplication::activeWindow();
  // The qt:: is needed here and in the neighbouring methods: the member of the same name hides the
  // free function.
  return qt::AskAboutAchievements(active != nullptr ? active : this, question);
}

std::optional<std::string> MainWindow::AskForSlotFile(bool save, const std::string& suggested) {
  const QString file = qt::AskForSlotFile(this, save, Text(suggested));
  // An empty name means that no file was chosen and becomes none, so callers never get an empty
  // path.
  if (file.isEmpty()) return std::nullopt;
  return file.toStdString();
}

std::optional<window::Outcome> MainWindow::RunStaff(const std::vector<StaffMember>& staff,
                                                    const StaffSubmit& submit) {
  return EditStaff(staff, submit, this);
}

std::optional<window::Outcome> MainWindow::RunAllValues(window::AllValues values,
                                                        const AllValuesSubmit& submit) {
  return EditAllValues(std::move(values), submit, this);
}

std::optional<window::Outcome> MainWindow::RunRescue(const window::RescueChoice& opened,
                                                     const RescueCall& preview,
                                                     const RescueCall& write) {
  return qt::RunRescue(opened, preview, write, this);
}

std::optional<window::Outcome> MainWindow::RunHistory(const window::HistoryChoice& opened,
                                                      const HistoryCalls& calls) {
  return qt::RunHistory(opened, calls, this);
}

// Flips the box instead of reading the tick, so it relies on the visibility set in MakeControls()
// and on running once for each toggle. isHidden() is used because isVisible() is also false while
// the window itself isn't shown.
void MainWindow::OnMyPathToggled() {
  QWidget* path = Widget(Control::kPathEdit);
  path->setVisible(path->isHidden());
}

void MainWindow::OnBannerClicked() {
  ReportFailures(this, [this] {
    // With no opener set, the click does nothing and counts as no failure.
    if (openAddress_ && !openAddress_(QUrl(Text(window::BannerAddress()))))
      throw Failure(window::BannerNotOpened());
  });
}

// Gives the source buttons and slot boxes their place in the tab order from the present ticks. The
// others get ClickFocus: Tab passes them by, but the mouse and setFocus() still reach them.
void MainWindow::UpdateTabStops() {
  const window::WindowState state = State();
  for (const window::ControlInfo& info : window::Controls()) {
    // SlotBoxIndex() is tested for having a value, so the box with index 0 counts as a slot box
    // too.
    if (!window::IsSourceButton(info.control) && !window::SlotBoxIndex(info.control)) continue;
    Widget(info.control)
        ->setFocusPolicy(window::IsTabStop(info.control, state.onlineChecked, state.slotChecks)
                             ? Qt::StrongFocus
                             : Qt::ClickFocus);
  }
}

void MainWindow::SetSlotChecks(const window::SlotChecks& checks) {
  for (std::size_t k = 0; k < checks.size(); ++k)
    As<QCheckBox>(window::kSlotChecks[k].first)->setChecked(checks[k]);
  // Each box that changes has already run this through its toggled signal, with the later boxes
  // not yet set. This last call sees the finished set.
  UpdateTabStops();
}

// Runs from the event filter, before the box handles the press. The click still goes to the box,
// which toggles itself when the button is released, on top of the ticks set here.
void MainWindow::OnSlotPress(Control control, const QMouseEvent& mouse) {
  // A left click on a slot box makes it the one choice; the focus coming by the keyboard and a
  // right click (the slot menu) leave the ticks alone.
  const std::optional<std::size_t> box = window::SlotBoxIndex(control);
  if (box && mouse.button() == Qt::LeftButton)
    SetSlotChecks(window::EnterSlotCheck(State().slotChecks, *box));
}

// True means the key is used up and the control never sees it; false lets the control handle it as
// usual. The order of the tests matters: line edits leave first, and the slot boxes' own keys are
// taken before the general arrow handling.
bool MainWindow::OnKeyPress(Control control, const QKeyEvent& key) {
  if (qobject_cast<QLineEdit*>(Widget(control)) != nullptr) {
    // Only a character the filter refuses is swallowed. A key that types none, such as Delete or
    // an arrow, gives none here and goes through to the edit box.
    const std::optional<char32_t> typed = TypedCharacter(key);
    return typed && !window::PassesKeyFilter(control, *typed);
  }
  const int code = key.key();
  const bool banner = control == Control::kBanner;
  if (banner && (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Space)) {
    OnBannerClicked();
    return true;
  }
  // The banner is a label and not a button, yet it takes part in the arrow movement below; other
  // controls that aren't buttons stop here.
  if (!banner && qobject_cast<QAbstractButton*>(Widget(control)) == nullptr) return false;
  // Shift+F10 opens a slot box's menu as the Menu key does (many keyboards have none).
  if (const std::optional<std::size_t> box = window::SlotBoxIndex(control);
      box && code == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier) {
    // A key press has no mouse position, so the menu opens at the box's lower left corner.
    const QWidget* widget = Widget(control);
    OnSlotMenu(window::kSlotChecks[*box].second, widget->mapToGlobal(widget->rect().bottomLeft()));
    return true;
  }
  // Space on a slot box makes it the one choice, as a left click does; the box then ticks itself.
  if (const std::optional<std::size_t> box = window::SlotBoxIndex(control);
      box && code == Qt::Key_Space && !key.isAutoRepeat()) {
    SetSlotChecks(window::EnterSlotCheck(State().slotChecks, *box));
    // The press has to reach the check box, which toggles when Space is released.
    return false;
  }
  if (code == Qt::Key_Return || code == Qt::Key_Enter) {
    // ReturnClicks() must accept push buttons only, since the control is then used as one.
    if (!window::ReturnClicks(control)) return false;
    As<QPushButton>(control)->click();
    return true;
  }
  const bool forward = code == Qt::Key_Right || code == Qt::Key_Down;
  if (!forward && code != Qt::Key_Left && code != Qt::Key_Up) return false;
  if (const std::optional<std::size_t> box = window::SlotBoxIndex(control)) {
    const std::size_t to = window::SlotArrowTarget(*box, forward);
    // Starts with every box off, so exactly one is ticked after the move, whatever was ticked
    // before.
    window::SlotChecks checks{};
    checks[to] = true;
    SetSlotChecks(checks);
    // The focus follows the tick, so the focused box is also the slot boxes' tab stop. The Tab
    // reason makes it look like any other move by keyboard.
    Widget(window::kSlotChecks[to].first)->setFocus(Qt::TabFocusReason);
    return true;
  }
  // The test lets the search pass over controls that can't take the focus just now, such as the
  // path box while it is hidden.
  const std::optional<Control> next = window::ArrowTarget(control, forward, [this](Control c) {
    const QWidget* widget = Widget(c);
    return widget->isVisible() && widget->isEnabled();
  });
  if (next) {
    Widget(*next)->setFocus(Qt::TabFocusReason);
    // Moving onto a source button also selects it, and the toggled signals then update the
    // tooltips and tab stops.
    if (window::IsSourceButton(*next)) As<QRadioButton>(*next)->setChecked(true);
  }
  // The arrow is used up even where there is nowhere to go; otherwise Qt's buttons would move the
  // focus by their own rules.
  return true;
}

void MainWindow::OnBannerRelease(const QMouseEvent& mouse) {
  // The banner gets the release even when the mouse has left it since the press, so letting go
  // outside cancels the click.
  if (mouse.button() == Qt::LeftButton &&
      Widget(Control::kBanner)->rect().contains(mouse.position().toPoint()))
    OnBannerClicked();
}

// Mouse events are only observed and still reach the control; key presses and the two shortcuts
// can be stopped here by returning true. Each cast is valid because the event's type has been
// checked first.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const std::optional<Control> control = ControlOf(watched);
  if (!control) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      OnSlotPress(*control, static_cast<const QMouseEvent&>(*event));
      break;
    case QEvent::KeyPress:
      if (OnKeyPress(*control, static_cast<const QKeyEvent&>(*event))) return true;
      break;
    case QEvent::ShortcutOverride:
      // A line edit claims Ctrl+E (the end of the line, as Emacs has it) and Ctrl+H (a
      // backspace): the window's shortcuts come first.
      for (const char letter : {window::kAllValuesShortcutLetter, window::kHistoryShortcutLetter}) {
        // Stopping the event keeps the line edit from accepting it, and an override nobody accepts
        // lets the shortcut fire. The modifiers must match exactly, so Ctrl+Shift with the same
        // letter still goes to the control.
        if (static_cast<const QKeyEvent&>(*event).keyCombination() ==
            QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(letter)))
          return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (*control == Control::kBanner) OnBannerRelease(static_cast<const QMouseEvent&>(*event));
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing sets the focus; when the window is shown again, the player's place in
  // it is kept.
  if (shown_) return;
  shown_ = true;
  auto* cash = As<QLineEdit>(Control::kCashEdit);
  cash->setFocus(Qt::TabFocusReason);
  // With the whole value selected, the first digit typed replaces it.
  cash->selectAll();
}

}  // namespace quillmarch::qt
