/*
 * A modal dialog lists a slot's copies, the mends of the chosen copy as check boxes, and the text
 * of what they would change. DialogProc turns the lists' notifications into the `changed`
 * callback, which reads the controls back, asks `preview` and shows the outcome. Filling the lists
 * can raise those same notifications, so a flag in the shared Dialog state silences them
 * meanwhile. RunRescue owns that state and the window, and hands RunModal what OK does and how a
 * refusal is shown.
 */
#include "RescueDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "DialogWindow.h"
#include "Reports.h"
#include "Text.h"

namespace quillmarch::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuillmarchRescue";
constexpr int kCopiesId = 200;
constexpr int kMendsId = 201;

// The dialog's state while it is open: what a change of the lists asks.
struct Dialog : DialogPress {
  // `mendsToo` is true when another copy was picked, so the mends must be listed anew, and false
  // when a tick changed and the rows must stay. Empty until the first Show is over, which is why
  // DialogProc tests it before calling.
  std::function<void(bool mendsToo)> changed;
  bool filling = false;  // the lists are being filled: their notifications ask nothing
};

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* dialog = DialogStateOf<Dialog>(window, message, l);
  if (dialog == nullptr) return DefWindowProcW(window, message, w, l);
  if (OnPress(*dialog, message, w, l)) return 0;
  if (!dialog->filling && dialog->changed) {
    if (message == WM_COMMAND && LOWORD(w) == kCopiesId && HIWORD(w) == LBN_SELCHANGE) {
      dialog->changed(true);
      return 0;
    }
    if (message == WM_NOTIFY) {
      // WM_NOTIFY comes from other controls too, with other structures behind the common header,
      // so the id and code are tested before any list view field is read. Ticking changes the
      // state image from 1 (0x1000) to 2 (0x2000): the XOR is 0x3000, inside the 0xF000 mask.
      // Merely selecting a row flips bits outside the mask and asks nothing.
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(l);
      // A tick is the item's state image changing.
      if (change->hdr.idFrom == kMendsId && change->hdr.code == LVN_ITEMCHANGED &&
          (change->uChanged & LVIF_STATE) != 0 &&
          ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) != 0) {
        dialog->changed(false);
        return 0;
      }
    }
  }
  return DefWindowProcW(window, message, w, l);
}

// Positions are for the unscaled layout, each list starting 26 below the one before to leave room
// for its caption: mends at 30 + 110 + 26 = 166, changes at 166 + 70 + 26 = 262, total height 262
// + 140 + 48 = 450.
constexpr int kWidth = 640;
constexpr int kCopiesTop = 30;
constexpr int kCopiesHeight = 110;
constexpr int kMendsTop = kCopiesTop + kCopiesHeight + 26;
constexpr int kMendsHeight = 70;
constexpr int kChangesTop = kMendsTop + kMendsHeight + 26;
constexpr int kChangesHeight = 140;
constexpr int kHeight = kChangesTop + kChangesHeight + 48;

