#include "MainWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "BuildConfig.h"
#include "Desktop.h"
#include "Reports.h"
#include "locate/Sources.h"
#include "locate/StoreFinder.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/WriteSlot.h"
#include "ui_MainWindow.h"

namespace {

// Windows delivers Ctrl+letter to an edit box as a control character; so do we.
std::optional<char16_t> TypedCharacter(const QKeyEvent& key) {
  const bool control =
      key.modifiers().testFlag(Qt::ControlModifier) && !key.modifiers().testFlag(Qt::AltModifier);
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
  if (key.text().isEmpty()) return std::nullopt;
  return key.text().at(0).unicode();
}

// Number boxes take digits only, the two factor boxes a full stop too.
bool PassesFilter(const QKeyEvent& key, bool allowPoint) {
  const std::optional<char16_t> typed = TypedCharacter(key);
  if (!typed) return true;
  return *typed == u'\b' || (*typed >= u'0' && *typed <= u'9') || (allowPoint && *typed == u'.');
}

}  // namespace

MainWindow::MainWindow(quillmarch::Environment environment, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      environment_(std::move(environment)) {
  Q_INIT_RESOURCE(assets);
  ui_->setupUi(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(371, 405);
  QPalette skyBlue = palette();
  skyBlue.setColor(QPalette::Window, QColor(166, 202, 240));
  setPalette(skyBlue);
  setAutoFillBackground(true);
  ui_->bannerLabel->setAutoFillBackground(false);
  for (QLabel* label : {ui_->cashLabel, ui_->nameLabel, ui_->fansLabel, ui_->researchPointsLabel,
                        ui_->speedFactorLabel, ui_->researchFactorLabel})
    label->adjustSize();
  openAddress_ = quillmarch::app::OpenAddress;

  tabOrder_ = {
      ui_->cashEdit,        ui_->readButton,         ui_->writeButton, ui_->offlineRadio,
      ui_->onlineRadio,     ui_->nameEdit,           ui_->slot1Check,  ui_->slot2Check,
      ui_->slot3Check,      ui_->slotAutoCheck,      ui_->fansEdit,    ui_->researchPointsEdit,
      ui_->speedFactorEdit, ui_->researchFactorEdit, ui_->pathEdit,    ui_->myPathCheck};
  for (QWidget* control : tabOrder_) control->installEventFilter(this);
  ui_->bannerLabel->installEventFilter(this);

  connect(ui_->readButton, &QPushButton::clicked, this, &MainWindow::onReadClicked);
  connect(ui_->writeButton, &QPushButton::clicked, this, &MainWindow::onWriteClicked);
  connect(ui_->myPathCheck, &QCheckBox::toggled, this, &MainWindow::onMyPathToggled);
  connect(ui_->offlineRadio, &QRadioButton::toggled, this, &MainWindow::UpdateSourceTabStops);
  UpdateSourceTabStops();
  UpdateOfflineTip();
}

MainWindow::~MainWindow() = default;

void MainWindow::UpdateOfflineTip() {
  const quillmarch::StoreSearch search = quillmarch::FindGameStore(environment_);
  if (!search.found) {
    ui_->offlineRadio->setToolTip(
        QStringLiteral("No Game Dev Tycoon save store found on this computer"));
    return;
  }
  QString tip =
      QStringLiteral("The game's store: %1").arg(QString::fromStdString(search.found->storePath));
  if (search.found->cloudFolder) {
    tip += QStringLiteral("\nIts Steam Cloud folder: %1")
               .arg(QString::fromStdString(*search.found->cloudFolder));
  }
  ui_->offlineRadio->setToolTip(tip);
}

bool MainWindow::ReportDone(const QString& details, bool offerUndo) {
  const std::unique_ptr<QMessageBox> report =
      quillmarch::app::MakeSuccessReport(this, QStringLiteral("DONE"));
  report->setInformativeText(details);
  // OK stays the default button: Enter closes the report and undoes nothing.
  QPushButton* undo =
      offerUndo ? report->addButton(QStringLiteral("Undo"), QMessageBox::ActionRole) : nullptr;
  quillmarch::app::ShowReport(*report);
  return undo != nullptr && report->clickedButton() == undo;
}

quillmarch::PerField<QLineEdit*> MainWindow::ValueEdits() const {
  return {ui_->cashEdit,           ui_->nameEdit,        ui_->fansEdit,
          ui_->researchPointsEdit, ui_->speedFactorEdit, ui_->researchFactorEdit};
}

quillmarch::PerField<std::string> MainWindow::BoxTexts() const {
  quillmarch::PerField<std::string> texts;
  const quillmarch::PerField<QLineEdit*> boxes = ValueEdits();
  for (std::size_t i = 0; i < boxes.size(); ++i) texts[i] = boxes[i]->text().toStdString();
  return texts;
}

std::array<std::pair<QCheckBox*, quillmarch::Slot>, 4> MainWindow::SlotChecks() const {
  using quillmarch::Slot;
  return {{{ui_->slot1Check, Slot::k1},
           {ui_->slot2Check, Slot::k2},
           {ui_->slot3Check, Slot::k3},
           {ui_->slotAutoCheck, Slot::kAuto}}};
}

std::optional<quillmarch::Slot> MainWindow::CheckedSlot() const {
  std::optional<quillmarch::Slot> slot;
  for (const auto& [check, checkSlot] : SlotChecks()) {
    if (check->isChecked()) slot = checkSlot;
  }
  return slot;
}

quillmarch::window::SourceChoice MainWindow::ChosenSource() const {
  using quillmarch::window::SourceChoice;
  // My Path takes the path box's text as it is, whichever source button is checked.
  if (ui_->myPathCheck->isChecked()) return SourceChoice::kMyPath;
  return ui_->onlineRadio->isChecked() ? SourceChoice::kOnline : SourceChoice::kOffline;
}

quillmarch::StoreLocation MainWindow::ChosenLocation() const {
  switch (ChosenSource()) {
    case quillmarch::window::SourceChoice::kMyPath:
      return quillmarch::NamedStore(ui_->pathEdit->text().toStdString(), environment_);
    case quillmarch::window::SourceChoice::kOnline:
      return quillmarch::LocateStore(quillmarch::StoreSource::kOnline, environment_);
    case quillmarch::window::SourceChoice::kOffline:
      break;
  }
  return quillmarch::LocateStore(quillmarch::StoreSource::kOffline, environment_);
}

std::optional<quillmarch::window::CommandTarget> MainWindow::ChosenTarget() {
  UpdateOfflineTip();
  const quillmarch::StoreLocation location = ChosenLocation();
  const std::optional<quillmarch::Slot> slot = CheckedSlot();
  if (!slot) {
    if (!ui_->myPathCheck->isChecked()) quillmarch::CheckStoreOpens(location);
    return std::nullopt;
  }
  return quillmarch::window::CommandTarget{ChosenSource(), location, *slot};
}

std::string MainWindow::ReadInto(const quillmarch::window::CommandTarget& target) {
  const quillmarch::SlotRead read = quillmarch::ReadSlot(target.location, target.slot);
  const quillmarch::PerField<QLineEdit*> edits = ValueEdits();
  for (std::size_t i = 0; i < edits.size(); ++i) {
    if (read.values[i]) edits[i]->setText(QString::fromStdString(*read.values[i]));
  }
  lastRead_.Remember(target, BoxTexts());
  return read.readFrom;
}

namespace {

// The note for a Steam build's store named by hand whose cloud copies were not found.
void AddCloudNote(const quillmarch::window::CommandTarget& target, QStringList& details) {
  if (target.source == quillmarch::window::SourceChoice::kMyPath &&
      quillmarch::LacksCloudFolder(target.location))
    details << QString::fromUtf8(quillmarch::kNoCloudFolderNote.data(),
                                 static_cast<qsizetype>(quillmarch::kNoCloudFolderNote.size()));
}

}  // namespace

void MainWindow::onReadClicked() {
  quillmarch::app::Guarded(this, [this] {
    const std::optional<quillmarch::window::CommandTarget> target = ChosenTarget();
    if (!target) return;
    QStringList details{
        QStringLiteral("Read from %1").arg(QString::fromStdString(ReadInto(*target)))};
    AddCloudNote(*target, details);
    ReportDone(details.join(QLatin1Char('\n')));
  });
}

void MainWindow::onWriteClicked() {
  quillmarch::app::Guarded(this, [this] {
    const std::optional<quillmarch::window::CommandTarget> target = ChosenTarget();
    if (!target) return;
    const quillmarch::FieldEdits edits = lastRead_.EditsFor(*target, BoxTexts());
    const quillmarch::WriteResult written = quillmarch::WriteSlot(
        target->location, target->slot, edits, quillmarch::BackupRoot(environment_));
    lastRead_.Remember(*target, BoxTexts());
    QStringList details;
    for (const std::string& file : written.changedFiles)
      details << QStringLiteral("Written: %1").arg(QString::fromStdString(file));
    if (details.isEmpty())
      details << QStringLiteral("Nothing changed in %1")
                     .arg(QString::fromStdString(target->location.storePath));
    if (written.backup)
      details << QStringLiteral("Backup: %1").arg(QString::fromStdString(written.backup->folder));
    AddCloudNote(*target, details);
    if (ReportDone(details.join(QLatin1Char('\n')), written.backup.has_value()))
      Undo(*written.backup, *target);
  });
}

void MainWindow::Undo(const quillmarch::Backup& backup,
                      const quillmarch::window::CommandTarget& target) {
  quillmarch::app::Guarded(this, [&] {
    const quillmarch::RestoreResult restored =
        quillmarch::RestoreBackup(quillmarch::BackupRoot(environment_), {backup.id, false});
    QStringList details;
    for (const std::string& file : restored.changedFiles)
      details << QStringLiteral("Restored: %1").arg(QString::fromStdString(file));
    if (restored.backup)
      details << QStringLiteral("Backup: %1").arg(QString::fromStdString(restored.backup->folder));
    // The boxes show the save as it is again.
    lastRead_.Forget();
    ReadInto(target);
    ReportDone(details.join(QLatin1Char('\n')));
  });
}

// The slot boxes act as one choice: entering one unchecks the others.
void MainWindow::onSlotCheckEntered(const QCheckBox* entered) {
  for (const auto& [check, slot] : SlotChecks()) {
    if (check != entered) check->setChecked(false);
  }
}

void MainWindow::onMyPathToggled() { ui_->pathEdit->setVisible(ui_->pathEdit->isHidden()); }

void MainWindow::onBannerClicked() {
  quillmarch::app::Guarded(this, [this] {
    if (openAddress_) openAddress_(QUrl(QString::fromUtf8(quillmarch::build::kHomePageUrl)));
  });
}

// Only the checked source button is a tab stop; the other is reached by the arrow keys.
void MainWindow::UpdateSourceTabStops() {
  for (QRadioButton* button : {ui_->offlineRadio, ui_->onlineRadio})
    button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void MainWindow::MoveFocusByArrow(QWidget* from, bool forward) {
  const auto at = std::find(tabOrder_.begin(), tabOrder_.end(), from);
  if (at == tabOrder_.end()) return;
  const auto count = static_cast<std::ptrdiff_t>(tabOrder_.size());
  std::ptrdiff_t index = at - tabOrder_.begin();
  for (std::ptrdiff_t step = 1; step < count; ++step) {
    index = (index + (forward ? 1 : count - 1)) % count;
    QWidget* next = tabOrder_[static_cast<std::size_t>(index)];
    if (!next->isVisible() || !next->isEnabled() || next->focusPolicy() == Qt::NoFocus) continue;
    next->setFocus(Qt::TabFocusReason);
    if (auto* radio = qobject_cast<QRadioButton*>(next)) radio->setChecked(true);
    return;
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    for (const auto& [check, slot] : SlotChecks()) {
      if (watched == check) onSlotCheckEntered(check);
    }
  } else if (event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (watched == ui_->cashEdit || watched == ui_->fansEdit || watched == ui_->researchPointsEdit)
      return !PassesFilter(key, false);
    if (watched == ui_->speedFactorEdit || watched == ui_->researchFactorEdit)
      return !PassesFilter(key, true);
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
          if (auto* button = qobject_cast<QPushButton*>(watched)) {
            button->click();
            return true;
          }
          break;
        default:
          break;
      }
    }
  } else if (watched == ui_->bannerLabel && event->type() == QEvent::MouseButtonRelease) {
    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    if (mouse.button() == Qt::LeftButton &&
        ui_->bannerLabel->rect().contains(mouse.position().toPoint()))
      onBannerClicked();
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  ui_->cashEdit->setFocus(Qt::TabFocusReason);
  ui_->cashEdit->selectAll();
}
