#pragma once

#include "cli/Command.h"

namespace quillmarch::cli {

// The options many commands share, declared once.

// Where the store is: --offline (the default), --online, --path FILE; one at most.
extern const OptionGroup kSourceOptions;
// --slot 1|2|3|4|5|auto (1 by default).
extern const OptionGroup kSlotOption;
extern const OptionGroup kJsonOption;
// A change's: --dry-run, --force (over copies that disagree, or a save the game would not
// load), --keep-achievements (refuse a change that meets achievements).
extern const OptionGroup kChangeOptions;
extern const OptionGroup kDryRunOption;
extern const OptionGroup kForceOption;
extern const OptionGroup kKeepAchievementsOption;
// import's and copy's: a slot that holds a save is replaced only with it.
extern const OptionGroup kReplaceOption;

// The options' own actions, for a command that declares one of them in a group of its own.
void SetJson(Options& options, const std::string& value);
void SetSlot(Options& options, const std::string& value);

}  // namespace quillmarch::cli
