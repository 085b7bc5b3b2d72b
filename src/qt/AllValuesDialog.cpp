#include "AllValuesDialog.h"

#include <algorithm>
#include <vector>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "DialogRun.h"
#include "Keys.h"
#include "Reports.h"
#include "Text.h"

namespace quillmarch::qt {
namespace {

AllValuesDialogHook& Hook() {
  static AllValuesDialogHook hook;
  return hook;
}

// The row of AllValues::tree an item shows (none: the empty row of a container not opened
// yet), and the text its editor starts from.
constexpr int kRowRole = Qt::UserRole;
constexpr int kEditTextRole = Qt::UserRole + 1;
constexpr int kValueColumn = 2;

// A refused value's background: it stands out, its text stays readable.
const QColor kRefusedColour(255, 205, 205);

// Runs `visit` on every item of the value column, at every depth.
void ForEachValueItem(QStandardItem* parent, const std::function<void(QStandardItem&)>& visit) {
  for (int row = 0; row < parent->rowCount(); ++row) {
    if (QStandardItem* value = parent->child(row, kValueColumn)) visit(*value);
    if (QStandardItem* child = parent->child(row, 0)) ForEachValueItem(child, visit);
  }
}

QLabel* BuddyLabel(std::string_view caption, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(Text(caption), parent);
  label->setBuddy(buddy);
  buddy->setAccessibleName(Text(caption));
  return label;
}

}  // namespace

// The value column's editor: it starts from the whole value (a text decoded), passes each
// key through the presenter's filter for the row's kind, and keeps what is typed in the form.
class ValueDelegate : public QStyledItemDelegate {
 public:
  explicit ValueDelegate(AllValuesDialog* dialog) : QStyledItemDelegate(dialog), dialog_(dialog) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("allValuesEditor"));
    editor->setAccessibleName(index.siblingAtColumn(0).data().toString());
    editor->setFrame(false);
    dialog_->editing_ = index.data(kRowRole).value<std::size_t>();
    editor->installEventFilter(dialog_);
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QLineEdit*>(editor)->setText(index.data(kEditTextRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    const QString text = static_cast<QLineEdit*>(editor)->text();
    const auto row = index.data(kRowRole).value<std::size_t>();
    dialog_->form_.typed[row] = text.toStdString();
    model->setData(index, text, kEditTextRole);
    model->setData(index,
                   Text(window::TypedShown(dialog_->shown_.tree.Node(row), text.toStdString())),
                   Qt::DisplayRole);
  }
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    dialog_->editing_.reset();
    QStyledItemDelegate::destroyEditor(editor, index);
  }

 private:
  AllValuesDialog* dialog_;
};

