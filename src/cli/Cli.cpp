#include "cli/Cli.h"

#include <array>
#include <optional>
#include <string_view>

#include "BuildConfig.h"
#include "common/Failure.h"
#include "locate/Sources.h"
#include "locate/StoreFinder.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/WriteSlot.h"
#include "save/Json.h"

namespace quillmarch {
namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  quillmarch-cli read    [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                         [--json]\n"
    "  quillmarch-cli write   [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                         [--cash V] [--name V] [--fans V] [--research-points V]\n"
    "                         [--speed-factor V] [--research-factor V] [--dry-run]\n"
    "  quillmarch-cli where   [--json]\n"
    "  quillmarch-cli backups [--json]\n"
    "  quillmarch-cli restore [ID] [--force]\n"
    "  quillmarch-cli --help | --version\n"
    "\n"
    "Reads or changes cash, company name, fans, research points, speed factor and research\n"
    "factor of one save slot of Game Dev Tycoon. --offline (the default) is the game's own\n"
    "store on this computer, wherever this install keeps it (`where` shows the places looked\n"
    "at and the store used), --online the browser's store of the online edition, --path a\n"
    "store file of your choice. --slot defaults to 1. A write changes only the fields given,\n"
    "in every copy of the slot the game reads, after backing the files up; --dry-run shows\n"
    "what it would change and changes nothing. `backups` lists the backups, newest first;\n"
    "`restore` puts one slot back as the newest backup a write took (or the one named) holds\n"
    "it, and refuses a slot the game has saved since unless --force is given.\n";

enum class Command { kRead, kWrite, kWhere, kBackups, kRestore };

constexpr std::array<std::pair<std::string_view, Command>, 5> kCommands{{
    {"read", Command::kRead},
    {"write", Command::kWrite},
    {"where", Command::kWhere},
    {"backups", Command::kBackups},
    {"restore", Command::kRestore},
}};

struct UsageError {
  std::string message;
};

struct Options {
  Command command = Command::kRead;
  bool json = false;
  bool dryRun = false;
  bool force = false;
  std::optional<StoreSource> source = StoreSource::kOffline;  // none: --path
  std::string path;
  Slot slot = Slot::k1;
  FieldEdits edits;
  std::optional<std::string> backupId;
};

// One option of the command line: its name, whether it takes a value, the commands it
// belongs to, and what it does to the options.
struct OptionRow {
  std::string_view name;
  bool takesValue;
  unsigned commands;  // a bit per Command
  void (*apply)(Options& options, const std::string& value);
};

constexpr unsigned Bit(Command command) { return 1U << static_cast<unsigned>(command); }
constexpr unsigned kStoreCommands = Bit(Command::kRead) | Bit(Command::kWrite);

template <std::size_t kField>
void SetField(Options& options, const std::string& value) {
  options.edits[kField] = value;
}

void SetSlot(Options& options, const std::string& value) {
  const std::optional<Slot> slot = ParseSlot(value);
  if (!slot) throw UsageError{"--slot takes 1, 2, 3, 4, 5 or auto"};
  options.slot = *slot;
}

constexpr auto kOptions = std::to_array<OptionRow>({
    {"--offline", false, kStoreCommands,
     [](Options& o, const std::string&) { o.source = StoreSource::kOffline; }},
    {"--online", false, kStoreCommands,
     [](Options& o, const std::string&) { o.source = StoreSource::kOnline; }},
    {"--path", true, kStoreCommands,
     [](Options& o, const std::string& value) {
       o.source.reset();
       o.path = value;
     }},
    {"--slot", true, kStoreCommands, SetSlot},
    {"--json", false, Bit(Command::kRead) | Bit(Command::kWhere) | Bit(Command::kBackups),
     [](Options& o, const std::string&) { o.json = true; }},
    {"--dry-run", false, Bit(Command::kWrite),
     [](Options& o, const std::string&) { o.dryRun = true; }},
    {"--force", false, Bit(Command::kRestore),
     [](Options& o, const std::string&) { o.force = true; }},
    // The values of `write`, in the field table's order.
    {"--cash", true, Bit(Command::kWrite), SetField<kCashField>},
    {"--name", true, Bit(Command::kWrite), SetField<kNameField>},
    {"--fans", true, Bit(Command::kWrite), SetField<kFansField>},
    {"--research-points", true, Bit(Command::kWrite), SetField<kResearchPointsField>},
    {"--speed-factor", true, Bit(Command::kWrite), SetField<kSpeedFactorField>},
    {"--research-factor", true, Bit(Command::kWrite), SetField<kResearchFactorField>},
});

bool IsSourceOption(std::string_view name) {
  return name == "--offline" || name == "--online" || name == "--path";
}

Command ParseCommand(const std::string& name) {
  for (const auto& [commandName, command] : kCommands) {
    if (commandName == name) return command;
  }
  throw UsageError{"unknown command '" + name + "'"};
}

const OptionRow& FindOption(std::string_view name, Command command, const std::string& given) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name && (row.commands & Bit(command)) != 0) return row;
  }
  throw UsageError{"unknown option '" + given + "'"};
}

