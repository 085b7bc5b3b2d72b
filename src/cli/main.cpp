#include <iostream>

#include "cli/Cli.h"

int main(int argc, char** argv) {
  return quillmarch::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
