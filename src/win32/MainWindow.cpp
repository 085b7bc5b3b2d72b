/*
 * Runs the main window: builds its native controls from the presenter's table, turns Windows
 * messages into controller calls and puts outcomes back into boxes, tooltips and reports.
 * WindowProc hands the window's messages to OnMessage, while ControlProc sees a control's messages
 * before the control does, and Run takes a few keys before either. Ticks and texts live in the
 * controls themselves, and State reads them afresh when a decision needs them. A Control value is
 * the index into controls_ and tips_ and, with an offset, the control's id, so these must stay in
 * step.
 */
#include "MainWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "AllValuesDialog.h"
#include "HistoryDialog.h"
#include "Reports.h"
#include "RescueDialog.h"
#include "Resources.h"
#include "SlotMenu.h"
#include "StaffDialog.h"
#include "Text.h"

namespace quillmarch::win32 {
namespace {

using window::Control;
using window::ControlKind;

constexpr wchar_t kClassName[] = L"QuillmarchWindow";
constexpr UINT_PTR kSubclassId = 1;
// A control's id: this plus its place in the presenter's table.
constexpr int kFirstControlId = 100;
// The widest a tooltip grows before it wraps, at 96 dots per inch.
constexpr int kTipWidth = 600;

bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
// BM_SETCHECK sends no BN_CLICKED, so OnCommand does not run: the caller does any follow-up, such
// as UpdateTabStops, itself.
void SetChecked(HWND button, bool checked) {
  SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The window class and styles of each kind of control.
std::pair<const wchar_t*, DWORD> ClassAndStyle(ControlKind kind) {
  switch (kind) {
    case ControlKind::kGroup:
      return {L"BUTTON", BS_GROUPBOX};
    case ControlKind::kEdit:
      return {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL};
    case ControlKind::kButton:
      return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON};
    case ControlKind::kRadio:
      // The automatic styles change their own tick before BN_CLICKED is sent, so OnCommand already
      // reads the new state.
      return {L"BUTTON", WS_TABSTOP | BS_AUTORADIOBUTTON};
    case ControlKind::kCheck:
      return {L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX};
    case ControlKind::kLabel:
      return {L"STATIC", SS_LEFT};
    case ControlKind::kPicture:
      // Stretched to its place: it spans the window, which a caption may widen.
      // A tab stop: it links to the home page, which the keyboard reaches too.
      return {L"STATIC", WS_TABSTOP | SS_BITMAP | SS_NOTIFY | SS_REALSIZECONTROL};
  }
  return {L"STATIC", 0};
}

// Null until WindowProc has stored the pointer during WM_NCCREATE.
MainWindow* Self(HWND window) {
  return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

// The presenter starts before any window exists, so its outcome is kept in started_ and its report
// waits for Run, when there is a window to show it over.
MainWindow::MainWindow(Environment environment)
    : presenter_(std::move(environment)), started_(presenter_.Start()) {
  const auto [red, green, blue] = window::kWindowColour;
  background_ = CreateSolidBrush(RGB(red, green, blue));
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PROGRAM));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background_;
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);

