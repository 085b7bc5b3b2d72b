#pragma once

#include <string>
#include <vector>

namespace quillmarch {

// The program's arguments after its name, as UTF-8. On Windows `argv` is in the ANSI code
// page, which loses every character outside it: the arguments are read again as wide text.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Lets the console show UTF-8 output as it is written (Windows); elsewhere nothing to do.
void UseUtf8Console();

}  // namespace quillmarch
