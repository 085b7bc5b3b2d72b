#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "system/Environment.h"

namespace quillmarch {

// The command line front end: `read`, `write` and `where` over the same core as the window,
// on the system `environment` describes. Returns the exit code: 0 done, 1 failure (message
// on `err`), 2 wrong usage.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const Environment& environment);

}  // namespace quillmarch