  // A fixed size: no maximise box, no sizing frame.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // The last argument is how WindowProc gets this object while CreateWindowExW is still running.
  // The size of 100 by 100 is provisional: ApplyLayout sets the real one.
  window_ = CreateWindowExW(0, kClassName, Wide(window::kWindowTitle).c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance, this);
  // GetDpiForWindow gives 0 on failure. Falling back to 96 keeps the divisions by dpi_ in
  // ApplyLayout valid.
  dpi_ = GetDpiForWindow(window_) != 0 ? GetDpiForWindow(window_) : 96;
  banner_ = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  MakeControls();
  // Centred on the screen.
  RECT frame{};
  // Read only after MakeControls, whose layout gives the window its final size. A frame 800 wide
  // on a screen 1920 wide is placed at (1920 - 800) / 2 = 560.
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

MainWindow::~MainWindow() {
  if (font_ != nullptr) DeleteObject(font_);
  if (banner_ != nullptr) DeleteObject(banner_);
  if (background_ != nullptr) DeleteObject(background_);
}

// Turns a length at 96 dots per inch into pixels, rounded to the nearest: 25 becomes 38 at 144
// dots per inch, from 37.5.
int MainWindow::Scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

HWND MainWindow::Handle(Control control) const {
  return controls_[static_cast<std::size_t>(control)];
}

void MainWindow::MakeControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const window::ControlInfo& info : window::Controls()) {
    const auto [className, style] = ClassAndStyle(info.kind);
    const DWORD extended = info.kind == ControlKind::kEdit ? WS_EX_CLIENTEDGE : 0;
    // Placed and given the font by ApplyLayout, once every control is there.
    const HWND control = CreateWindowExW(extended, className, Wide(info.caption).c_str(),
                                         WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(
                                             kFirstControlId + static_cast<int>(info.control))),
                                         instance, nullptr);
    // The object travels as the subclass's reference data and comes back to ControlProc as its
    // last argument. Until the next line stores the handle, ControlProc does not find the control
    // and passes its messages on.
    SetWindowSubclass(control, ControlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    controls_[static_cast<std::size_t>(info.control)] = control;
  }
  // Needs all of controls_ filled, since it places every one. tooltip_ is still null here, so its
  // width is set separately below.
  ApplyLayout(std::nullopt);
  SendMessageW(Handle(Control::kBanner), STM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(banner_));
  // This changes the window class, not one control, so the labels, which are STATIC too, share the
  // hand. Without SS_NOTIFY they let the mouse through to the parent, which keeps its arrow.
  SetClassLongPtrW(Handle(Control::kBanner), GCLP_HCURSOR,
                   reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, IDC_HAND)));

  const window::WindowState start = window::WindowState::Initial();
  SetChecked(Handle(Control::kOfflineRadio), !start.onlineChecked);
  for (std::size_t i = 0; i < window::kSlotChecks.size(); ++i)
    SetChecked(Handle(window::kSlotChecks[i].first), start.slotChecks[i]);
  ShowWindow(Handle(Control::kPathEdit), start.myPathChecked ? SW_SHOW : SW_HIDE);

  // Tab goes through the controls in the order of the window's tab order. Each value box's
  // label comes just before it (Tab passes labels by): a screen reader names a box by the
  // label before it.
  HWND previous = HWND_TOP;
  // Each control is put directly behind the previous one in the Z order, which is the order Tab
  // follows. For a button A and then a box B with label L, the result is A, L, B.
  for (const Control control : window::TabOrder()) {
    if (const std::optional<Control> label = window::LabelOf(control)) {
      SetWindowPos(Handle(*label), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      previous = Handle(*label);
    }
    SetWindowPos(Handle(control), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    previous = Handle(control);
  }
  UpdateTabStops();

  tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                             window_, nullptr, instance, nullptr);
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scaled(kTipWidth));
  // SetTip sends to tooltip_, so the first tips can be set only once that window exists.
  SetTip(Control::kOfflineRadio, presenter_.OfflineTip());
  Show(presenter_.SlotTips(State()));
}