AllValuesDialog::AllValuesDialog(window::AllValues shown, AllValuesSubmit submit, QWidget* parent)
    : QDialog(parent),
      shown_(std::move(shown)),
      form_(window::FormOf(shown_)),
      submit_(std::move(submit)),
      search_(new QLineEdit(this)),
      model_(new QStandardItemModel(this)),
      tree_(new QTreeView(this)) {
  setObjectName(QStringLiteral("allValuesDialog"));
  setWindowTitle(Text(window::kAllValuesTitle));

  // The named values, a row each; one the save has no place for (the hype, without a game in
  // development) disabled with the game's reason beside it.
  auto* named = new QGridLayout;
  for (std::size_t i = 0; i < kNamedValues.size() && i < shown_.named.size(); ++i) {
    const NamedValue& value = kNamedValues[i];
    auto* box = new QLineEdit(Text(form_.named[i]), this);
    box->setObjectName(Text(value.control));
    box->installEventFilter(this);
    connect(box, &QLineEdit::textEdited, this,
            [this, i](const QString& text) { form_.named[i] = text.toStdString(); });
    const int row = static_cast<int>(i);
    named->addWidget(BuddyLabel(value.caption, box, this), row, 0);
    named->addWidget(box, row, 1);
    if (!shown_.named[i].value) {
      box->setEnabled(false);
      auto* reason = new QLabel(Text(shown_.named[i].refusal), this);
      reason->setObjectName(Text(window::RefusalControlOf(value)));
      reason->setWordWrap(true);
      box->setToolTip(reason->text());
      box->setAccessibleDescription(reason->text());
      named->addWidget(reason, row, 2);
    }
    named_.push_back(box);
  }
  named->setColumnStretch(2, 1);

  // The three lists of what unlock can give.
  auto* lists = new QHBoxLayout;
  const struct {
    std::string_view caption;
    const std::vector<UnlockChoice>& choices;
    std::vector<bool>& ticks;
    const char* name;
  } kLists[] = {
      {window::kResearchListLabel, shown_.choices.research, form_.research, "researchList"},
      {window::kLicenceListLabel, shown_.choices.platforms, form_.platforms, "licenceList"},
      {window::kTopicListLabel, shown_.choices.topics, form_.topics, "topicList"},
  };
  for (const auto& list : kLists) {
    QListWidget* widget = MakeList(list.choices, list.ticks, QString::fromLatin1(list.name));
    auto* column = new QVBoxLayout;
    column->addWidget(BuddyLabel(list.caption, widget, this));
    column->addWidget(widget);
    lists->addLayout(column);
  }

  // The search box and the tree.
  search_->setObjectName(QStringLiteral("allValuesSearch"));
  search_->setClearButtonEnabled(true);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(BuddyLabel(window::kAllValuesSearchLabel, search_, this));
  searchRow->addWidget(search_);
  connect(search_, &QLineEdit::textChanged, this, &AllValuesDialog::ShowRows);
  tree_->setObjectName(QStringLiteral("allValuesTree"));
  tree_->setAccessibleName(Text(window::kAllValuesTitle));
  tree_->setModel(model_);
  tree_->setItemDelegateForColumn(kValueColumn, new ValueDelegate(this));
  tree_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  tree_->setUniformRowHeights(true);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(tree_, &QTreeView::expanded, this, &AllValuesDialog::Open);
  ShowRows();
  // The current cell is always a row's value, so that a key typed or F2 edits it; Left and
  // Right fold and unfold the row.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid() && current.column() != kValueColumn)
              tree_->selectionModel()->setCurrentIndex(current.siblingAtColumn(kValueColumn),
                                                       QItemSelectionModel::NoUpdate);
          });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Text(window::kOkCaption));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text(window::kCancelCaption));
  connect(buttons, &QDialogButtonBox::accepted, this, &AllValuesDialog::Submit);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Tab goes through the dialog in its reading order.
  std::vector<QWidget*> order(named_.begin(), named_.end());
  for (QWidget* next : std::initializer_list<QWidget*>{
           findChild<QListWidget*>(QStringLiteral("researchList")),
           findChild<QListWidget*>(QStringLiteral("licenceList")),
           findChild<QListWidget*>(QStringLiteral("topicList")), search_, tree_,
           buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel)})
    order.push_back(next);
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(named);
  layout->addLayout(lists);
  layout->addLayout(searchRow);
  layout->addWidget(tree_, 1);
  layout->addWidget(buttons);
  tree_->setMinimumHeight(tree_->header()->sizeHint().height() +
                          window::kAllValuesTreeRowsShown * tree_->sizeHintForRow(0) +
                          2 * tree_->frameWidth());
  tree_->setMinimumWidth(560);
  search_->setFocus();
  adjustSize();
  // A wrapped reason (the hype's, without a game in development) is as tall as the width it is
  // given makes it: the dialog is as tall as that, so that OK and Cancel stay below the tree.
  int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width()) : height();
  // On a screen too short for it (1366x768 at 150 %, a taskbar below), the tree gives up rows,
  // 4 kept, so that OK and Cancel stay on the screen; the window's frame is allowed for.
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    constexpr int kFrame = 48;
    const int room = screen->availableGeometry().height() - kFrame;
    const int least = tree_->header()->sizeHint().height() + 4 * tree_->sizeHintForRow(0) +
                      2 * tree_->frameWidth();
    const int cut = std::min(needed - room, tree_->minimumHeight() - least);
    if (cut > 0) {
      tree_->setMinimumHeight(tree_->minimumHeight() - cut);
      needed -= cut;
    }
  }
  setMinimumHeight(needed);
  if (height() != needed) resize(width(), needed);
}

QListWidget* AllValuesDialog::MakeList(const std::vector<UnlockChoice>& choices,
                                       std::vector<bool>& ticks, const QString& name) {
  auto* list = new QListWidget(this);
  list->setObjectName(name);
  for (const UnlockChoice& choice : choices) {
    auto* item = new QListWidgetItem(Text(choice.id), list);
    item->setCheckState(choice.held ? Qt::Checked : Qt::Unchecked);
    // What the company holds stays ticked, greyed: unlock gives, it never takes.
    if (choice.held) item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
  }
  connect(list, &QListWidget::itemChanged, this, [list, &ticks](QListWidgetItem* item) {
    const auto row = static_cast<std::size_t>(list->row(item));
    if (row < ticks.size()) ticks[row] = item->checkState() == Qt::Checked;
  });
  // Eight rows: the tree below takes what room the dialog is given.
  list->setFixedHeight(8 * std::max(list->sizeHintForRow(0), 1) + 2 * list->frameWidth());
  return list;
}

void AllValuesDialog::ShowRows() {
  const std::string needle = search_->text().toStdString();
  model_->clear();
  QStringList headers;
  for (const std::string_view column : window::kAllValuesColumns) headers << Text(column);
  model_->setHorizontalHeaderLabels(headers);
  AddRows(model_->invisibleRootItem(), window::ShownRows(shown_.tree, needle));
  // A search shows every row it kept; the whole save opens at its top two levels.
  if (needle.empty())
    tree_->expandToDepth(0);
  else
    tree_->expandAll();
  FitNames();
  tree_->header()->resizeSection(1, 140);
}

void AllValuesDialog::FitNames() {
  // The Name column as wide as the longest name shown ("conferenceStandFactor" whole), and at
  // least as wide as it opens.
  tree_->resizeColumnToContents(0);
  if (tree_->columnWidth(0) < 200) tree_->setColumnWidth(0, 200);
}