Options Parse(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given"};
  Options options;
  options.command = ParseCommand(args[0]);
  std::vector<std::string_view> given;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options.command == Command::kRestore && !arg.starts_with("-") && !options.backupId) {
      options.backupId = arg;
      continue;
    }
    const std::size_t eq = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, eq);
    const OptionRow& row = FindOption(name, options.command, arg);
    const bool source = IsSourceOption(row.name);
    for (const std::string_view earlier : given) {
      if (source && IsSourceOption(earlier))
        throw UsageError{"give only one of --offline, --online and --path"};
      if (earlier == row.name) throw UsageError{name + " given twice"};
    }
    given.push_back(row.name);
    std::string value;
    if (eq != std::string::npos) {
      if (!row.takesValue) throw UsageError{name + " takes no value"};
      value = arg.substr(eq + 1);
    } else if (row.takesValue) {
      if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
      value = args[++i];
    }
    row.apply(options, value);
  }
  return options;
}

// A value as JSON: a number with the save's own text, anything else as a string.
std::string JsonValue(const SaveField& field, const std::string& value) {
  if (field.kind == FieldKind::kNumber && IsJsonNumber(value)) return value;
  return '"' + EscapeJsonString(value) + '"';
}

std::string JsonText(const std::optional<std::string>& text) {
  return text ? '"' + EscapeJsonString(*text) + '"' : "null";
}

void PrintRead(const SlotRead& read, bool json, std::ostream& out) {
  const FieldValues& values = read.values;
  if (!json) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i]) out << kSaveFields[i].id << ": " << *values[i] << '\n';
    }
    return;
  }
  out << '{';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!values[i]) continue;
    out << '"' << kSaveFields[i].id << "\":" << JsonValue(kSaveFields[i], *values[i]) << ',';
  }
  out << "\"readFrom\":" << JsonText(read.readFrom) << "}\n";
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

void PrintBackupsJson(const std::vector<Backup>& backups, std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < backups.size(); ++i) {
    const Backup& backup = backups[i];
    out << (i == 0 ? "" : ",") << "{\"id\":" << JsonText(backup.id) << ",\"slot\":"
        << JsonText(backup.slot ? std::optional(std::string(SlotName(*backup.slot))) : std::nullopt)
        << ",\"time\":" << JsonText(backup.time) << ",\"reason\":"
        << (backup.reason == BackupReason::kWrite ? "\"write\"" : "\"before-restore\"")
        << ",\"folder\":" << JsonText(backup.folder) << ",\"files\":[";
    for (std::size_t f = 0; f < backup.files.size(); ++f)
      out << (f == 0 ? "" : ",") << JsonText(backup.files[f].originalPath);
    out << "]}";
  }
  out << "]\n";
}

// What a change did: each value, each file, the backup taken before it.
void PrintChanges(const std::vector<FieldChange>& changes, const std::vector<std::string>& files,
                  std::string_view filesHeading, const std::optional<Backup>& backup,
                  std::ostream& out) {
  for (const FieldChange& change : changes) {
    out << kSaveFields[change.field].id << ": " << change.oldValue << " -> " << change.newValue
        << '\n';
  }
  for (const std::string& file : files) out << filesHeading << file << '\n';
  if (backup) out << "backup: " << backup->folder << '\n';
}

int RunBackupCommand(const Options& options, std::ostream& out, const Environment& environment) {
  const std::string root = BackupRoot(environment);
  if (options.command == Command::kBackups) {
    const std::vector<Backup> backups = ListBackups(root);
    if (options.json) {
      PrintBackupsJson(backups, out);
    } else {
      for (const Backup& backup : backups) PrintBackup(backup, "", out);
    }
    return 0;
  }
  const RestoreResult restored = RestoreBackup(root, {options.backupId, options.force});
  out << "restored " << restored.restored.id << '\n';
  PrintChanges(restored.changes, restored.changedFiles, "changed: ", restored.backup, out);
  return 0;
}

int Run(const Options& options, std::ostream& out, std::ostream& err,
        const Environment& environment) {
  switch (options.command) {
    case Command::kWhere:
      PrintWhere(FindGameStore(environment), options.json, out);
      return 0;
    case Command::kBackups:
    case Command::kRestore:
      return RunBackupCommand(options, out, environment);
    default:
      break;
  }
  const StoreLocation location = options.source ? LocateStore(*options.source, environment)
                                                : NamedStore(options.path, environment);
  // On stderr, so that what scripts read stays as it is.
  if (!options.source && LacksCloudFolder(location)) err << kNoCloudFolderNote << '\n';
  if (options.command == Command::kRead) {
    PrintRead(ReadSlot(location, options.slot), options.json, out);
    return 0;
  }
  const WriteMode mode = options.dryRun ? WriteMode::kDryRun : WriteMode::kWrite;
  const WriteResult written =
      WriteSlot(location, options.slot, options.edits, BackupRoot(environment), mode);
  PrintChanges(written.changes, written.changedFiles,
               options.dryRun ? "would change: " : "changed: ", written.backup, out);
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
      out << "quillmarch-cli " << build::kVersion << "\n";
      return 0;
    }
  }
  try {
    return Run(Parse(args), out, err, environment);
  } catch (const UsageError& usage) {
    err << "quillmarch-cli: " << usage.message << "\n\n" << kUsage;
    return 2;
  } catch (const std::exception& failure) {
    err << WithFullStop(failure.what()) << '\n';
    return 1;
  }
}

}  // namespace quillmarch
