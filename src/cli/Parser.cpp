/*
 * Turns the argument list into a command and its filled Options, or throws UsageError at the first
 * thing that does not fit. The first argument picks the command, and that command's own groups
 * decide which options are known. Each later argument is an operand or an option, which is looked
 * up, checked against those already given and then applied. The command's needs are tested last.
 */
#include "cli/Parser.h"

#include <string_view>

namespace quillmarch::cli {
namespace {

struct Found {
  const Option* option = nullptr;
  const OptionGroup* group = nullptr;
};

// Matches on the bare name, while the message quotes the argument as typed, with any value.
Found FindOption(const Command& command, std::string_view name, const std::string& given) {
  for (const OptionGroup* group : command.groups) {
    for (const Option& option : group->options) {
      if (option.name == name) return {&option, group};
    }
  }
  throw UsageError{"unknown option '" + given + "'"};
}

// "--offline, --online and --path".
std::string NamesOf(const OptionGroup& group) {
  std::string names;
  for (std::size_t i = 0; i < group.options.size(); ++i) {
    if (i > 0) names += i + 1 == group.options.size() ? " and " : ", ";
    names += group.options[i].name;
  }
  return names;
}

// Each option once (a repeatable one aside), and one of an exclusive group at most.
void CheckNotGivenBefore(const std::vector<Found>& given, const Found& found) {
  if (found.option->repeatable) return;
  for (const Found& earlier : given) {
    // Names are compared, not addresses, because one option can have rows in several tables.
    if (earlier.option->name == found.option->name)
      throw UsageError{std::string(found.option->name) + " given twice"};
    if (found.group->exclusive && earlier.group == found.group)
      throw UsageError{"give only one of " + NamesOf(*found.group)};
  }
}

// The value of the option at `args[i]`: after its '=' (`eq`), or the next argument (and `i`
// moves on to it); empty for an option that takes none.
std::string ValueOf(const std::vector<std::string>& args, std::size_t& i, std::size_t eq,
                    const Option& option) {
  const std::string name(option.name);
  const bool takesValue = !option.value.empty();
  if (eq != std::string::npos) {
    if (!takesValue) throw UsageError{name + " takes no value"};
    // Only the first '=' splits, so --path=a=b gives "a=b", and --path= gives an empty value.
    return args[i].substr(eq + 1);
  }
  if (!takesValue) return "";
  if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
  // The next argument is taken whatever it looks like, so a value may begin with a dash. Moving i
  // also keeps the loop in Parse from reading it again.
  return args[++i];
}

void TakeOperand(const Command& command, const std::string& arg, Options& options) {
  const bool room = command.operands == Command::Operands::kMany ||
                    (command.operands == Command::Operands::kOne && options.operands.empty());
  if (!room) throw UsageError{std::string(command.name) + " takes no more: '" + arg + "'"};
  // Throws for an unfit operand, so that one is not stored.
  if (command.checkOperand != nullptr) command.checkOperand(arg);
  options.operands.push_back(arg);
}

}  // namespace

std::pair<const Command*, Options> Parse(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given"};
  const Command* command = FindCommand(args[0]);
  if (command == nullptr) throw UsageError{"unknown command '" + args[0] + "'"};
  Options options;
  std::vector<Found> given;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("-")) {
      TakeOperand(*command, arg, options);
      continue;
    }
    // A single-dash argument is not split at '='. With npos, substr(0, eq) below yields the whole
    // argument.
    const std::size_t eq = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    const Found found = FindOption(*command, arg.substr(0, eq), arg);
    // Must come before the push, or the option would be found as its own repeat.
    CheckNotGivenBefore(given, found);
    given.push_back(found);
    found.option->apply(options, ValueOf(args, i, eq, *found.option));
  }
  // Waits until all arguments are read, so options may come in any order.
  for (const Need& need : command->needs) {
    if (need.missing(options)) throw UsageError{std::string(need.message)};
  }
  return {command, std::move(options)};
}

}  // namespace quillmarch::cli
