#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "locate/Sources.h"
#include "locate/StoreFinder.h"
#include "operations/SlotDiff.h"
#include "save/SaveFields.h"
#include "save/Slot.h"
#include "save/Unlock.h"
#include "save/ValueEdit.h"
#include "system/Environment.h"

namespace quillmarch::cli {

// Wrong usage: the message is shown with the usage, and the exit code is 2.
struct UsageError {
  std::string message;
};

// What the options and operands of one command line say.
struct Options {
  std::vector<std::string> operands;  // the arguments without a dash, as given
  bool json = false;
  bool dryRun = false;
  bool force = false;
  bool keepAchievements = false;  // refuse a change that meets achievements
  std::optional<StoreSource> source = StoreSource::kOffline;  // none: --path
  std::string path;
  Slot slot = Slot::k1;
  bool slotGiven = false;
  FieldEdits edits;                        // write's six values
  std::vector<ValueEdit> named;            // write --hype, --next-game-hype
  bool staffList = false;                  // read --staff
  std::optional<std::string> staffMember;  // write --staff N
  // write's skills of that member in kStaffSkills' order, then its level
  std::array<std::optional<std::string>, 5> staffValues;
  std::string out;          // export --out
  std::size_t depth = 1;    // tree --depth
  bool changeType = false;  // set --change-type
  UnlockRequest unlock;     // unlock's ids
  std::optional<DiffAgainst> against;
  std::optional<Slot> to;               // copy --to
  std::optional<StoreSource> toSource;  // copy --to-offline
  std::optional<std::string> toPath;    // copy --to-path
  bool replace = false;
  std::optional<std::string> from;    // rescue --from
  bool mend = false;                  // rescue --mend
  std::optional<std::string> keep;    // backups --keep ID
  std::optional<std::string> noteOf;  // backups --note ID

  // The one operand of a command that takes one at most; none where it was not given.
  std::optional<std::string> Operand() const;
};

// One option: its name, the placeholder of its value in the usage ("" where it takes none),
// and what it does to the options. A repeatable one may be given again (unlock's ids).
struct Option {
  std::string_view name;
  std::string_view value;
  void (*apply)(Options& options, const std::string& value);
  bool repeatable = false;
};

// Options a command takes together, as the usage shows them ("[--offline | --online | --path
// FILE]"); in an exclusive group one at most may be given.
struct OptionGroup {
  std::string_view synopsis;
  std::span<const Option> options;
  bool exclusive = false;
};

// What a command cannot go without, beyond each option's own rule, and what it says when
// that is missing.
struct Need {
  bool (*missing)(const Options& options);
  std::string_view message;
};

// What a command's run has: where it writes, the system, and the store the source options
// chose (for the commands that take them, opened and checked before the run).
struct Context {
  std::ostream& out;
  std::ostream& err;
  const Environment& environment;
  const StoreLocation* store = nullptr;
};

// One command of quillmarch-cli, declared once: the parser, the checks of what it needs, the
// usage and the help come from this.
struct Command {
  enum class Operands { kNone, kOptional, kOne, kMany };
  std::string_view name;
  // The operand in the usage ("PATH", "[ID]", "PATH=VALUE..."), and how many it takes.
  std::string_view operand{};
  Operands operands = Operands::kNone;
  // The option groups, in the usage's order.
  std::vector<const OptionGroup*> groups{};
  std::string_view summary{};  // the help's paragraph
  // Throws UsageError for an operand the command cannot take; none: any.
  void (*checkOperand)(const std::string& operand) = nullptr;
  std::vector<Need> needs{};
  int (*run)(const Options& options, Context& context) = nullptr;

  // Whether the command works on a store (it takes the source options).
  bool ReadsStore() const;
};

// Every command, in the usage's order.
std::span<const Command* const> Registry();
// The command named `name`; none for a name that is no command.
const Command* FindCommand(std::string_view name);

}  // namespace quillmarch::cli
