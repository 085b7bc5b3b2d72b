/*
 * Shows a slot's backups in a modal dialog and lets the user restore one, keep it or change its
 * note. RunHistory fills a HistoryWindow from the opened choice, puts a callback into the shared
 * Dialog state and starts RunModal. DialogProc turns notifications into calls of that callback, or
 * into a pressed value that RunModal's submit answers. Outcomes of keeping and noting come back
 * through Show, which replaces the whole list while the dialog stays open. Entry pointers point
 * into the window's own copy of the choice, so they last only until the next Show.
 */
#include "HistoryDialog.h"

#include <string>

#include "DialogWindow.h"
#include "Reports.h"
#include "Text.h"

namespace quillmarch::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuillmarchHistory";
constexpr int kListId = 300;
constexpr int kKeepId = 301;
constexpr int kSaveNoteId = 302;
constexpr int kNoteId = 303;
constexpr int kRestoreId = 304;

// The dialog's state while it is open: what the list and the buttons beside Restore and Close do.
struct Dialog : DialogPress {
  std::function<void(int id)> command;
  bool filling = false;  // the list is being filled: its notifications do nothing
};

// The order of the tests matters: Restore and Enter are taken out before OnPress sees the message,
// and only what OnPress declines can reach the command callback. Without a state, messages get the
// default handling.
LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* dialog = DialogStateOf<Dialog>(window, message, l);
  if (dialog == nullptr) return DefWindowProcW(window, message, w, l);
  if (message == WM_COMMAND && LOWORD(w) == kRestoreId && HIWORD(w) == BN_CLICKED) {
    dialog->pressed = kOk;  // the dialog's submit: RunModal restores
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(w) == kOk) {
    // Enter: in the note box it saves the note; elsewhere it restores nothing unasked.
    if (GetFocus() == GetDlgItem(window, kNoteId) && dialog->command) dialog->command(kSaveNoteId);
    return 0;
  }
  if (OnPress(*dialog, message, w, l)) return 0;
  if (message == WM_COMMAND && !dialog->filling && dialog->command) {
    const int id = LOWORD(w);
    // The notification code is tested with the id, because a list box also reports focus changes
    // and double clicks under its own id, and those must not run a command.
    if ((id == kListId && HIWORD(w) == LBN_SELCHANGE) ||
        ((id == kKeepId || id == kSaveNoteId) && HIWORD(w) == BN_CLICKED)) {
      dialog->command(id);
      return 0;
    }
  }
  return DefWindowProcW(window, message, w, l);
}

constexpr int kWidth = 680;
constexpr int kListTop = 30;
constexpr int kListHeight = 130;
// Each 26 leaves room for a caption that starts 18 above its box and is 16 high. The details start
// at 30 + 130 + 26 = 186, the note at 186 + 140 + 26 = 352, and the height comes to 352 + 25 + 52
// = 429.
constexpr int kDetailsTop = kListTop + kListHeight + 26;
constexpr int kDetailsHeight = 140;
constexpr int kNoteTop = kDetailsTop + kDetailsHeight + 26;
constexpr int kWideButton = 200;
constexpr int kHeight = kNoteTop + 25 + 52;

class HistoryWindow {
 public:
  HistoryWindow(HWND owner, HFONT font, int dpi, Dialog& state)
      : window_(owner, font, dpi, kClassName, DialogProc, window::kHistoryTitle,
                {0, 0, kWidth, kHeight}, &state) {
    window_.Add(L"STATIC", Wide(window::kHistoryListCaption), SS_LEFT,
                {16, kListTop - 18, kWidth - 32, 16}, 0);
    // LBS_SORT is left out on purpose of the row numbers: row i must stay entry i, since Chosen
    // uses the row as an index.
    list_ =
        window_.Add(L"LISTBOX", L"", WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY,
                    {16, kListTop, kWidth - 32, kListHeight}, kListId);
    window_.Add(L"STATIC", Wide(window::kHistoryDetailsCaption), SS_LEFT,
                {16, kDetailsTop - 18, kWidth - 32, 16}, 0);
    details_ = window_.Add(
        L"EDIT", L"",
        WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
        {16, kDetailsTop, kWidth - 32, kDetailsHeight}, 0);
    window_.Add(L"STATIC", Wide(window::kHistoryNoteCaption), SS_LEFT,
                {16, kNoteTop - 18, kWidth - 32, 16}, 0);
    // The width is 680 - 32 - 200 - 8 = 440, so the box ends at 456 and the button beside it
    // starts at 464.
    note_ = window_.Add(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL,
                        {16, kNoteTop, kWidth - 32 - kWideButton - 8, 23}, kNoteId);
    saveNote_ =
        window_.Add(L"BUTTON", Wide(window::kSaveNoteCaption), WS_TABSTOP | BS_PUSHBUTTON,
                    {kWidth - 16 - kWideButton, kNoteTop - 1, kWideButton, 25}, kSaveNoteId);
    const int buttons = kHeight - 36;
    keep_ = window_.Add(L"BUTTON", Wide(window::kKeepCaption), WS_TABSTOP | BS_PUSHBUTTON,
                        {16, buttons, kWideButton, 25}, kKeepId);
    restore_ = window_.Add(L"BUTTON", Wide(window::kRestoreCaption), WS_TABSTOP | BS_PUSHBUTTON,
                           {kWidth - 16 - 90 - 8 - 140, buttons, 140, 25}, kRestoreId);
    window_.Add(L"BUTTON", Wide(window::kCloseCaption), WS_TABSTOP | BS_PUSHBUTTON,
                {kWidth - 16 - 90, buttons, 90, 25}, kCancel);
    // A list box does not measure its own strings, so it scrolls sideways only as far as the
    // extent given here, in pixels.
    SendMessageW(list_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(window_.Scaled(1600)), 0);
  }

