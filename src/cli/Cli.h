#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quillmarch {

// The command line front end: `read` and `write` over the same core as the window.
// Returns the exit code: 0 done, 1 failure (message on `err`), 2 wrong usage.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quillmarch
