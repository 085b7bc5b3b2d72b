#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace quillmarch::win32 {

// The program's UTF-8 text as the Win32 API's wide text, and back.
inline std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

inline std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// UTF-8 text for a multi-line edit box, which breaks lines at CR LF only.
inline std::wstring EditBoxText(std::string_view utf8) {
  std::wstring wide;
  for (const wchar_t c : Wide(utf8)) {
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  return wide;
}

// A control's text, as UTF-8.
inline std::string TextOfControl(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Utf8(text);
}

}  // namespace quillmarch::win32
