/*
 * The slot's popup menu and the file dialog for its export or import each run until the player has
 * chosen, then give the choice or none. Menu ids are built from places in the caller's list, so
 * the index returned names the same item whether it was shown in the submenu or beside it. The
 * file dialog works on wide text and gives the path back as UTF-8.
 */
#include "SlotMenu.h"

#include <commdlg.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "Text.h"

namespace quillmarch::win32 {
namespace {

// A menu, destroyed with the menus it holds.
using Menu = std::unique_ptr<std::remove_pointer_t<HMENU>, decltype(&DestroyMenu)>;

// The menu's ids: the item's index, past 0 (which TrackPopupMenu gives for nothing chosen).
constexpr UINT kFirstItem = 1;

}  // namespace

std::optional<std::size_t> ShowSlotMenu(HWND owner, const std::vector<window::SlotMenuItem>& items,
                                        POINT at) {
  const Menu menu(CreatePopupMenu(), &DestroyMenu);
  HMENU copy = CreatePopupMenu();  // the menu above owns it once appended
  // With MF_POPUP the id argument carries the submenu's handle instead of a number.
  AppendMenuW(menu.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(copy),
              Wide(window::kCopyToSlotItem).c_str());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const window::SlotMenuItem& item = items[i];
    const HMENU under = item.kind == window::SlotMenuItem::Kind::kCopy ? copy : menu.get();
    // Item 2 gets id 3, and 3 - 1 gives 2 back below.
    AppendMenuW(under, MF_STRING | (item.enabled ? 0U : MF_GRAYED),
                kFirstItem + static_cast<UINT>(i), Wide(item.caption).c_str());
  }
  // TPM_RETURNCMD makes the call give the chosen id itself instead of sending the owner a
  // WM_COMMAND.
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
                     at.y, 0, owner, nullptr));
  // Tested before subtracting: the ids are unsigned, so 0 - 1 would wrap to a huge index.
  if (chosen < kFirstItem || chosen - kFirstItem >= items.size()) return std::nullopt;
  return chosen - kFirstItem;
}

std::optional<std::string> AskForSlotFile(HWND owner, bool save, const std::string& suggested) {
  const std::wstring suffix = Wide(window::kSlotFileSuffix);
  // The filter is a run of caption and pattern pairs, each string ended by a NUL and the whole by
  // a second one, which c_str() adds. The NULs are pushed singly because appending a literal stops
  // at its first NUL.
  std::wstring filter = Wide(window::kSlotFileFilter);
  filter.push_back(L'\0');
  filter += L"*." + suffix;
  filter.push_back(L'\0');
  if (!save) {
    filter += Wide(window::kAllFilesFilter);
    filter.push_back(L'\0');
    filter += L"*.*";
    filter.push_back(L'\0');
  }
  std::vector<wchar_t> file(32768, L'\0');
  // Export proposes a file; Import starts in a folder.
  const std::wstring folder = save ? std::wstring() : Wide(suggested);
  const std::wstring name = save ? Wide(suggested) : std::wstring();
  // Copies at most 32767 characters, so the buffer the dialog reads and overwrites still ends in a
  // NUL.
  std::copy(name.begin(),
            name.begin() + static_cast<std::ptrdiff_t>(std::min(name.size(), file.size() - 1)),
            file.begin());
  const std::wstring title = Wide(save ? window::kExportItem : window::kImportItem);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = title.c_str();
  if (!folder.empty()) dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrDefExt = suffix.c_str();
  // Export asks before replacing a file; Import hides "Open as read-only", which means nothing
  // here.
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                 (save ? OFN_OVERWRITEPROMPT : (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  // Zero stands for a cancel and for a dialog that failed alike.
  if (!chosen) return std::nullopt;
  return Utf8(file.data());
}

}  // namespace quillmarch::win32