void AllValuesDialog::AddRows(QStandardItem* under, const std::vector<window::ShownRow>& rows) {
  // Each row under the last row added above it at a smaller depth.
  std::vector<std::pair<std::size_t, QStandardItem*>> open;  // depth, item
  for (const window::ShownRow& shown : rows) {
    const JsonNode& node = shown_.tree.Node(shown.id);
    const window::TreeRow row = window::RowOf(node);
    while (!open.empty() && open.back().first >= shown.depth) open.pop_back();
    QStandardItem* parent = open.empty() ? under : open.back().second;
    const auto typed = form_.typed.find(shown.id);
    const std::string& edit = typed != form_.typed.end() ? typed->second : row.editText;
    QList<QStandardItem*> items{
        new QStandardItem(Text(row.name)), new QStandardItem(Text(row.kind)),
        new QStandardItem(
            Text(typed != form_.typed.end() ? window::TypedShown(node, edit) : row.value))};
    for (QStandardItem* item : items) {
      item->setData(QVariant::fromValue(shown.id), kRowRole);
      item->setEditable(false);
      // A member the game ignores is greyed, as a disabled control's text.
      if (row.shadowed) item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    }
    items[kValueColumn]->setData(Text(edit), kEditTextRole);
    items[kValueColumn]->setEditable(row.editable);
    // A container not opened yet holds one empty row, so that it shows the sign that opens it.
    if (shown.closed && node.size > 0) {
      auto* placeholder = new QStandardItem;
      placeholder->setEditable(false);
      items[0]->appendRow(placeholder);
    }
    parent->appendRow(items);
    open.emplace_back(shown.depth, items[0]);
  }
}

void AllValuesDialog::Open(const QModelIndex& index) {
  QStandardItem* item = model_->itemFromIndex(index.siblingAtColumn(0));
  if (item == nullptr || item->rowCount() != 1 || item->child(0)->data(kRowRole).isValid()) return;
  item->removeRow(0);
  AddRows(item, window::OpenedRows(shown_.tree, item->data(kRowRole).value<std::size_t>()));
  FitNames();
}

QStandardItem* AllValuesDialog::ItemOf(std::size_t id) const {
  QStandardItem* found = nullptr;
  ForEachValueItem(model_->invisibleRootItem(), [&](QStandardItem& item) {
    if (item.data(kRowRole).value<std::size_t>() == id) found = &item;
  });
  return found;
}

void AllValuesDialog::Submit() {
  window::Outcome outcome = submit_(window::EditsOf(shown_, form_));
  if (window::DialogCloses(outcome)) {
    written_ = std::move(outcome);
    accept();
    return;
  }
  // A question answered No leaves the dialog as it is: nothing was refused.
  if (!outcome.report) return;
  MarkRefused(outcome.refusedValue, Text(outcome.report->text));
  ShowReport(this, *outcome.report);
}

void AllValuesDialog::MarkRefused(const std::optional<window::RefusedValue>& refused,
                                  const QString& reason) {
  ForEachValueItem(model_->invisibleRootItem(), [](QStandardItem& item) {
    item.setData(QVariant(), Qt::BackgroundRole);
    item.setToolTip(QString());
  });
  const std::optional<std::size_t> wanted =
      refused ? shown_.tree.Find(refused->path) : std::nullopt;
  if (!wanted) return;
  // Hidden by the search: every row shown again. Then each row above it opened.
  if (ItemOf(*wanted) == nullptr) search_->clear();
  for (const std::size_t above : window::RowsAbove(shown_.tree, *wanted)) {
    if (QStandardItem* item = ItemOf(above)) tree_->expand(item->index().siblingAtColumn(0));
  }
  QStandardItem* marked = ItemOf(*wanted);
  if (marked == nullptr) return;
  marked->setBackground(kRefusedColour);
  marked->setToolTip(reason);
  // Focused, not selected: the selection's colour would hide the mark.
  tree_->clearSelection();
  tree_->scrollTo(marked->index());
  tree_->selectionModel()->setCurrentIndex(marked->index(), QItemSelectionModel::NoUpdate);
  tree_->setFocus();
}

bool AllValuesDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const std::optional<char32_t> typed = TypedCharacter(static_cast<const QKeyEvent&>(*event));
    if (typed) {
      const auto box = std::find(named_.begin(), named_.end(), watched);
      if (box != named_.end() &&
          !window::PassesNamedKeyFilter(static_cast<std::size_t>(box - named_.begin()), *typed))
        return true;
      if (box == named_.end() && editing_ && shown_.tree.Holds(*editing_) &&
          !window::PassesValueKeyFilter(shown_.tree.Node(*editing_), *typed))
        return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::optional<window::Outcome> EditAllValues(window::AllValues shown, const AllValuesSubmit& submit,
                                             QWidget* parent) {
  AllValuesDialog dialog(std::move(shown), submit, parent);
  return RunDialog(dialog, Hook());
}

void SetAllValuesDialogHook(AllValuesDialogHook hook) { Hook() = std::move(hook); }

}  // namespace quillmarch::qt
