#include "AllValuesDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "DialogWindow.h"
#include "Reports.h"
#include "Text.h"

namespace quillmarch::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuillmarchAllValues";
constexpr int kFirstNamedId = 10;  // a box for each named value, kNamedValues' order
// The dialog's rows hold two named values, laid out in pixels below: a third needs its room.
static_assert(kNamedValues.size() == 2, "give the new named value its row in the layout");
constexpr int kSearchId = 12;
constexpr int kValueId = 13;
constexpr int kTreeId = 14;
constexpr int kFirstListId = 20;  // research, licences, topics

constexpr UINT_PTR kFilterSubclassId = 1;
// A refused value's background: it stands out, its text stays readable.
constexpr COLORREF kRefusedColour = RGB(255, 205, 205);

// Sizes in pixels at 96 dpi, scaled to the screen's.
constexpr int kWidth = 600;
// Low enough for a 768-pixel screen at 125%, under its caption and above the task bar.
constexpr int kHeight = 556;
constexpr int kListWidth = 184;
constexpr int kListGap = 8;

// The dialog's state while it is open.
struct Dialog : DialogPress {
  const window::AllValues* shown = nullptr;
  window::AllValuesForm form;
  HWND tree = nullptr;
  HWND value = nullptr;
  HWND search = nullptr;
  std::array<HWND, 3> lists{};
  std::optional<std::size_t> selected;  // the row of AllValues::tree the value box shows
  bool refused = false;                 // the value box shows a refused value
  bool filling = false;                 // the view is being filled, not changed by the player
  HBRUSH refusedBrush = CreateSolidBrush(kRefusedColour);
  Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  ~Dialog() { DeleteObject(refusedBrush); }

  std::vector<bool>& Ticks(std::size_t list) {
    return list == 0 ? form.research : list == 1 ? form.platforms : form.topics;
  }
  const std::vector<UnlockChoice>& Choices(std::size_t list) const {
    return list == 0   ? shown->choices.research
           : list == 1 ? shown->choices.platforms
                       : shown->choices.topics;
  }
};

// A row's line in the tree: its name, its value (as typed, where the player typed one) and its
// kind.
std::wstring ItemText(const Dialog& dialog, std::size_t row) {
  const JsonNode& node = dialog.shown->tree.Node(row);
  const window::TreeRow shown = window::RowOf(node);
  const auto typed = dialog.form.typed.find(row);
  const std::string value =
      typed != dialog.form.typed.end() ? window::TypedShown(node, typed->second) : shown.value;
  return Wide(shown.name + (value.empty() ? "" : ": " + value) + "  (" + shown.kind + ")");
}

// The named values' boxes and the value box type only what the presenter's filters pass.
LRESULT CALLBACK FilterProc(HWND box, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
  if (message == WM_CHAR) {
    const auto* dialog = reinterpret_cast<const Dialog*>(data);
    const auto typed = static_cast<char32_t>(w);
    const int id = GetDlgCtrlID(box);
    const bool passes =
        id != kValueId
            ? window::PassesNamedKeyFilter(static_cast<std::size_t>(id - kFirstNamedId), typed)
            : !dialog->selected ||
                  window::PassesValueKeyFilter(dialog->shown->tree.Node(*dialog->selected), typed);
    if (!passes) return 0;
  }
  return DefSubclassProc(box, message, w, l);
}

void ExpandAll(HWND tree, HTREEITEM item) {
  for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
    const HTREEITEM child = TreeView_GetChild(tree, item);
    if (child == nullptr) continue;
    TreeView_Expand(tree, item, TVE_EXPAND);
    ExpandAll(tree, child);
  }
}

// Adds `rows` under `under`, each under the last row added above it at a smaller depth; a
// container not opened yet shows the sign that opens it, and gets its rows when opened.
void InsertRows(Dialog& dialog, HTREEITEM under, const std::vector<window::ShownRow>& rows) {
  std::vector<std::pair<std::size_t, HTREEITEM>> open;  // depth, item
  for (const window::ShownRow& row : rows) {
    while (!open.empty() && open.back().first >= row.depth) open.pop_back();
    std::wstring text = ItemText(dialog, row.id);
    TVINSERTSTRUCTW insert{};
    insert.hParent = open.empty() ? under : open.back().second;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = text.data();
    insert.item.lParam = static_cast<LPARAM>(row.id);
    if (row.closed && dialog.shown->tree.Node(row.id).size > 0) {
      insert.item.mask |= TVIF_CHILDREN;
      insert.item.cChildren = 1;
    }
    open.emplace_back(row.depth, TreeView_InsertItem(dialog.tree, &insert));
  }
}