// Makes the font for the current dpi_, measures the captions in it, then places all controls and
// sizes the window around them. Without a point the window stays where it is; a scale change
// passes its new corner.
void MainWindow::ApplyLayout(std::optional<POINT> topLeft) {
  // The window's font at this scale: Tahoma 8 points.
  const HFONT old = font_;
  // A negative height asks for the height of the characters rather than of the whole line cell.
  // Eight points give 8 * 96 / 72, rounded to 11 pixels, and 16 pixels at 144 dots per inch.
  font_ = CreateFontW(-MulDiv(8, static_cast<int>(dpi_), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                      FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  // Captions measured in it, in pixels at 96 dots per inch, rounded up.
  const HDC dc = GetDC(window_);
  const HGDIOBJ previous = SelectObject(dc, font_);
  const window::Layout layout = window::LayOut([&](std::string_view caption) {
    const std::wstring text = Wide(caption);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // Adding dpi_ - 1 before dividing rounds up, so a caption is not given less room than it
    // measured. At 144 dots per inch, 100 pixels give (9600 + 143) / 144 = 67, which Scaled turns
    // back into 101.
    const auto unscaled = [this](LONG pixels) {
      return static_cast<int>((pixels * 96 + static_cast<LONG>(dpi_) - 1) /
                              static_cast<LONG>(dpi_));
    };
    return window::Size{unscaled(size.cx), unscaled(size.cy)};
  });
  // The font is taken out of the device context before release, because a GDI object must not be
  // deleted while it is still selected into one.
  SelectObject(dc, previous);
  ReleaseDC(window_, dc);

  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const window::Rect& place = layout.places[i];
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetWindowPos(controls_[i], nullptr, Scaled(place.x), Scaled(place.y), Scaled(place.width),
                 Scaled(place.height), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The old font goes only now, when every control has been given the new one: WM_SETFONT does not
  // copy the font, so a control would otherwise draw with a deleted handle.
  if (old != nullptr) DeleteObject(old);
  if (tooltip_ != nullptr) SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scaled(kTipWidth));

  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  // The layout gives the client area, and the call below grows it by caption and borders at this
  // scale. Its left and top may turn negative, so only the differences are used as the window's
  // size.
  RECT frame{0, 0, Scaled(layout.client.width), Scaled(layout.client.height)};
  AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi_);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (!topLeft) flags |= SWP_NOMOVE;
  SetWindowPos(window_, nullptr, topLeft ? topLeft->x : 0, topLeft ? topLeft->y : 0,
               frame.right - frame.left, frame.bottom - frame.top, flags);
  // WM_SETFONT was sent without a redraw, so the whole window is repainted once here.
  InvalidateRect(window_, nullptr, TRUE);
}

// Keeps the text in tips_ and replaces the control's tool. An empty tip leaves the control with no
// tooltip at all.
void MainWindow::SetTip(Control control, const std::string& tip) {
  std::wstring& text = tips_[static_cast<std::size_t>(control)];
  text = Wide(tip);
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = window_;
  info.uId = reinterpret_cast<UINT_PTR>(Handle(control));
  info.lpszText = text.data();
  // The tool is found by window and id alone, so removing it first works whatever its old text
  // was, and does nothing when there was none. Adding without removing would register the control
  // twice.
  SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  if (!text.empty()) SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// Gives or takes WS_TABSTOP on the source buttons and slot boxes by the current ticks, leaving
// other controls alone. It must run after any change of those ticks, or Tab would stop at the
// wrong one.
void MainWindow::UpdateTabStops() {
  const window::WindowState state = State();
  for (const window::ControlInfo& info : window::Controls()) {
    if (!window::IsSourceButton(info.control) && !window::SlotBoxIndex(info.control)) continue;
    const HWND handle = Handle(info.control);
    LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    style = window::IsTabStop(info.control, state.onlineChecked, state.slotChecks)
                ? (style | WS_TABSTOP)
                : (style & ~WS_TABSTOP);
    SetWindowLongPtrW(handle, GWL_STYLE, style);
  }
}

void MainWindow::SetSlotChecks(const window::SlotChecks& checks) {
  for (std::size_t k = 0; k < checks.size(); ++k)
    SetChecked(Handle(window::kSlotChecks[k].first), checks[k]);
  UpdateTabStops();
}

window::WindowState MainWindow::State() const {
  window::WindowState state;
  for (std::size_t i = 0; i < window::kValueBoxes.size(); ++i)
    state.boxes[i] = TextOfControl(Handle(window::kValueBoxes[i]));
  state.onlineChecked = IsChecked(Handle(Control::kOnlineRadio));
  state.myPathChecked = IsChecked(Handle(Control::kMyPathCheck));
  state.path = TextOfControl(Handle(Control::kPathEdit));
  for (std::size_t i = 0; i < window::kSlotChecks.size(); ++i)
    state.slotChecks[i] = IsChecked(Handle(window::kSlotChecks[i].first));
  return state;
}

window::View::Pressed MainWindow::Show(const window::Outcome& outcome) {
  // A box without a value in the outcome keeps its text. Boxes and tips are written before the
  // report, so the window already shows the new values while the report is up.
  for (std::size_t i = 0; i < window::kValueBoxes.size(); ++i) {
    if (outcome.boxes[i])
      SetWindowTextW(Handle(window::kValueBoxes[i]), Wide(*outcome.boxes[i]).c_str());
  }
  if (!outcome.offlineTip.empty()) SetTip(Control::kOfflineRadio, outcome.offlineTip);
  if (outcome.slotTips) {
    for (std::size_t i = 0; i < window::kSlotChecks.size(); ++i)
      SetTip(window::kSlotChecks[i].first, (*outcome.slotTips)[i]);
  }
  if (!outcome.report) return Pressed::kOk;
  bool rescue = false;
  // Undo is tested first, so the rescue flag counts only when ShowReport returned false.
  if (ShowReport(window_, *outcome.report, &rescue)) return Pressed::kUndo;
  return rescue ? Pressed::kRescue : Pressed::kOk;
}

bool MainWindow::AskYesNo(const std::string& question) {
  // The qualifier reaches the free function: inside the class the bare name would find this member
  // instead.
  return win32::AskYesNo(window_, question);
}

std::optional<window::AchievementAnswer> MainWindow::AskAboutAchievements(
    const window::AchievementQuestion& question) {
  // Over the dialog that asked, where one is open.
  const HWND active = GetActiveWindow();
  return win32::AskAboutAchievements(active != nullptr ? active : window_, question);
}

std::optional<std::string> MainWindow::AskForSlotFile(bool save, const std::string& suggested) {
  return win32::AskForSlotFile(window_, save, suggested);
}

std::optional<window::Outcome> MainWindow::RunStaff(const std::vector<StaffMember>& staff,
                                                    const StaffSubmit& submit) {
  return EditStaff(window_, font_, static_cast<int>(dpi_), staff, submit);
}

std::optional<window::Outcome> MainWindow::RunAllValues(window::AllValues values,
                                                        const AllValuesSubmit& submit) {
  return EditAllValues(window_, font_, static_cast<int>(dpi_), values, submit);
}

std::optional<window::Outcome> MainWindow::RunRescue(const window::RescueChoice& opened,
                                                     const RescueCall& preview,
                                                     const RescueCall& write) {
  return win32::RunRescue(window_, font_, static_cast<int>(dpi_), opened, preview, write);
}

std::optional<window::Outcome> MainWindow::RunHistory(const window::HistoryChoice& opened,
                                                      const HistoryCalls& calls) {
  return win32::RunHistory(window_, font_, static_cast<int>(dpi_), opened, calls);
}

// Carries out a control's action, whether it comes from WM_COMMAND, from a key on the banner or
// from a shortcut in Run. Ticks have already changed by then.
void MainWindow::OnCommand(Control control) {
  switch (control) {
    case Control::kReadButton:
      controller_.Read();
      break;
    case Control::kWriteButton:
      controller_.Write();
      break;
    case Control::kStaffButton:
      controller_.Staff();
      break;
    case Control::kAllValuesButton:
      controller_.AllValues();
      break;
    case Control::kMyPathCheck: {
      const HWND path = Handle(Control::kPathEdit);
      // The box is flipped from its present visibility rather than set from the tick, so the two
      // agree only while nothing else shows or hides it.
      ShowWindow(path, IsWindowVisible(path) ? SW_HIDE : SW_SHOW);
      Show(presenter_.SlotTips(State()));  // the tooltips follow the chosen source
      break;
    }
    case Control::kOfflineRadio:
    case Control::kOnlineRadio:
      UpdateTabStops();
      Show(presenter_.SlotTips(State()));
      break;
    case Control::kSlot1Check:
    case Control::kSlot2Check:
    case Control::kSlot3Check:
    case Control::kSlot4Check:
    case Control::kSlot5Check:
    case Control::kSlotAutoCheck:
      UpdateTabStops();  // the checked box is the slot boxes' stop
      break;
    case Control::kBanner:
      // ShellExecute gives a value above 32 where a program took the address.
      if (reinterpret_cast<INT_PTR>(ShellExecuteW(window_, L"open",
                                                  Wide(window::BannerAddress()).c_str(), nullptr,
                                                  nullptr, SW_SHOWNORMAL)) <= 32)
        ShowReport(window_, window::Report::Failed(window::BannerNotOpened()));
      break;
    default:
      break;
  }
}

// Nothing happens when the menu is dismissed. The chosen number indexes the same items that were
// shown.
void MainWindow::OnSlotMenu(Slot slot, POINT at) {
  const std::vector<window::SlotMenuItem> items = window::SlotMenuOf(slot);
  if (const std::optional<std::size_t> chosen = ShowSlotMenu(window_, items, at))
    controller_.SlotMenu(slot, items[*chosen]);
}

// Starts from an all-clear set and ticks only the target, so the arrow leaves exactly one box
// ticked. The tab stops are updated before the focus moves.
void MainWindow::MoveSlotTick(std::size_t from, bool forward) {
  const std::size_t to = window::SlotArrowTarget(from, forward);
  window::SlotChecks checks{};
  checks[to] = true;
  SetSlotChecks(checks);
  SetFocus(Handle(window::kSlotChecks[to].first));
}

void MainWindow::MoveByArrow(Control from, bool forward) {
  // The test lets the search pass over controls that are hidden or disabled, such as the path box
  // while it is not shown.
  const std::optional<Control> next = window::ArrowTarget(from, forward, [this](Control c) {
    const HWND handle = Handle(c);
    return IsWindowVisible(handle) && IsWindowEnabled(handle);
  });
  if (!next) return;
  SetFocus(Handle(*next));
  // Among the source buttons the tick follows the focus. Both are written, so that exactly one is
  // ticked.
  if (window::IsSourceButton(*next)) {
    SetChecked(Handle(Control::kOfflineRadio), *next == Control::kOfflineRadio);
    SetChecked(Handle(Control::kOnlineRadio), *next == Control::kOnlineRadio);
    UpdateTabStops();
  }
}

// A value means the message is finished and the control does not see it; nullopt passes it on to
// the control's own handling.
std::optional<LRESULT> MainWindow::OnControlMessage(Control control, UINT message, WPARAM w) {
  const ControlKind kind = window::InfoOf(control).kind;
  // The banner, a link, takes the arrow keys as the buttons do.
  const bool button = kind == ControlKind::kButton || kind == ControlKind::kRadio ||
                      kind == ControlKind::kCheck || control == Control::kBanner;
  if (control == Control::kBanner) {
    if (const std::optional<LRESULT> handled = OnBannerMessage(message, w)) return handled;
  }
  if (message == WM_CHAR && kind == ControlKind::kEdit &&
      !window::PassesKeyFilter(control, static_cast<char32_t>(w)))
    return 0;
  const std::optional<std::size_t> slotBox = window::SlotBoxIndex(control);
  // A left click on a slot box makes it the one choice; the focus coming by the keyboard and a
  // right click leave the ticks alone.
  // Space makes it the one choice too (a box focused by a right click, then ticked).
  const bool space = message == WM_KEYDOWN && w == VK_SPACE;
  // This runs before the message reaches the button, which toggles its own tick when the click or
  // key press completes. What is set here is the state that this toggle starts from.
  if ((message == WM_LBUTTONDOWN || space) && slotBox)
    SetSlotChecks(window::EnterSlotCheck(State().slotChecks, *slotBox));
  // Without DLGC_WANTARROWS, IsDialogMessageW would use the arrow keys itself to move the focus,
  // and the key handling below would not see them.
  if (message == WM_GETDLGCODE && button) return DLGC_WANTARROWS | DLGC_BUTTON;
  if (message == WM_KEYDOWN && button) {
    if (w == VK_RIGHT || w == VK_DOWN || w == VK_LEFT || w == VK_UP) {
      const bool forward = w == VK_RIGHT || w == VK_DOWN;
      if (slotBox)
        MoveSlotTick(*slotBox, forward);
      else
        MoveByArrow(control, forward);
      return 0;
    }
  }
  return std::nullopt;
}

std::optional<LRESULT> MainWindow::OnBannerMessage(UINT message, WPARAM w) {
  const HWND banner = Handle(Control::kBanner);
  switch (message) {
    case WM_KEYDOWN:
      if (w != VK_SPACE) break;
      OnCommand(Control::kBanner);
      return 0;
    // The focus rectangle depends on who has the focus, so both changes ask for a repaint.
    // Breaking out lets the control handle the message as well.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(banner, nullptr, FALSE);
      break;
    case WM_PAINT: {
      // The picture as the control paints it, then the focus shown over it.
      DefSubclassProc(banner, message, w, 0);
      if (GetFocus() == banner) {
        RECT place{};
        GetClientRect(banner, &place);
        InflateRect(&place, -2, -2);
        const HDC dc = GetDC(banner);
        DrawFocusRect(dc, &place);
        ReleaseDC(banner, dc);
      }
      return 0;
    }
    default:
      break;
  }
  return std::nullopt;
}

LRESULT CALLBACK MainWindow::ControlProc(HWND control, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                         DWORD_PTR self) {
  auto* window = reinterpret_cast<MainWindow*>(self);
  // The position in controls_ is the Control value, so the search turns a handle back into its
  // control.
  const auto at = std::find(window->controls_.begin(), window->controls_.end(), control);
  if (at != window->controls_.end()) {
    const auto which = static_cast<Control>(at - window->controls_.begin());
    if (const std::optional<LRESULT> handled = window->OnControlMessage(which, message, w))
      return *handled;
  }
  return DefSubclassProc(control, message, w, l);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND: {
      // Ids below the first control's come out negative and are ignored, such as IDOK, 1 - 100 =
      // -99, which IsDialogMessageW sends for Return. An edit box's notifications fail the code
      // test.
      const int id = LOWORD(w) - kFirstControlId;
      const int code = HIWORD(w);
      if (id >= 0 && id < static_cast<int>(controls_.size()) &&
          (code == BN_CLICKED || code == STN_CLICKED))
        OnCommand(static_cast<Control>(id));
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      // Labels, check and radio buttons and the group lie on the window's sky blue.
      const auto dc = reinterpret_cast<HDC>(w);
      SetBkMode(dc, TRANSPARENT);
      // An edit box that is disabled or read-only asks for its colours with this message too. The
      // path box takes the default brush, not the window's.
      if (reinterpret_cast<HWND>(l) == Handle(Control::kPathEdit)) break;
      return reinterpret_cast<LRESULT>(background_);
    }
    case WM_CONTEXTMENU: {
      // A slot box's menu: by a right click where the mouse is, by the keyboard below the box.
      const auto from = reinterpret_cast<HWND>(w);
      for (const auto& [control, slot] : window::kSlotChecks) {
        if (Handle(control) != from) continue;
        // Screen coordinates can be negative on a monitor left of or above the main one. The cast
        // to short keeps the sign: a low word of 65336 is -200.
        POINT at{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
        if (l == -1) {
          RECT box{};
          GetWindowRect(from, &box);
          at = {box.left, box.bottom};
        }
        OnSlotMenu(slot, at);
        return 0;
      }
      break;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: laid out again at that scale, where the system
      // suggests.
      dpi_ = HIWORD(w);
      const auto* suggested = reinterpret_cast<const RECT*>(l);
      // Only the corner of the suggested rectangle is used; the size comes from the new layout.
      // dpi_ must already be the new one, since the font and Scaled work from it.
      ApplyLayout(POINT{suggested->left, suggested->top});
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    // Set here because CreateWindowExW has not returned yet, and OnMessage already hands window_
    // to DefWindowProcW for this very message. The few messages that come before it take the
    // default path below.
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  MainWindow* self = Self(window);
  if (self == nullptr) return DefWindowProcW(window, message, w, l);
  return self->OnMessage(message, w, l);
}

int MainWindow::Run(int show) {
  ShowWindow(window_, show);
  UpdateWindow(window_);
  // Shown once the window is visible, so the report has its owner on the screen. The focus is set
  // afterwards, when the report is closed.
  if (started_.report) Show(started_);
  const HWND cash = Handle(Control::kCashEdit);
  SetFocus(cash);
  // Selects the whole text, so that typing replaces it.
  SendMessageW(cash, EM_SETSEL, 0, -1);
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 on an error, and either ends the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Return on a push button clicks it (the presenter's rule); the window's own dialog keys
    // do the rest.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
      // A handle that is not among the controls falls through to the dialog keys. The banner is
      // not a button and knows no BM_CLICK, so its action is called directly.
      const auto at = std::find(controls_.begin(), controls_.end(), message.hwnd);
      if (at != controls_.end() &&
          window::ReturnClicks(static_cast<Control>(at - controls_.begin()))) {
        if (message.hwnd == Handle(Control::kBanner))
          OnCommand(Control::kBanner);
        else
          SendMessageW(message.hwnd, BM_CLICK, 0, 0);
        continue;
      }
    }
    // For a letter key, wParam holds the capital letter's code whatever Shift does, so the
    // constant must be a capital. GetKeyState is negative while the key is down. Skipping the rest
    // of the loop keeps the focused box from receiving a control character.
    if (message.message == WM_KEYDOWN &&
        message.wParam == static_cast<WPARAM>(window::kAllValuesShortcutLetter) &&
        GetKeyState(VK_CONTROL) < 0) {
      OnCommand(Control::kAllValuesButton);
      continue;
    }
    if (message.message == WM_KEYDOWN &&
        message.wParam == static_cast<WPARAM>(window::kHistoryShortcutLetter) &&
        GetKeyState(VK_CONTROL) < 0) {
      controller_.History();
      continue;
    }
    // When this returns true the message has been dealt with, dispatching included, so sending it
    // on would handle it twice.
    if (IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The message left over is WM_QUIT, whose wParam is the code given to PostQuitMessage, here 0.
  return static_cast<int>(message.wParam);
}

}  // namespace quillmarch::win32