class RescueWindow {
 public:
  RescueWindow(HWND owner, HFONT font, int dpi, Dialog& state)
      : window_(owner, font, dpi, kClassName, DialogProc, window::kRescueTitle,
                {0, 0, kWidth, kHeight}, &state) {
    window_.Add(L"STATIC", Wide(window::kRescueCopiesCaption), SS_LEFT,
                {16, kCopiesTop - 18, kWidth - 32, 16}, 0);
    copies_ =
        window_.Add(L"LISTBOX", L"", WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY,
                    {16, kCopiesTop, kWidth - 32, kCopiesHeight}, kCopiesId);
    mendsLabel_ = window_.Add(L"STATIC", Wide(window::kRescueMendsCaption), SS_LEFT,
                              {16, kMendsTop - 18, kWidth - 32, 16}, 0);
    mends_ = window_.Add(WC_LISTVIEWW, L"",
                         WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL,
                         {16, kMendsTop, kWidth - 32, kMendsHeight}, kMendsId);
    ListView_SetExtendedListViewStyle(mends_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = window_.Scaled(kWidth - 60);
    ListView_InsertColumn(mends_, 0, &column);
    window_.Add(L"STATIC", Wide(window::kRescueChangesCaption), SS_LEFT,
                {16, kChangesTop - 18, kWidth - 32, 16}, 0);
    changes_ = window_.Add(
        L"EDIT", L"",
        WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
        {16, kChangesTop, kWidth - 32, kChangesHeight}, 0);
    window_.AddOkCancel(kHeight - 36);
    // A list box doesn't measure its rows, so without an extent wider than the box its horizontal
    // scroll bar would have nothing to scroll.
    SendMessageW(copies_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(window_.Scaled(1600)), 0);
  }

  const DialogWindow& window() const { return window_; }
  HWND copies() const { return copies_; }

  std::optional<std::size_t> Copy() const {
    const LRESULT row = SendMessageW(copies_, LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? std::nullopt : std::optional(static_cast<std::size_t>(row));
  }
  // Show inserts mend i as row i, so the ticks come back in the order of the choice's `mends`.
  std::vector<bool> Mends() const {
    const int count = ListView_GetItemCount(mends_);
    std::vector<bool> ticked(static_cast<std::size_t>(std::max(count, 0)));
    for (int row = 0; row < count; ++row)
      ticked[static_cast<std::size_t>(row)] = ListView_GetCheckState(mends_, row) != 0;
    return ticked;
  }

  void Show(const window::RescueChoice& choice, bool mendsToo, Dialog& state) {
    state.filling = true;
    // The copies are listed once, on the first call; later previews only move the selection, so
    // the list keeps its scroll position and a row number keeps meaning the same copy.
    if (SendMessageW(copies_, LB_GETCOUNT, 0, 0) == 0) {
      for (const std::string& copy : choice.copies)
        SendMessageW(copies_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(copy).c_str()));
    }
    if (choice.chosen) SendMessageW(copies_, LB_SETCURSEL, *choice.chosen, 0);
    // Rebuilt only for another copy: new rows start unticked, so doing this after a tick would
    // wipe the very tick that was asked about.
    if (mendsToo) {
      ListView_DeleteAllItems(mends_);
      for (std::size_t i = 0; i < choice.mends.size(); ++i) {
        // A named string, because `pszText` takes a writable pointer that must last through the
        // insert.
        std::wstring text = Wide(choice.mends[i]);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = text.data();
        ListView_InsertItem(mends_, &item);
      }
      const int shown = choice.mends.empty() ? SW_HIDE : SW_SHOW;
      ShowWindow(mends_, shown);
      ShowWindow(mendsLabel_, shown);
    }
    SetChanges(choice.changes);
    // OK needs a copy to write, so it is greyed while no row is selected.
    EnableWindow(GetDlgItem(window_.dialog(), kOk), Copy().has_value() ? TRUE : FALSE);
    state.filling = false;
  }

  void SetChanges(const std::string& text) { SetWindowTextW(changes_, EditBoxText(text).c_str()); }

 private:
  DialogWindow window_;
  HWND copies_ = nullptr;
  HWND mendsLabel_ = nullptr;
  HWND mends_ = nullptr;
  HWND changes_ = nullptr;
};

}  // namespace

std::optional<window::Outcome> RunRescue(HWND owner, HFONT font, int dpi,
                                         const window::RescueChoice& opened,
                                         const RescueCall& preview, const RescueCall& write) {
  // Declared before the window, which is given its address: locals are destroyed in reverse order,
  // so the state outlives the window.
  Dialog state;
  RescueWindow shown(owner, font, dpi, state);
  // Runs before `changed` is set, so the first filling can't ask for a preview of what `opened`
  // already holds.
  shown.Show(opened, true, state);
  state.changed = [&](bool mendsToo) {
    const std::optional<std::size_t> copy = shown.Copy();
    if (!copy) return;
    // After a change of copy the ticks on screen still belong to the previous copy's mends, so
    // none are passed. An outcome with a rescue redraws the dialog; one with only a report puts
    // its text in the changes box and leaves the lists alone.
    const window::Outcome outcome = preview(*copy, mendsToo ? std::vector<bool>() : shown.Mends());
    if (outcome.rescue)
      shown.Show(*outcome.rescue, mendsToo, state);
    else if (outcome.report)
      shown.SetChanges(outcome.report->text);
  };
  return RunModal(
      owner, shown.window(), shown.copies(), state,
      [&] {
        const std::optional<std::size_t> copy = shown.Copy();
        // Without a copy selected nothing is written and an empty outcome goes back.
        return copy ? write(*copy, shown.Mends()) : window::Outcome{};
      },
      [&](const window::Outcome& outcome) {
        if (outcome.report) ShowReport(shown.window().dialog(), *outcome.report);
      });
}

}  // namespace quillmarch::win32
