#include "cli/Cli.h"

#include <array>
#include <optional>
#include <string_view>

#include "editor/Editor.h"

namespace quillmarch {
namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  quillmarch-cli read  [--offline | --online | --path FILE] [--slot 1|2|3|auto] [--json]\n"
    "  quillmarch-cli write [--offline | --online | --path FILE] [--slot 1|2|3|auto]\n"
    "                       [--cash V] [--name V] [--fans V] [--research-points V]\n"
    "                       [--speed-factor V] [--research-factor V]\n"
    "  quillmarch-cli --help | --version\n"
    "\n"
    "Reads or changes cash, company name, fans, research points, speed factor and research\n"
    "factor of one save slot of Game Dev Tycoon. --offline (the default) is the game's own\n"
    "store under %LOCALAPPDATA%, --online the browser's store of the online edition, --path a\n"
    "store file of your choice. --slot defaults to 1. A write changes only the fields given.\n";

// The value options of `write`, in the field table's order.
constexpr std::array<std::string_view, kSaveFields.size()> kFieldOptions{
    "--cash", "--name", "--fans", "--research-points", "--speed-factor", "--research-factor"};

struct UsageError {
  std::string message;
};

struct Options {
  bool write = false;
  bool json = false;
  EditorState state;
  std::array<std::optional<std::string>, kSaveFields.size()> newValues;
};

Options Parse(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given"};
  Options options;
  if (args[0] == "write")
    options.write = true;
  else if (args[0] != "read")
    throw UsageError{"unknown command '" + args[0] + "'"};

  options.state.slotBoxes = {true, false, false, false};
  bool sourceGiven = false;
  bool slotGiven = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    const auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
      return args[++i];
    };
    const auto source = [&] {
      if (sourceGiven) throw UsageError{"give only one of --offline, --online and --path"};
      sourceGiven = true;
    };
    const auto flag = [&] {
      if (inlineValue) throw UsageError{name + " takes no value"};
    };

    if (name == "--offline") {
      flag();
      source();
    } else if (name == "--online") {
      flag();
      source();
      options.state.offline = false;
      options.state.online = true;
    } else if (name == "--path") {
      source();
      options.state.myPath = true;
      options.state.pathText = value();
    } else if (name == "--slot") {
      if (slotGiven) throw UsageError{"--slot given twice"};
      slotGiven = true;
      const std::string slot = value();
      static constexpr std::array<std::string_view, 4> kSlots{"1", "2", "3", "auto"};
      std::size_t index = 0;
      while (index < kSlots.size() && kSlots[index] != slot) ++index;
      if (index == kSlots.size()) throw UsageError{"--slot takes 1, 2, 3 or auto"};
      options.state.slotBoxes = {};
      options.state.slotBoxes[index] = true;
    } else if (name == "--json" && !options.write) {
      flag();
      options.json = true;
    } else {
      std::size_t field = 0;
      while (field < kFieldOptions.size() && kFieldOptions[field] != name) ++field;
      if (!options.write || field == kFieldOptions.size())
        throw UsageError{"unknown option '" + args[i] + "'"};
      if (options.newValues[field]) throw UsageError{name + " given twice"};
      options.newValues[field] = value();
    }
  }
  return options;
}

void PrintRead(const FieldValues& values, bool json, std::ostream& out) {
  if (!json) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i]) out << kSaveFields[i].id << ": " << *values[i] << '\n';
    }
    return;
  }
  out << '{';
  bool first = true;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!values[i]) continue;
    out << (first ? "" : ",") << '"' << kSaveFields[i].id << "\":\"" << EscapeJsonString(*values[i])
        << '"';
    first = false;
  }
  out << "}\n";
}

int Run(const Options& options, std::ostream& out) {
  std::optional<FieldValues> current = Read(options.state);
  if (!current) return 0;
  if (!options.write) {
    PrintRead(*current, options.json, out);
    return 0;
  }
  // Fields not given keep the value the slot holds now.
  EditorState state = options.state;
  ShowValues(*current, state);
  for (std::size_t i = 0; i < options.newValues.size(); ++i) {
    if (options.newValues[i]) state.boxes[i] = *options.newValues[i];
  }
  if (Write(state) != WriteResult::kWritten) return 0;
  for (std::size_t i = 0; i < options.newValues.size(); ++i) {
    const std::optional<std::string>& before = (*current)[i];
    if (before && options.newValues[i] && *before != *options.newValues[i])
      out << kSaveFields[i].id << ": " << *before << " -> " << *options.newValues[i] << '\n';
  }
  return 0;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    }
    if (arg == "--version") {
      out << "quillmarch-cli " QUILLMARCH_VERSION "\n";
      return 0;
    }
  }
  try {
    return Run(Parse(args), out);
  } catch (const UsageError& usage) {
    err << "quillmarch-cli: " << usage.message << "\n\n" << kUsage;
    return 2;
  } catch (const std::exception& failure) {
    err << WithFullStop(failure.what()) << '\n';
    return 1;
  }
}

}  // namespace quillmarch