  const DialogWindow& window() const { return window_; }
  HWND list() const { return list_; }

  // LB_GETCURSEL gives LB_ERR when no row is selected. The bound check keeps the row a valid index
  // into choice_.
  std::optional<std::size_t> Chosen() const {
    const LRESULT row = SendMessageW(list_, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR || static_cast<std::size_t>(row) >= choice_.entries.size())
      return std::nullopt;
    return static_cast<std::size_t>(row);
  }
  const window::HistoryEntry* Entry() const {
    const std::optional<std::size_t> chosen = Chosen();
    return chosen ? &choice_.entries[*chosen] : nullptr;
  }
  std::string Note() const { return TextOfControl(note_); }

  // choice_ is replaced before the rows are added, because the rows and ShowChosen both read it.
  // Pointers got from Entry before this call are invalid after it.
  void Show(const window::HistoryChoice& choice, Dialog& state) {
    state.filling = true;
    choice_ = choice;
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    for (const window::HistoryEntry& entry : choice_.entries)
      SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry.line).c_str()));
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the details are refreshed by the direct call below.
    if (choice_.chosen) SendMessageW(list_, LB_SETCURSEL, *choice_.chosen, 0);
    ShowChosen();
    state.filling = false;
  }

  // Sets every control that depends on the selection, overwriting what stands in the note box.
  // Without an entry it shows the choice's empty text, clears the note and disables the four
  // controls that need one.
  void ShowChosen() {
    const window::HistoryEntry* entry = Entry();
    SetWindowTextW(details_,
                   EditBoxText(entry != nullptr ? entry->details : choice_.empty).c_str());
    SetWindowTextW(note_, Wide(entry != nullptr ? entry->note : std::string()).c_str());
    SetWindowTextW(keep_,
                   Wide(entry != nullptr ? entry->KeepCaption() : window::kKeepCaption).c_str());
    EnableWindow(restore_, entry != nullptr && entry->restorable ? TRUE : FALSE);
    for (HWND control : {keep_, note_, saveNote_})
      EnableWindow(control, entry != nullptr ? TRUE : FALSE);
  }

 private:
  DialogWindow window_;
  window::HistoryChoice choice_;
  HWND list_ = nullptr;
  HWND details_ = nullptr;
  HWND note_ = nullptr;
  HWND saveNote_ = nullptr;
  HWND keep_ = nullptr;
  HWND restore_ = nullptr;
};

}  // namespace

std::optional<window::Outcome> RunHistory(HWND owner, HFONT font, int dpi,
                                          const window::HistoryChoice& opened,
                                          const window::View::HistoryCalls& calls) {
  // Declared before the window that is given its address, so it is destroyed after it.
  Dialog state;
  HistoryWindow shown(owner, font, dpi, state);
  shown.Show(opened, state);
  // Keep's and Save note's outcome: the list again, or a refusal over the dialog.
  const auto apply = [&](const window::Outcome& outcome) {
    if (outcome.history)
      shown.Show(*outcome.history, state);
    else if (outcome.report)
      ShowReport(shown.window().dialog(), *outcome.report);
  };
  // Captures by reference, which holds because RunModal returns before these locals end. A list
  // change, or a button with no entry chosen, only refreshes the details.
  state.command = [&](int id) {
    const window::HistoryEntry* entry = shown.Entry();
    if (id == kListId || entry == nullptr) {
      shown.ShowChosen();
      return;
    }
    // Keep passes the opposite of the entry's present mark, so one button both sets and clears it.
    // The entry is not used after apply, which may have replaced the list it points into.
    if (id == kKeepId)
      apply(calls.keep(entry->id, !entry->kept));
    else
      apply(calls.note(entry->id, shown.Note()));
  };
  return RunModal(
      owner, shown.window(), shown.list(), state,
      [&] {
        const window::HistoryEntry* entry = shown.Entry();
        return entry != nullptr ? calls.restore(entry->id) : window::Outcome{};
      },
      [&](const window::Outcome& outcome) {
        if (outcome.report) ShowReport(shown.window().dialog(), *outcome.report);
      });
}

}  // namespace quillmarch::win32
