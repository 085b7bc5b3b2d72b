#include "cli/Cli.h"

#include <array>
#include <optional>
#include <string_view>

#include "common/Failure.h"
#include "editor/Commands.h"
#include "editor/JsonText.h"
#include "editor/StoreFinder.h"
#include "editor/StorePaths.h"

namespace quillmarch {
namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  quillmarch-cli read  [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                       [--json]\n"
    "  quillmarch-cli write [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                       [--cash V] [--name V] [--fans V] [--research-points V]\n"
    "                       [--speed-factor V] [--research-factor V]\n"
    "  quillmarch-cli where [--json]\n"
    "  quillmarch-cli backups\n"
    "  quillmarch-cli restore [ID]\n"
    "  quillmarch-cli --help | --version\n"
    "\n"
    "Reads or changes cash, company name, fans, research points, speed factor and research\n"
    "factor of one save slot of Game Dev Tycoon. --offline (the default) is the game's own\n"
    "store on this computer, wherever this install keeps it (`where` shows the places looked\n"
    "at and the store used), --online the browser's store of the online edition, --path a\n"
    "store file of your choice. --slot defaults to 1. A write changes only the fields given,\n"
    "in every copy of the slot the game reads, after backing the files up; `backups` lists\n"
    "the backups, newest first, and `restore` puts the newest (or the one named) back.\n";

// The value options of `write`, in the field table's order.
constexpr PerField<std::string_view> kFieldOptions{
    "--cash", "--name", "--fans", "--research-points", "--speed-factor", "--research-factor"};

struct UsageError {
  std::string message;
};

struct Options {
  enum class Command { kRead, kWrite, kWhere, kBackups, kRestore } command = Command::kRead;
  bool json = false;
  std::optional<StoreSource> source = StoreSource::kOffline;  // none: --path
  std::string path;
  Slot slot = Slot::k1;
  FieldEdits edits;
  std::optional<std::string> backupId;
};

Options Parse(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given"};
  Options options;
  using Command = Options::Command;
  if (args[0] == "write")
    options.command = Command::kWrite;
  else if (args[0] == "where")
    options.command = Command::kWhere;
  else if (args[0] == "backups")
    options.command = Command::kBackups;
  else if (args[0] == "restore")
    options.command = Command::kRestore;
  else if (args[0] != "read")
    throw UsageError{"unknown command '" + args[0] + "'"};
  const bool write = options.command == Command::kWrite;
  if (options.command == Command::kBackups || options.command == Command::kRestore) {
    const std::size_t most = options.command == Command::kRestore ? 2 : 1;
    if (args.size() > most || (args.size() == 2 && args[1].starts_with("-")))
      throw UsageError{"unknown option '" + args.back() + "'"};
    if (args.size() == 2) options.backupId = args[1];
    return options;
  }
  const bool where = options.command == Command::kWhere;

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
    const auto source = [&](std::optional<StoreSource> chosen) {
      if (sourceGiven) throw UsageError{"give only one of --offline, --online and --path"};
      sourceGiven = true;
      options.source = chosen;
    };
    const auto flag = [&] {
      if (inlineValue) throw UsageError{name + " takes no value"};
    };

    if (where && name != "--json") throw UsageError{"unknown option '" + args[i] + "'"};
    if (name == "--offline") {
      flag();
      source(StoreSource::kOffline);
    } else if (name == "--online") {
      flag();
      source(StoreSource::kOnline);
    } else if (name == "--path") {
      source(std::nullopt);
      options.path = value();
    } else if (name == "--slot") {
      if (slotGiven) throw UsageError{"--slot given twice"};
      slotGiven = true;
      const std::optional<Slot> slot = ParseSlot(value());
      if (!slot) throw UsageError{"--slot takes 1, 2, 3, 4, 5 or auto"};
      options.slot = *slot;
    } else if (name == "--json" && !write) {
      flag();
      options.json = true;
    } else {
      std::size_t field = 0;
      while (field < kFieldOptions.size() && kFieldOptions[field] != name) ++field;
      if (!write || field == kFieldOptions.size())
        throw UsageError{"unknown option '" + args[i] + "'"};
      if (options.edits[field]) throw UsageError{name + " given twice"};
      options.edits[field] = value();
    }
  }
  return options;
}

// A value as JSON: a number with the save's own text, anything else as a string.
std::string JsonValue(const SaveField& field, const std::string& value) {
  if (field.kind == FieldKind::kNumber && IsJsonNumber(value)) return value;
  return '"' + EscapeJsonString(value) + '"';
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
    out << (first ? "" : ",") << '"' << kSaveFields[i].id
        << "\":" << JsonValue(kSaveFields[i], *values[i]);
    first = false;
  }
  out << "}\n";
}