// Fills the tree with the rows the search keeps; the whole save opens at its top two levels,
// a search shows all it kept.
void FillTree(Dialog& dialog) {
  dialog.filling = true;
  SendMessageW(dialog.tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(dialog.tree);
  const std::string needle = TextOfControl(dialog.search);
  InsertRows(dialog, TVI_ROOT, window::ShownRows(dialog.shown->tree, needle));
  // Expanded once filled: a parent opens only once it has children.
  if (needle.empty())
    TreeView_Expand(dialog.tree, TreeView_GetRoot(dialog.tree), TVE_EXPAND);
  else
    ExpandAll(dialog.tree, TreeView_GetRoot(dialog.tree));
  SendMessageW(dialog.tree, WM_SETREDRAW, TRUE, 0);
  dialog.filling = false;
}

std::size_t RowOfItem(HWND tree, HTREEITEM item) {
  TVITEMW data{};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  TreeView_GetItem(tree, &data);
  return static_cast<std::size_t>(data.lParam);
}

// A container opened for the first time gets its rows.
void OnExpanding(Dialog& dialog, const NMTREEVIEWW& change) {
  const HTREEITEM item = change.itemNew.hItem;
  if ((change.action & TVE_EXPAND) == 0 || TreeView_GetChild(dialog.tree, item) != nullptr) return;
  const bool filling = dialog.filling;
  dialog.filling = true;
  InsertRows(dialog, item, window::OpenedRows(dialog.shown->tree, RowOfItem(dialog.tree, item)));
  dialog.filling = filling;
}

// The selected row's value in the value box: as typed, or as its editor starts; the box takes
// no text for an object or array.
void ShowSelected(Dialog& dialog, HTREEITEM item) {
  dialog.selected = item != nullptr ? std::optional(RowOfItem(dialog.tree, item)) : std::nullopt;
  const std::optional<window::TreeRow> row =
      dialog.selected ? std::optional(window::RowOf(dialog.shown->tree.Node(*dialog.selected)))
                      : std::nullopt;
  const auto typed =
      dialog.selected ? dialog.form.typed.find(*dialog.selected) : dialog.form.typed.end();
  dialog.filling = true;
  SetWindowTextW(dialog.value, Wide(typed != dialog.form.typed.end() ? typed->second
                                    : row                            ? row->editText
                                                                     : "")
                                   .c_str());
  dialog.filling = false;
  EnableWindow(dialog.value, row && row->editable ? TRUE : FALSE);
  dialog.refused = false;
  InvalidateRect(dialog.value, nullptr, TRUE);
}

// The value box's text kept in the form, and shown in the tree's line.
void KeepTyped(Dialog& dialog) {
  if (dialog.filling || !dialog.selected) return;
  dialog.form.typed[*dialog.selected] = TextOfControl(dialog.value);
  std::wstring text = ItemText(dialog, *dialog.selected);
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = TreeView_GetSelection(dialog.tree);
  item.pszText = text.data();
  TreeView_SetItem(dialog.tree, &item);
}

// What a list view's notification says: a held id stays ticked, a tick is kept in the form.
LRESULT OnListNotify(Dialog& dialog, std::size_t list, const NMLISTVIEW& change) {
  if ((change.uChanged & LVIF_STATE) == 0 || change.iItem < 0) return FALSE;
  const auto item = static_cast<std::size_t>(change.iItem);
  const bool checked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
  const bool held = item < dialog.Choices(list).size() && dialog.Choices(list)[item].held;
  // Unlock gives, it never takes: what the company holds can't be unticked.
  if (change.hdr.code == LVN_ITEMCHANGING)
    return !dialog.filling && held && !checked && (change.uNewState & LVIS_STATEIMAGEMASK) != 0;
  if (!dialog.filling && item < dialog.Ticks(list).size()) dialog.Ticks(list)[item] = checked;
  return FALSE;
}

LRESULT OnNotify(Dialog& dialog, NMHDR& header) {
  if (header.idFrom == kTreeId && header.code == TVN_ITEMEXPANDINGW) {
    OnExpanding(dialog, reinterpret_cast<const NMTREEVIEWW&>(header));
    return FALSE;
  }
  if (header.idFrom == kTreeId && header.code == TVN_SELCHANGEDW) {
    if (!dialog.filling)
      ShowSelected(dialog, reinterpret_cast<const NMTREEVIEWW&>(header).itemNew.hItem);
    return 0;
  }
  const auto list = static_cast<std::size_t>(header.idFrom - kFirstListId);
  if (header.idFrom >= kFirstListId && list < dialog.lists.size() &&
      (header.code == LVN_ITEMCHANGING || header.code == LVN_ITEMCHANGED))
    return OnListNotify(dialog, list, reinterpret_cast<const NMLISTVIEW&>(header));
  if (header.idFrom >= kFirstListId && list < dialog.lists.size() && header.code == NM_CUSTOMDRAW) {
    // What the company holds is drawn greyed, as a disabled item: ticked, and fixed.
    auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    const auto item = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && item < dialog.Choices(list).size() &&
        dialog.Choices(list)[item].held) {
      draw.clrText = GetSysColor(COLOR_GRAYTEXT);
      return CDRF_NEWFONT;
    }
    return CDRF_DODEFAULT;
  }
  return 0;
}

