/*
 * Task dialogs and a message box over the owner window turn the presenter's reports and questions
 * into one plain answer each. The functions convert the texts to wide strings held until the modal
 * call returns, since the dialog structures keep only bare pointers to them. The button pressed is
 * then mapped to the result, and the focus goes back where it was. Closing a task dialog without
 * choosing gives the answer that changes nothing: no undo, no rescue, no Write.
 */
#include "Reports.h"

#include <vector>

#include <commctrl.h>

#include "Text.h"

namespace quillmarch::win32 {
namespace {

// Gives the focus back where it was once a report or question closes, as the window's rules
// ask: otherwise no control has it, and the next Tab starts from the top.
class FocusKept {
 public:
  FocusKept() : focused_(GetFocus()) {}
  FocusKept(const FocusKept&) = delete;
  FocusKept& operator=(const FocusKept&) = delete;
  ~FocusKept() {
    // The control may be gone by the time the dialog closes, and GetFocus gives null when no
    // window of this thread had the focus; in both cases nothing is moved.
    if (focused_ != nullptr && IsWindow(focused_) != FALSE) SetFocus(focused_);
  }

 private:
  HWND focused_;
};

}  // namespace

// The result covers Undo only: a press of Rescue also gives false, so a caller that shows a report
// offering it must pass `rescue` to tell it from OK.
bool ShowReport(HWND owner, const window::Report& report, bool* rescue) {
  constexpr int kUndoButton = 100;
  constexpr int kRescueButton = 102;
  const std::wstring title = Wide(window::kWindowTitle);
  const std::wstring text = Wide(report.text);
  const std::wstring details = Wide(report.details);
  // A failure's details (what it left as it was) follow its message.
  const std::wstring failure = details.empty() ? text : text + L"\n\n" + details;
  const std::wstring cause = Wide(report.cause);
  const std::wstring causeCaption = Wide(window::kCauseCaption);
  const std::wstring undoCaption = Wide(window::kUndoCaption);
  const std::wstring rescueCaption = Wide(window::kRescueCaption);
  std::vector<TASKDIALOG_BUTTON> buttons;
  if (report.offersUndo) buttons.push_back({kUndoButton, undoCaption.c_str()});
  if (report.offersRescue) buttons.push_back({kRescueButton, rescueCaption.c_str()});
  TASKDIALOGCONFIG dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.hwndParent = owner;
  dialog.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
  dialog.dwCommonButtons = TDCBF_OK_BUTTON;
  dialog.nDefaultButton = IDOK;  // Enter closes the report and undoes nothing
  dialog.pszWindowTitle = title.c_str();
  if (report.kind == window::Report::Kind::kFailure) {
    dialog.pszMainIcon = TD_ERROR_ICON;
    dialog.pszContent = failure.c_str();
    // The call that failed and its code, shown when the player opens them.
    if (!cause.empty()) {
      dialog.pszExpandedInformation = cause.c_str();
      dialog.pszCollapsedControlText = causeCaption.c_str();
      dialog.pszExpandedControlText = causeCaption.c_str();
    }
  } else {
    dialog.pszMainInstruction = text.c_str();
    dialog.pszContent = details.c_str();
  }
  // Taken only after the last push_back, since a growing vector would move its storage and leave
  // `pButtons` dangling.
  if (!buttons.empty()) {
    dialog.pButtons = buttons.data();
    dialog.cButtons = static_cast<UINT>(buttons.size());
  }
  // Starts as OK, so a call that sets nothing reads as neither Undo nor Rescue.
  int pressed = IDOK;
  const FocusKept focus;
  TaskDialogIndirect(&dialog, &pressed, nullptr, nullptr);
  if (rescue != nullptr) *rescue = pressed == kRescueButton;
  return pressed == kUndoButton;
}

std::optional<window::AchievementAnswer> AskAboutAchievements(
    HWND owner, const window::AchievementQuestion& question) {
  constexpr int kTurnOffButton = 101;
  const std::wstring title = Wide(window::kWindowTitle);
  const std::wstring text = Wide(question.text);
  const std::wstring turnOff = Wide(window::kTurnAchievementsOffCaption);
  TASKDIALOG_BUTTON off{kTurnOffButton, turnOff.c_str()};
  TASKDIALOGCONFIG dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.hwndParent = owner;
  dialog.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
  dialog.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
  dialog.nDefaultButton = IDNO;
  dialog.pszWindowTitle = title.c_str();
  dialog.pszMainIcon = TD_WARNING_ICON;
  dialog.pszContent = text.c_str();
  if (question.offersTurnOff) {
    dialog.pButtons = &off;
    dialog.cButtons = 1;
  }
  int pressed = IDNO;
  const FocusKept focus;
  // Esc and the close box give IDCANCEL, which matches neither test below and so ends as none,
  // just as No does.
  TaskDialogIndirect(&dialog, &pressed, nullptr, nullptr);
  if (pressed == kTurnOffButton) return window::AchievementAnswer::kTurnOff;
  if (pressed == IDYES) return window::AchievementAnswer::kGoOn;
  return std::nullopt;
}

bool AskYesNo(HWND owner, const std::string& question) {
  const FocusKept focus;
  return MessageBoxW(owner, Wide(question).c_str(), Wide(window::kWindowTitle).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace quillmarch::win32
