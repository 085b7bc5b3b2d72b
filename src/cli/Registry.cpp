/*
 * Keeps the one ordered table of commands, which lookup by name walks, and answers two small
 * questions about a command and its parsed options. The table is filled on the first call to
 * Registry and lives until the program ends, so the returned span stays valid.
 */
#include <array>

#include "cli/Command.h"
#include "cli/OptionGroups.h"
#include "cli/commands/Commands.h"

namespace quillmarch::cli {

std::span<const Command* const> Registry() {
  // A new command: its declaration in its family's file, and one line here.
  static const auto kAll = std::to_array<const Command*>({
      &ReadCommand(),
      &WriteCommand(),
      &GetCommand(),
      &TreeCommand(),
      &SearchCommand(),
      &SetCommand(),
      &UnlockCommand(),
      &DiffCommand(),
      &CheckCommand(),
      &SlotsCommand(),
      &ExportCommand(),
      &ImportCommand(),
      &CopyCommand(),
      &RescueCommand(),
      &WhereCommand(),
      &BackupsCommand(),
      &RestoreCommand(),
  });
  return kAll;
}

// The match is exact, case included. An unknown name gives nullptr, which the caller must test.
const Command* FindCommand(std::string_view name) {
  for (const Command* command : Registry()) {
    if (command->name == name) return command;
  }
  return nullptr;
}

bool Command::ReadsStore() const {
  for (const OptionGroup* group : groups) {
    // Compares addresses, not contents: an equal copy of the group would not count.
    if (group == &kSourceOptions) return true;
  }
  return false;
}

std::optional<std::string> Options::Operand() const {
  if (operands.empty()) return std::nullopt;
  return operands.front();
}

}  // namespace quillmarch::cli
