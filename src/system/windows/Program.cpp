/*
 * Gives the program its arguments in UTF-8, taken from the wide command line instead of main's
 * parameters, and sets the console's input and output to UTF-8.
 */
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <filesystem>

#include "system/Files.h"
#include "system/Program.h"

namespace quillmarch {

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // Entry 0 is the program's own name.
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromPath(std::filesystem::path(wide[i])));
  LocalFree(wide);
  return arguments;
}

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

}  // namespace quillmarch
