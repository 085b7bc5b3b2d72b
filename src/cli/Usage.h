#pragma once

#include <string>

namespace quillmarch::cli {

// The usage, a line (or more) per command, made from the commands' declarations: "Usage:",
// then each command's operand and option groups, wrapped.
std::string UsageText();
// --help: what Quillmarch is, the usage, then each command's summary and the notes every
// command shares.
std::string HelpText();

}  // namespace quillmarch::cli
