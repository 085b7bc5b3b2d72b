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
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    // A light dashed frame: the style's focus frame is dark, and the banner is too.
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
  }
  void focusInEvent(QFocusEvent* event) override {
    QLabel::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLabel::focusOutEvent(event);
    update();
  }
};

QWidget* MakeControl(const window::ControlInfo& info, QWidget* parent) {
  const QString caption = Text(info.caption);
  switch (info.kind) {
    case ControlKind::kGroup: {
      auto* group = new QGroupBox(caption, parent);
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
  return nullptr;
}

}  // namespace

MainWindow::MainWindow(Environment environment, QWidget* parent)
    : QWidget(parent), presenter_(std::move(environment)), started_(presenter_.Start()) {
  InitialiseAssets();
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(Text(window::kWindowTitle));
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  QPalette skyBlue = palette();
  const auto [red, green, blue] = window::kWindowColour;
  skyBlue.setColor(QPalette::Window, QColor(red, green, blue));
  setPalette(skyBlue);
  setAutoFillBackground(true);
  MakeControls();
  openAddress_ = OpenAddress;

  connect(As<QPushButton>(Control::kReadButton), &QPushButton::clicked, this,
          &MainWindow::OnReadClicked);
  connect(As<QPushButton>(Control::kWriteButton), &QPushButton::clicked, this,
          &MainWindow::OnWriteClicked);
  connect(As<QPushButton>(Control::kStaffButton), &QPushButton::clicked, this,
          &MainWindow::OnStaffClicked);
  connect(As<QPushButton>(Control::kAllValuesButton), &QPushButton::clicked, this,
          &MainWindow::OnAllValuesClicked);
  auto* allValuesKeys = new QShortcut(
      QKeySequence(Qt::CTRL | static_cast<Qt::Key>(window::kAllValuesShortcutLetter)), this);
  connect(allValuesKeys, &QShortcut::activated, this, &MainWindow::OnAllValuesClicked);
  connect(As<QCheckBox>(Control::kMyPathCheck), &QCheckBox::toggled, this,
          &MainWindow::OnMyPathToggled);
  // The slot boxes' tooltips follow the chosen source.
  connect(As<QCheckBox>(Control::kMyPathCheck), &QCheckBox::toggled, this,
          &MainWindow::UpdateSlotTips);
  connect(As<QRadioButton>(Control::kOfflineRadio), &QRadioButton::toggled, this,
          &MainWindow::UpdateSlotTips);
  connect(As<QRadioButton>(Control::kOfflineRadio), &QRadioButton::toggled, this,
          &MainWindow::UpdateTabStops);
  // The checked slot box is the slot boxes' stop.
  for (const auto& [box, slot] : window::kSlotChecks)
    connect(As<QCheckBox>(box), &QCheckBox::toggled, this, &MainWindow::UpdateTabStops);
  UpdateTabStops();
  As<QRadioButton>(Control::kOfflineRadio)->setToolTip(Text(presenter_.OfflineTip()));
  UpdateSlotTips();
  if (started_.report) QTimer::singleShot(0, this, [this] { Show(started_); });
}

void MainWindow::UpdateSlotTips() { Show(presenter_.SlotTips(State())); }

void MainWindow::OnStaffClicked() {
  const window::Outcome opened = presenter_.OpenStaff(State());
  Show(opened);
  if (!opened.staff) return;
  const std::optional<window::Outcome> written = EditStaff(
      *opened.staff,
      [this](const auto& rows) {
        return Answering(
            [&](window::AchievementAnswer answer) {
              return presenter_.WriteStaff(State(), rows, answer);
            },
            QApplication::activeWindow());
      },
      this);
  if (!written) return;  // Cancel changes nothing
  ShowChange(*written);
}

void MainWindow::OnAllValuesClicked() {
  window::Outcome opened = presenter_.OpenAllValues(State());
  Show(opened);
  if (!opened.allValues) return;
  const std::optional<window::Outcome> written = EditAllValues(
      std::move(*opened.allValues),
      [this](const window::AllValuesEdits& edits) {
        return Answering(
            [&](window::AchievementAnswer answer) {
              return presenter_.WriteAllValues(State(), edits, answer);
            },
            QApplication::activeWindow());
      },
      this);
  if (!written) return;  // Cancel changes nothing
  ShowChange(*written);
}

void MainWindow::OnSlotMenu(Slot slot, const QPoint& at) {
  QMenu menu(this);
  QMenu* copy = menu.addMenu(Text(window::kCopyToSlotItem));
  std::vector<std::pair<QAction*, Slot>> copies;
  for (const Slot to : window::CopyTargets(slot))
    copies.emplace_back(copy->addAction(Text(window::SlotCaption(to))), to);
  QAction* exportAction = menu.addAction(Text(window::kExportItem));
  QAction* importAction = menu.addAction(Text(window::kImportItem));
  importAction->setEnabled(window::TakesSaves(slot));
  QAction* rescueAction = menu.addAction(Text(window::kRescueItem));
  QAction* chosen = ChooseFromMenu(menu, at);
  if (chosen == nullptr) return;
  if (chosen == exportAction) {
    const window::Presenter::ExportStart start = presenter_.StartExport(State(), slot);
    if (start.refusal) {
      window::Outcome refused;
      refused.report = start.refusal;
      Show(refused);
      return;
    }
    const QString file = AskForSlotFile(this, true, Text(start.suggested));
    if (!file.isEmpty()) Show(presenter_.ExportSlot(State(), slot, file.toStdString()));
    return;
  }
  if (chosen == rescueAction) {
    OnRescue(slot);
    return;
  }
  if (chosen == importAction) {
    const QString file = AskForSlotFile(this, false, Text(presenter_.ImportFolder()));
    if (file.isEmpty()) return;
    Place([&](bool replace, window::AchievementAnswer answer) {
      return presenter_.ImportSlot(State(), file.toStdString(), slot, replace, answer);
    });
    return;
  }
  for (const auto& [action, to] : copies) {
    if (action == chosen)
      Place([&, to = to](bool replace, window::AchievementAnswer answer) {
        return presenter_.CopySlot(State(), slot, to, replace, answer);
      });
  }
}

void MainWindow::Place(
    const std::function<window::Outcome(bool replace, window::AchievementAnswer)>& command) {
  bool replace = false;
  window::Outcome outcome = command(false, window::AchievementAnswer::kAsk);
  if (outcome.replaceQuestion) {
    Show(outcome);
    if (!AskYesNo(this, *outcome.replaceQuestion)) return;
    replace = true;
    outcome = command(true, window::AchievementAnswer::kAsk);
  }
  ShowChange(Answering([&](window::AchievementAnswer answer) { return command(replace, answer); },
                       this, std::move(outcome)));
}

MainWindow::~MainWindow() = default;

void MainWindow::MakeControls() {
  // Captions measured in the window's font: the places and the window's size follow them.
  const QFontMetrics metrics(font());
  const window::Layout layout = window::LayOut([&metrics](std::string_view caption) {
    const QSize size = metrics.size(Qt::TextSingleLine, Text(caption));
    return window::Size{size.width(), size.height()};
  });
  setFixedSize(layout.client.width, layout.client.height);
  for (std::size_t i = 0; i < window::Controls().size(); ++i) {
    const window::ControlInfo& info = window::Controls()[i];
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
    connect(box, &QWidget::customContextMenuRequested, this,
            [this, box, slot = slot](const QPoint& at) { OnSlotMenu(slot, box->mapToGlobal(at)); });
  }
  const window::WindowState start = window::WindowState::Initial();
  As<QRadioButton>(Control::kOfflineRadio)->setChecked(!start.onlineChecked);
  for (std::size_t i = 0; i < window::kSlotChecks.size(); ++i)
    As<QCheckBox>(window::kSlotChecks[i].first)->setChecked(start.slotChecks[i]);
  Widget(Control::kPathEdit)->setVisible(start.myPathChecked);

  const auto& order = window::TabOrder();
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    setTabOrder(Widget(order[i]), Widget(order[i + 1]));
  for (const Control control : order) Widget(control)->installEventFilter(this);
}

QWidget* MainWindow::Widget(Control control) const {
  return widgets_[static_cast<std::size_t>(control)];
}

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

void MainWindow::ShowChange(const window::Outcome& outcome) {
  if (Show(outcome)) Show(presenter_.Undo(State()));
}

bool MainWindow::Show(const window::Outcome& outcome, bool* rescue) {
  for (std::size_t i = 0; i < window::kValueBoxes.size(); ++i) {
    if (outcome.boxes[i]) As<QLineEdit>(window::kValueBoxes[i])->setText(Text(*outcome.boxes[i]));
  }
  if (!outcome.offlineTip.empty())
    As<QRadioButton>(Control::kOfflineRadio)->setToolTip(Text(outcome.offlineTip));
  if (outcome.slotTips) {
    for (std::size_t i = 0; i < window::kSlotChecks.size(); ++i)
      Widget(window::kSlotChecks[i].first)->setToolTip(Text((*outcome.slotTips)[i]));
  }
  if (!outcome.report) return false;
  return ShowReport(this, *outcome.report, rescue);
}

void MainWindow::OnReadClicked() {
  const window::Outcome read = presenter_.Read(State());
  bool rescue = false;
  Show(read, &rescue);
  if (rescue && read.report && read.report->offersRescue) OnRescue(*read.report->offersRescue);
}

void MainWindow::OnRescue(Slot slot) {
  const window::Outcome opened = presenter_.OpenRescue(State(), slot);
  Show(opened);
  if (!opened.rescue) return;
  const auto call = [this, slot](bool write) {
    return [this, slot, write](std::size_t copy, const std::vector<bool>& mends) {
      if (!write) return presenter_.PreviewRescue(State(), slot, copy, mends);
      return Answering(
          [&](window::AchievementAnswer answer) {
            return presenter_.WriteRescue(State(), slot, copy, mends, answer);
          },
          QApplication::activeWindow());
    };
  };
  const std::optional<window::Outcome> written =
      RunRescue(*opened.rescue, call(false), call(true), this);
  if (written) ShowChange(*written);
}

void MainWindow::OnWriteClicked() {
  ShowChange(Answering(
      [this](window::AchievementAnswer answer) { return presenter_.Write(State(), answer); },
      this));
}

window::Outcome MainWindow::Answering(
    const std::function<window::Outcome(window::AchievementAnswer)>& write, QWidget* owner,
    std::optional<window::Outcome> first) {
  window::Outcome outcome = first ? std::move(*first) : write(window::AchievementAnswer::kAsk);
  if (!outcome.achievementQuestion) return outcome;
  const std::optional<window::AchievementAnswer> answer =
      AskAboutAchievements(owner != nullptr ? owner : this, *outcome.achievementQuestion);
  if (!answer) return outcome;  // No: nothing is written
  return write(*answer);
}

void MainWindow::OnMyPathToggled() {
  QWidget* path = Widget(Control::kPathEdit);
  path->setVisible(path->isHidden());
}

void MainWindow::OnBannerClicked() {
  ReportFailures(this, [this] {
    if (openAddress_ && !openAddress_(QUrl(Text(window::BannerAddress()))))
      throw Failure(window::BannerNotOpened());
  });
}

void MainWindow::UpdateTabStops() {
  const window::WindowState state = State();
  for (const window::ControlInfo& info : window::Controls()) {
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
  UpdateTabStops();
}

void MainWindow::OnSlotPress(Control control, const QMouseEvent& mouse) {
  // A left click on a slot box makes it the one choice; the focus coming by the keyboard and a
  // right click (the slot menu) leave the ticks alone.
  const std::optional<std::size_t> box = window::SlotBoxIndex(control);
  if (box && mouse.button() == Qt::LeftButton)
    SetSlotChecks(window::EnterSlotCheck(State().slotChecks, *box));
}

bool MainWindow::OnKeyPress(Control control, const QKeyEvent& key) {
  if (qobject_cast<QLineEdit*>(Widget(control)) != nullptr) {
    const std::optional<char32_t> typed = TypedCharacter(key);
    return typed && !window::PassesKeyFilter(control, *typed);
  }
  const int code = key.key();
  const bool banner = control == Control::kBanner;
  if (banner && (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Space)) {
    OnBannerClicked();
    return true;
  }
  if (!banner && qobject_cast<QAbstractButton*>(Widget(control)) == nullptr) return false;
  // Shift+F10 opens a slot box's menu as the Menu key does (many keyboards have none).
  if (const std::optional<std::size_t> box = window::SlotBoxIndex(control);
      box && code == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier) {
    const QWidget* widget = Widget(control);
    OnSlotMenu(window::kSlotChecks[*box].second, widget->mapToGlobal(widget->rect().bottomLeft()));
    return true;
  }
  // Space on a slot box makes it the one choice, as a left click does; the box then ticks itself.
  if (const std::optional<std::size_t> box = window::SlotBoxIndex(control);
      box && code == Qt::Key_Space && !key.isAutoRepeat()) {
    SetSlotChecks(window::EnterSlotCheck(State().slotChecks, *box));
    return false;
  }
  if (code == Qt::Key_Return || code == Qt::Key_Enter) {
    if (!window::ReturnClicks(control)) return false;
    As<QPushButton>(control)->click();
    return true;
  }
  const bool forward = code == Qt::Key_Right || code == Qt::Key_Down;
  if (!forward && code != Qt::Key_Left && code != Qt::Key_Up) return false;
  if (const std::optional<std::size_t> box = window::SlotBoxIndex(control)) {
    const std::size_t to = window::SlotArrowTarget(*box, forward);
    window::SlotChecks checks{};
    checks[to] = true;
    SetSlotChecks(checks);
    Widget(window::kSlotChecks[to].first)->setFocus(Qt::TabFocusReason);
    return true;
  }
  const std::optional<Control> next = window::ArrowTarget(control, forward, [this](Control c) {
    const QWidget* widget = Widget(c);
    return widget->isVisible() && widget->isEnabled();
  });
  if (next) {
    Widget(*next)->setFocus(Qt::TabFocusReason);
    if (window::IsSourceButton(*next)) As<QRadioButton>(*next)->setChecked(true);
  }
  return true;
}

void MainWindow::OnBannerRelease(const QMouseEvent& mouse) {
  if (mouse.button() == Qt::LeftButton &&
      Widget(Control::kBanner)->rect().contains(mouse.position().toPoint()))
    OnBannerClicked();
}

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
      // A line edit claims Ctrl+E (the end of the line, as Emacs has it): the window's
      // shortcut comes first.
      if (static_cast<const QKeyEvent&>(*event).keyCombination() ==
          QKeyCombination(Qt::ControlModifier,
                          static_cast<Qt::Key>(window::kAllValuesShortcutLetter)))
        return true;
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
  if (shown_) return;
  shown_ = true;
  auto* cash = As<QLineEdit>(Control::kCashEdit);
  cash->setFocus(Qt::TabFocusReason);
  cash->selectAll();
}

}  // namespace quillmarch::qt
