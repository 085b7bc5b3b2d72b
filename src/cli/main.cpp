#include <iostream>

#include "cli/Cli.h"
#include "system/Memory.h"

int main(int argc, char** argv) {
  quillmarch::KeepLargeBlocksForReuse();
  return quillmarch::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                            quillmarch::Environment::Current());
}
