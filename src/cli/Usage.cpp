#include "cli/Usage.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "cli/Command.h"

namespace quillmarch::cli {
namespace {

constexpr std::size_t kWidth = 92;
constexpr std::string_view kProgram = "quillmarch-cli ";
constexpr std::size_t kNameWidth = 7;

// What Quillmarch is, in the README's first words.
constexpr std::string_view kDescription =
    "A save editor for the PC game Game Dev Tycoon that never loses a byte of your play. It "
    "changes any value of a save slot as the game reads it: the company's cash, name, fans and "
    "research points, each staff member's skills and level, hype, research, licences and "
    "topics. It moves a company between slots, stores and machines, backs up every change "
    "first and undoes any of them, and runs on Windows and Linux (the Steam Deck too): a small "
    "window, and quillmarch-cli for scripts.";

// What every command shares.
constexpr std::string_view kNotes =
    "--offline (the default) is the game's own store on this computer, wherever this install "
    "keeps it (`where` shows the places looked at and the store used), --online the browser's "
    "store of the online edition, --path a store file of your choice. --slot defaults to 1. A "
    "change goes into every copy of the slot the game reads, after backing the files up, and "
    "`restore` undoes it; --dry-run shows what it would change and changes nothing. A save the "
    "game cannot load (no JSON, or no company) is refused by every command but check and "
    "rescue, which name the fault. Where the store's copy of a slot and the Steam Cloud's "
    "disagree (another company, or another date, so that the game would ask which to load), a "
    "change is refused unless --force is given: then it goes on with the copy the game loads, "
    "and writes into both. A change whose result meets a Steam achievement the save did not (a "
    "staff level of 5 or 10, a seventh staff member, an engine's costs, units sold, reviews "
    "...) says so on stderr and goes on: the game unlocks it once its clock runs; "
    "--keep-achievements refuses such a change instead. --json prints one JSON value a script "
    "reads.";

// The words of `text`; with `optionValues`, an option and its value ("--slot 1|2") are one,
// so that a usage never parts them.
std::vector<std::string> WordsOf(std::string_view text, bool optionValues) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) {
    const bool value = !word.starts_with("-") && !word.starts_with("[") && word != "|";
    if (optionValues && value && !words.empty() && words.back().starts_with("--") &&
        words.back().find(' ') == std::string::npos)
      words.back() += ' ' + word;
    else
      words.push_back(word);
  }
  return words;
}

// `text` as lines of at most kWidth, the first after `first` and the rest after `indent`
// spaces; a word longer than a line stands alone.
std::string Wrap(std::string_view first, std::size_t indent, std::string_view text,
                 bool optionValues = false) {
  std::string out(first);
  std::size_t column = first.size();
  bool lineEmpty = true;
  for (const std::string& word : WordsOf(text, optionValues)) {
    if (!lineEmpty && column + 1 + word.size() > kWidth) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
  }
  return out + '\n';
}

// A group as the usage shows it: its own synopsis, or each option in brackets ("[--json]"),
// an exclusive group's in one ("[--offline | --online | --path FILE]").
std::string SynopsisOf(const OptionGroup& group) {
  if (!group.synopsis.empty()) return std::string(group.synopsis);
  std::string text;
  for (const Option& option : group.options) {
    std::string one(option.name);
    if (!option.value.empty()) one += " " + std::string(option.value);
    if (group.exclusive) {
      text += (text.empty() ? "" : " | ") + one;
    } else {
      text += (text.empty() ? "[" : " [") + one + "]" + (option.repeatable ? "..." : "");
    }
  }
  return group.exclusive ? "[" + text + "]" : text;
}

// The pieces of a command's usage, each kept on one line where it fits.
std::vector<std::string> PiecesOf(const Command& command) {
  std::vector<std::string> pieces;
  if (!command.operand.empty()) pieces.emplace_back(command.operand);
  for (const OptionGroup* group : command.groups) pieces.push_back(SynopsisOf(*group));
  return pieces;
}

std::string UsageLine(const Command& command) {
  std::string name(command.name);
  name.resize(kNameWidth, ' ');
  const std::string first = "  " + std::string(kProgram) + name;
  const std::size_t indent = first.size() + 1;
  std::string out = first;
  std::size_t column = first.size();
  for (const std::string& piece : PiecesOf(command)) {
    if (column + 1 + piece.size() > kWidth && column > indent) {
      out += '\n' + std::string(indent - 1, ' ');
      column = indent - 1;
    }
    // A piece longer than a line goes word by word.
    if (column + 1 + piece.size() > kWidth) {
      std::string wrapped = Wrap(std::string(column + 1, ' '), indent, piece, true);
      wrapped.pop_back();
      out += ' ' + wrapped.substr(column + 1);
      const std::size_t lineStart = out.rfind('\n');
      column = out.size() - (lineStart == std::string::npos ? 0 : lineStart + 1);
      continue;
    }
    out += ' ' + piece;
    column += 1 + piece.size();
  }
  return out + '\n';
}

}  // namespace

std::string UsageText() {
  std::string text = "Usage:\n";
  for (const Command* command : Registry()) text += UsageLine(*command);
  text += "  " + std::string(kProgram) + "--help | --version\n";
  return text;
}

std::string HelpText() {
  std::string text = Wrap("", 0, kDescription) + '\n' + UsageText() + "\nCommands:\n";
  for (const Command* command : Registry()) {
    std::string name(command->name);
    name.resize(kNameWidth + 1, ' ');
    text += Wrap("  " + name + ' ', 2 + kNameWidth + 2, command->summary);
  }
  return text + '\n' + Wrap("", 0, kNotes);
}

}  // namespace quillmarch::cli
