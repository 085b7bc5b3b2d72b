/*
 * Copies the arguments after the program's name as they come, without converting them.
 */
#include "system/Program.h"

namespace quillmarch {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void UseUtf8Console() {}

}  // namespace quillmarch
