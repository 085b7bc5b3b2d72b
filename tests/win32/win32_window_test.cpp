// The Win32 window's layout at two scales: moved to a monitor of another scale (the system
// sends WM_DPICHANGED), it lays itself out again there, as it did at start. Needs a display
// (scripts/test-windows.sh runs it under Xvfb).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "MainWindow.h"
#include "TestSupport.h"

namespace quillmarch::win32 {
namespace {

// A control's id: the window numbers its controls from 100 in the presenter's order.
int ControlId(window::Control control) { return 100 + static_cast<int>(control); }

struct Scale {
  RECT client;
  RECT readButton;       // in client coordinates; its column never moves
  RECT allValuesButton;  // the rightmost control
  LONG fontHeight;
};

RECT PlaceOf(HWND window, window::Control control) {
  RECT place{};
  GetWindowRect(GetDlgItem(window, ControlId(control)), &place);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

Scale ScaleOf(HWND window) {
  Scale scale{};
  GetClientRect(window, &scale.client);
  scale.readButton = PlaceOf(window, window::Control::kReadButton);
  scale.allValuesButton = PlaceOf(window, window::Control::kAllValuesButton);
  const HWND staff = GetDlgItem(window, ControlId(window::Control::kStaffButton));
  const auto font = reinterpret_cast<HFONT>(SendMessageW(staff, WM_GETFONT, 0, 0));
  LOGFONTW logFont{};
  GetObjectW(font, sizeof logFont, &logFont);
  scale.fontHeight = logFont.lfHeight;
  return scale;
}

Scale ChangeDpi(HWND window, UINT dpi, RECT suggested) {
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  return ScaleOf(window);
}

TEST(Win32Window, LaysItselfOutAgainAtAnotherScale) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  const test::TempDir home;
  const MainWindow view(test::HomeAt(home.path()));
  const HWND window = FindWindowW(L"QuillmarchWindow", nullptr);
  ASSERT_NE(window, nullptr);

  const Scale doubled = ChangeDpi(window, 192, RECT{10, 20, 800, 900});
  // The client area holds the doubled layout. (Under Wine the frame keeps the system's scale,
  // so the client area comes out a caption's growth taller than on Windows.)
  EXPECT_GE(doubled.client.bottom, 2 * window::kWindowHeight);
  EXPECT_GE(doubled.client.right, 2 * window::kWindowWidth);
  const window::Rect read = window::InfoOf(window::Control::kReadButton).place;
  EXPECT_EQ(doubled.readButton.left, 2 * read.x);
  EXPECT_EQ(doubled.readButton.top, 2 * read.y);
  EXPECT_EQ(doubled.readButton.right - doubled.readButton.left, 2 * read.width);
  EXPECT_LE(doubled.allValuesButton.right, doubled.client.right);
  EXPECT_EQ(doubled.fontHeight, -MulDiv(8, 192, 72));
  RECT frame{};
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, 10);  // where the system suggested
  EXPECT_EQ(frame.top, 20);

  const Scale back = ChangeDpi(window, 96, RECT{10, 20, 400, 450});
  EXPECT_EQ(back.client.bottom, window::kWindowHeight);
  EXPECT_EQ(back.readButton.left, read.x);
  EXPECT_EQ(back.readButton.right - back.readButton.left, read.width);
  EXPECT_LE(back.allValuesButton.right, back.client.right);
  EXPECT_EQ(back.fontHeight, -MulDiv(8, 96, 72));
}

// The keyboard reaches every action: after Staff (the path box hidden) Tab comes to the banner,
// the link to the home page, and from there around to the checked source button.
TEST(Win32Window, TabReachesTheBanner) {
  const test::TempDir home;
  const MainWindow view(test::HomeAt(home.path()));
  const HWND window = FindWindowW(L"QuillmarchWindow", nullptr);
  ASSERT_NE(window, nullptr);
  const HWND staff = GetDlgItem(window, ControlId(window::Control::kStaffButton));
  const HWND banner = GetDlgItem(window, ControlId(window::Control::kBanner));
  EXPECT_EQ(GetNextDlgTabItem(window, staff, FALSE), banner);
  EXPECT_EQ(GetNextDlgTabItem(window, banner, FALSE),
            GetDlgItem(window, ControlId(window::Control::kOfflineRadio)));
}

}  // namespace
}  // namespace quillmarch::win32