std::string JsonText(const std::optional<std::string>& text) {
  return text ? '"' + EscapeJsonString(*text) + '"' : "null";
}

void PrintWhere(const StoreSearch& search, bool json, std::ostream& out) {
  const std::optional<std::string> store =
      search.found ? std::optional(search.found->storePath) : std::nullopt;
  const std::optional<std::string> cloud = search.found ? search.found->cloudFolder : std::nullopt;
  if (json) {
    out << "{\"places\":[";
    for (std::size_t i = 0; i < search.places.size(); ++i) {
      out << (i == 0 ? "" : ",") << "{\"path\":" << JsonText(search.places[i].path)
          << ",\"exists\":" << (search.places[i].exists ? "true" : "false") << '}';
    }
    out << "],\"store\":" << JsonText(store) << ",\"cloudFolder\":" << JsonText(cloud) << "}\n";
    return;
  }
  out << "Places looked at for the game's store, in order:\n";
  for (const StorePlace& place : search.places)
    out << (place.exists ? "  found    " : "  missing  ") << place.path << '\n';
  out << "Store used: " << store.value_or("none found") << '\n';
  out << "Steam Cloud folder: " << cloud.value_or("none") << '\n';
}

// A backup's name, then where each of its files belongs.
void PrintBackup(const Backup& backup, std::string_view heading, std::ostream& out) {
  out << heading << backup.id << '\n';
  for (const BackupFile& file : backup.files) out << "  " << file.originalPath << '\n';
}

int Run(const Options& options, std::ostream& out, const Environment& environment) {
  switch (options.command) {
    case Options::Command::kWhere:
      PrintWhere(FindGameStore(environment), options.json, out);
      return 0;
    case Options::Command::kBackups:
      for (const Backup& backup : ListBackups(BackupRoot(environment)))
        PrintBackup(backup, "", out);
      return 0;
    case Options::Command::kRestore:
      PrintBackup(RestoreBackup(BackupRoot(environment), options.backupId), "restored ", out);
      return 0;
    default:
      break;
  }
  const StoreLocation location = options.source ? LocateStore(*options.source, environment)
                                                : StoreLocation{options.path, std::nullopt};
  if (options.command == Options::Command::kRead) {
    PrintRead(ReadSlot(location, options.slot), options.json, out);
    return 0;
  }
  const WriteResult written =
      WriteSlot(location, options.slot, options.edits, BackupRoot(environment));
  for (const FieldChange& change : written.changes) {
    out << kSaveFields[change.field].id << ": " << change.oldValue << " -> " << change.newValue
        << '\n';
  }
  for (const std::string& file : written.changedFiles) out << "changed: " << file << '\n';
  if (written.backup) out << "backup: " << written.backup->folder << '\n';
  return 0;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const Environment& environment) {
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
    return Run(Parse(args), out, environment);
  } catch (const UsageError& usage) {
    err << "quillmarch-cli: " << usage.message << "\n\n" << kUsage;
    return 2;
  } catch (const std::exception& failure) {
    err << WithFullStop(failure.what()) << '\n';
    return 1;
  }
}

}  // namespace quillmarch
