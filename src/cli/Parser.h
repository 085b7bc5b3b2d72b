#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cli/Command.h"

namespace quillmarch::cli {

// The command `args` name (its first) and what its options and operands say, checked against
// its declaration: each option its own, once (a repeatable one aside), one of an exclusive
// group, the operands it takes, and its needs. Throws UsageError.
std::pair<const Command*, Options> Parse(const std::vector<std::string>& args);

}  // namespace quillmarch::cli