void OnCommand(Dialog& dialog, HWND from, int id, int code) {
  const auto named = static_cast<std::size_t>(id - kFirstNamedId);
  if (code == EN_CHANGE && id >= kFirstNamedId && named < dialog.form.named.size()) {
    dialog.form.named[named] = TextOfControl(from);
  } else if (code == EN_CHANGE && id == kSearchId) {
    FillTree(dialog);
    ShowSelected(dialog, TreeView_GetSelection(dialog.tree));
  } else if (code == EN_CHANGE && id == kValueId) {
    KeepTyped(dialog);
  }
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* dialog = DialogStateOf<Dialog>(window, message, l);
  if (dialog == nullptr) return DefWindowProcW(window, message, w, l);
  if (OnPress(*dialog, message, w, l)) return 0;
  if (message == WM_COMMAND) {
    OnCommand(*dialog, reinterpret_cast<HWND>(l), LOWORD(w), HIWORD(w));
    return 0;
  }
  if (message == WM_NOTIFY) return OnNotify(*dialog, *reinterpret_cast<NMHDR*>(l));
  if (message == WM_CTLCOLOREDIT && dialog->refused && reinterpret_cast<HWND>(l) == dialog->value) {
    SetBkColor(reinterpret_cast<HDC>(w), kRefusedColour);
    return reinterpret_cast<LRESULT>(dialog->refusedBrush);
  }
  return DefWindowProcW(window, message, w, l);
}

// The dialog window over its owner's top left corner. Each box's label is made just before
// it, so that a screen reader names the box by it.
class AllValuesWindow {
 public:
  AllValuesWindow(HWND owner, HFONT font, int dpi, Dialog& state)
      : shrink_(Shrink(owner, dpi)),
        window_(owner, font, dpi, kClassName, DialogProc, window::kAllValuesTitle,
                {0, 0, kWidth, kHeight - shrink_}, &state),
        state_(state) {
    AddNamedValues();
    AddLists();
    Add(L"STATIC", Wide(window::kAllValuesSearchLabel), SS_LEFT, {16, 259, 100, 16}, 0);
    state_.search = Add(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, {120, 256, 464, 21}, kSearchId);
    Add(L"STATIC", Wide(window::kAllValuesTitle), SS_LEFT, {16, 284, 300, 16}, 0);
    state_.tree = Add(WC_TREEVIEWW, L"",
                      WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                          TVS_SHOWSELALWAYS,
                      {16, 302, 568, 178 - shrink_}, kTreeId);
    Add(L"STATIC", Wide(window::kAllValuesColumns[2]), SS_LEFT, {16, 491 - shrink_, 100, 16}, 0);
    state_.value =
        Add(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, {120, 488 - shrink_, 464, 21}, kValueId);
    SetWindowSubclass(state_.value, FilterProc, kFilterSubclassId,
                      reinterpret_cast<DWORD_PTR>(&state_));
    EnableWindow(state_.value, FALSE);
    window_.AddOkCancel(520 - shrink_);
    FillTree(state_);
  }

  const DialogWindow& window() const { return window_; }
  HWND dialog() const { return window_.dialog(); }

 private:
  // How much shorter than its design the tree is made, so that the dialog fits the work area
  // (a 768-pixel screen at 144 dpi): the rows below it move up as much; the tree keeps 4 rows.
  static int Shrink(HWND owner, int dpi) {
    constexpr int kTreeLeast = 70;
    return std::clamp(kHeight - DialogWindow::ClientHeightAvailable(owner, dpi), 0,
                      178 - kTreeLeast);
  }

  int shrink_;
  HWND Add(const wchar_t* className, const std::wstring& text, DWORD extraStyle,
           DialogWindow::Box box, int id) const {
    return window_.Add(className, text, extraStyle, box, id);
  }
  int Scaled(int pixels) const { return window_.Scaled(pixels); }

