/*
 * Sets up memory and console, then hands RunCli the arguments, streams and environment; its result
 * is the exit code.
 */
#include <iostream>

#include "cli/Cli.h"
#include "system/Memory.h"
#include "system/Program.h"

int main(int argc, char** argv) {
  quillmarch::KeepLargeBlocksForReuse();
  quillmarch::UseUtf8Console();
  return quillmarch::RunCli(quillmarch::ProgramArguments(argc, argv), std::cout, std::cerr,
                            quillmarch::Environment::Current());
}
