#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "system/Environment.h"

namespace quillmarch {

// The command line front end: the commands of the registry (cli/Registry.cpp) over the same
// operations as the window, on the system `environment` describes. The one guard of this
// front end: every failure ends as its message on `err`. Returns the exit code: 0 done,
// 1 failure, 2 wrong usage.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const Environment& environment);

}  // namespace quillmarch