  // The named values, a row each (60 pixels): one the save has no place for (the hype, without
  // a game in development) disabled, the game's reason under it.
  void AddNamedValues() {
    for (std::size_t i = 0; i < kNamedValues.size() && i < state_.shown->named.size(); ++i) {
      const int top = 12 + 60 * static_cast<int>(i);
      Add(L"STATIC", Wide(kNamedValues[i].caption), SS_LEFT, {16, top + 3, 270, 16}, 0);
      const HWND box = Add(L"EDIT", Wide(state_.form.named[i]), WS_TABSTOP | ES_AUTOHSCROLL,
                           {290, top, 100, 21}, kFirstNamedId + static_cast<int>(i));
      if (!state_.shown->named[i].value) {
        EnableWindow(box, FALSE);
        Add(L"STATIC", Wide(state_.shown->named[i].refusal), SS_LEFT, {16, top + 26, 568, 30}, 0);
      }
      SetWindowSubclass(box, FilterProc, kFilterSubclassId, reinterpret_cast<DWORD_PTR>(&state_));
    }
  }

  // The three lists, each a list view with check boxes: held ids ticked.
  void AddLists() {
    constexpr std::array<std::string_view, 3> kCaptions{
        window::kResearchListLabel, window::kLicenceListLabel, window::kTopicListLabel};
    state_.filling = true;
    for (std::size_t list = 0; list < kCaptions.size(); ++list) {
      const int x = 16 + static_cast<int>(list) * (kListWidth + kListGap);
      Add(L"STATIC", Wide(kCaptions[list]), SS_LEFT, {x, 104, kListWidth, 16}, 0);
      const HWND view = Add(WC_LISTVIEWW, L"",
                            WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER |
                                LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            {x, 122, kListWidth, 124}, kFirstListId + static_cast<int>(list));
      ListView_SetExtendedListViewStyle(view, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
      LVCOLUMNW column{};
      column.mask = LVCF_WIDTH;
      column.cx = Scaled(kListWidth) - GetSystemMetrics(SM_CXVSCROLL) - 4;
      ListView_InsertColumn(view, 0, &column);
      const std::vector<UnlockChoice>& choices = state_.Choices(list);
      for (std::size_t i = 0; i < choices.size(); ++i) {
        std::wstring id = Wide(choices[i].id);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = id.data();
        ListView_InsertItem(view, &item);
        ListView_SetCheckState(view, static_cast<int>(i), choices[i].held ? TRUE : FALSE);
      }
      state_.lists[list] = view;
    }
    state_.filling = false;
  }

  DialogWindow window_;
  Dialog& state_;
};

// The tree item that shows `row`, looked for from `item` down; none where the search hides it.
HTREEITEM ItemOfRow(HWND tree, HTREEITEM item, std::size_t row) {
  for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
    if (RowOfItem(tree, item) == row) return item;
    if (const HTREEITEM found = ItemOfRow(tree, TreeView_GetChild(tree, item), row)) return found;
  }
  return nullptr;
}

// A refused submission: the reason over the dialog, then the refused value selected (the
// search cleared where it hides it) with its box marked and focused.
void ShowRefusal(Dialog& state, HWND dialog, const window::Outcome& outcome) {
  HTREEITEM item = nullptr;
  const std::optional<std::size_t> row =
      outcome.refusedValue ? state.shown->tree.Find(outcome.refusedValue->path) : std::nullopt;
  if (row) {
    if (ItemOfRow(state.tree, TreeView_GetRoot(state.tree), *row) == nullptr)
      SetWindowTextW(state.search, L"");  // fills the tree again, the save's top rows
    // Each row above it opened, which makes its rows.
    for (const std::size_t above : window::RowsAbove(state.shown->tree, *row)) {
      if (const HTREEITEM opened = ItemOfRow(state.tree, TreeView_GetRoot(state.tree), above))
        TreeView_Expand(state.tree, opened, TVE_EXPAND);
    }
    item = ItemOfRow(state.tree, TreeView_GetRoot(state.tree), *row);
  }
  if (item != nullptr) {
    TreeView_SelectItem(state.tree, item);
    TreeView_EnsureVisible(state.tree, item);
    state.refused = true;
    InvalidateRect(state.value, nullptr, TRUE);
  }
  ShowReport(dialog, *outcome.report);
  if (item != nullptr) {
    SetFocus(state.value);
    SendMessageW(state.value, EM_SETSEL, 0, -1);
  }
}

}  // namespace

std::optional<window::Outcome> EditAllValues(HWND owner, HFONT font, int dpi,
                                             const window::AllValues& shown,
                                             const AllValuesSubmit& submit) {
  Dialog state;
  state.shown = &shown;
  state.form = window::FormOf(shown);
  const AllValuesWindow made(owner, font, dpi, state);
  return RunModal(
      owner, made.window(), state.search, state,
      [&] { return submit(window::EditsOf(shown, state.form)); },
      [&](const window::Outcome& outcome) { ShowRefusal(state, made.dialog(), outcome); });
}

}  // namespace quillmarch::win32
