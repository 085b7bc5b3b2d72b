#include "cli/Cli.h"

#include <limits>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "BuildConfig.h"
#include "cli/ValueListing.h"
#include "common/Failure.h"
#include "locate/Sources.h"
#include "locate/StoreFinder.h"
#include "operations/Checks.h"
#include "operations/Journal.h"
#include "operations/ReadSlot.h"
#include "operations/Rescue.h"
#include "operations/Restore.h"
#include "operations/SlotDiff.h"
#include "operations/SlotPackage.h"
#include "operations/Slots.h"
#include "operations/WriteSlot.h"
#include "save/Json.h"
#include "save/LoadCheck.h"
#include "save/Text.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

// What Quillmarch is, in the README's first words.
constexpr std::string_view kDescription =
    "A save editor for the PC game Game Dev Tycoon that never loses a byte of your play. It\n"
    "changes any value of a save slot as the game reads it: the company's cash, name, fans and\n"
    "research points, each staff member's skills and level, hype, research, licences and topics.\n"
    "It moves a company between slots, stores and machines, backs up every change first and "
    "undoes\n"
    "any of them, and runs on Windows and Linux (the Steam Deck too): a small window, and\n"
    "quillmarch-cli for scripts.\n\n";

constexpr std::string_view kUsage =
    "Usage:\n"
    "  quillmarch-cli read    [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                         [--staff] [--json]\n"
    "  quillmarch-cli write   [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                         [--cash V] [--name V] [--fans V] [--research-points V]\n"
    "                         [--speed-factor V] [--research-factor V] [--hype V]\n"
    "                         [--next-game-hype V]\n"
    "                         [--staff N [--design P] [--technology P] [--speed P]\n"
    "                          [--research P] [--level L]] [--dry-run] [--force]\n"
    "                         [--keep-achievements]\n"
    "  quillmarch-cli get     PATH [--offline | --online | --path FILE]\n"
    "                         [--slot 1|2|3|4|5|auto] [--json]\n"
    "  quillmarch-cli tree    [PATH] [--offline | --online | --path FILE]\n"
    "                         [--slot 1|2|3|4|5|auto] [--depth D] [--json]\n"
    "  quillmarch-cli search  TEXT [--offline | --online | --path FILE]\n"
    "                         [--slot 1|2|3|4|5|auto] [--json]\n"
    "  quillmarch-cli set     PATH=VALUE... [--offline | --online | --path FILE]\n"
    "                         [--slot 1|2|3|4|5|auto] [--change-type] [--dry-run]\n"
    "                         [--force] [--keep-achievements] [--json]\n"
    "  quillmarch-cli unlock  [--research ID]... [--platform ID]... [--topic ID]...\n"
    "                         [--all-research] [--all-platforms] [--all-topics]\n"
    "                         [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                         [--dry-run] [--force] [--keep-achievements] [--json]\n"
    "  quillmarch-cli diff    --against-backup [ID] | --against-file EXPORT |\n"
    "                         --against-slot 1|2|3|4|5|auto\n"
    "                         [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                         [--json]\n"
    "  quillmarch-cli check   [--offline | --online | --path FILE]\n"
    "                         [--slot 1|2|3|4|5|auto] [--json]\n"
    "  quillmarch-cli slots   [--offline | --online | --path FILE] [--json]\n"
    "  quillmarch-cli export  [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                         [--out FILE] [--json]\n"
    "  quillmarch-cli import  FILE [--offline | --online | --path FILE] --slot 1|2|3|4|5\n"
    "                         [--replace] [--dry-run] [--force] [--keep-achievements]\n"
    "                         [--json]\n"
    "  quillmarch-cli copy    [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                         --to 1|2|3|4|5 [--to-offline | --to-path FILE] [--replace]\n"
    "                         [--dry-run] [--force] [--keep-achievements] [--json]\n"
    "  quillmarch-cli rescue  [--offline | --online | --path FILE] [--slot 1|2|3|4|5|auto]\n"
    "                         [--from COPY] [--mend] [--dry-run] [--keep-achievements]\n"
    "                         [--json]\n"
    "  quillmarch-cli where   [--json]\n"
    "  quillmarch-cli backups [--json] | --keep ID | --note ID TEXT\n"
    "  quillmarch-cli restore [ID] [--force]\n"
    "  quillmarch-cli --help | --version\n"
    "\n"
    "--offline (the default) is the game's own store on this computer, wherever this\n"
    "install keeps it (`where` shows the places looked at and the store used), --online the\n"
    "browser's store of the online edition, --path a store file of your choice. --slot\n"
    "defaults to 1. read and write take the company's six values; a write changes only the\n"
    "fields given, in every copy of the slot the game reads, after backing the files up;\n"
    "--dry-run shows what it would change and changes nothing. --staff lists the staff (read)\n"
    "or names the member whose skills (points, as the game shows them) and level change (write).\n"
    "--hype is the hype of the game in development, --next-game-hype what the next game\n"
    "starts with.\n"
    "`get` prints any one value of the save exactly as stored, by its path: a JSON Pointer\n"
    "(/company/staff/1/dF) or the dotted form (company.staff[1].dF, any name quoted as JSON\n"
    "in brackets: company.flags[\"a=b\"], as set needs a name holding =); `tree` lists the values\n"
    "under a path (the whole save without one), --depth levels down (1 by default), with each\n"
    "one's kind; `search` lists every value whose name or value holds TEXT, case ignored.\n"
    "A save the game cannot load (no JSON, or no company) is refused by every command but\n"
    "check, which names the fault.\n"
    "`set` changes values by their paths as one write (one backup, one restore): VALUE is\n"
    "JSON (plain text where a text is there now), of the kind there now (a whole number\n"
    "stays whole) unless --change-type; a member that is not there is never made.\n"
    "A change whose result meets a Steam achievement the save did not (a staff level of 5 or\n"
    "10, a seventh staff member, an engine's costs, units sold, reviews ...) says so on\n"
    "stderr and goes on: the game unlocks it once its clock runs; --keep-achievements refuses\n"
    "such a change instead.\n"
    "`check` tells whether the game would load the slot's save, naming each error (and\n"
    "warning); set and unlock refuse a change the game could not load unless --force.\n"
    "`unlock` does as the game does: research done (a lab project with its flags), a platform\n"
    "licence (one released by the save's date), a topic; each flag may be given again.\n"
    "`diff` lists each value that differs, PATH: OLD -> NEW, from a backup (the slot's\n"
    "newest without an ID), an export file or another slot to the slot's save now.\n"
    "`slots` shows what each slot holds. `export` writes one slot (its save, header and the\n"
    "level snapshots of the same company) to one file, <company>-slot<N>.gdtsave by default;\n"
    "`import` puts such a file into a slot, `copy` one slot into another (of the same store,\n"
    "the Offline one or a store file), as the game itself takes a shared save: a slot that\n"
    "holds a save is replaced only with --replace, and `restore` undoes either.\n"
    "`rescue` lists every copy this machine keeps of a slot (the store's, the Steam Cloud's,\n"
    "the game's level snapshots L1 to L4 and autosave of the same company, the backups), each\n"
    "checked as the game loads it, and puts the newest one that loads (or the one --from\n"
    "names) into every copy the game reads; --mend mends the copy the game loads (or the one\n"
    "named) where a fault has one sound answer, and restore undoes either.\n"
    "`backups` lists the backups, newest first; --keep keeps one that the newest 30 never push\n"
    "out, --note gives one your own words;\n"
    "`restore` puts one slot back as the newest backup a write took (or the one named) holds\n"
    "it, and refuses a slot the game has saved since unless --force is given.\n"
    "Where the store's copy of a slot and the Steam Cloud's disagree (another company, or\n"
    "another date, so that the game would ask which to load), write, import and copy change\n"
    "nothing unless --force is given: then they go on with the copy the game loads, and\n"
    "write into both.\n";

// Said after a refusal of copies that disagree.
constexpr std::string_view kForceOverCopies =
    "Or add --force to go on with the copy the game loads.";

enum class Command {
  kRead,
  kWrite,
  kWhere,
  kBackups,
  kRestore,
  kSlots,
  kExport,
  kImport,
  kCopy,
  kGet,
  kTree,
  kSearch,
  kSet,
  kCheck,
  kUnlock,
  kDiff,
  kRescue
};

constexpr std::array<std::pair<std::string_view, Command>, 17> kCommands{{
    {"read", Command::kRead},
    {"get", Command::kGet},
    {"tree", Command::kTree},
    {"search", Command::kSearch},
    {"set", Command::kSet},
    {"check", Command::kCheck},
    {"unlock", Command::kUnlock},
    {"diff", Command::kDiff},
    {"write", Command::kWrite},
    {"slots", Command::kSlots},
    {"export", Command::kExport},
    {"import", Command::kImport},
    {"copy", Command::kCopy},
    {"where", Command::kWhere},
    {"backups", Command::kBackups},
    {"restore", Command::kRestore},
    {"rescue", Command::kRescue},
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
  bool staffList = false;                  // read --staff
  std::optional<std::string> staffMember;  // write --staff N
  std::array<std::optional<std::string>, 5>
      staffValues;  // the skills in kStaffSkills' order, level
  std::optional<std::string> backupId;
  std::string out;  // export --out
  std::optional<std::string> importFile;
  std::optional<std::string> operand;    // get's and tree's PATH, search's TEXT
  std::size_t depth = 1;                 // tree --depth
  std::vector<std::string> assignments;  // set's PATH=VALUE, each as given
  bool changeType = false;               // set --change-type
  UnlockRequest unlock;                  // unlock's ids
  std::vector<ValueEdit> named;          // write --hype, --next-game-hype
  std::optional<DiffAgainst> against;    // diff's
  bool slotGiven = false;
  std::optional<Slot> to;               // copy --to
  std::optional<StoreSource> toSource;  // copy --to-offline
  std::optional<std::string> toPath;    // copy --to-path
  bool replace = false;
  std::optional<std::string> from;    // rescue --from
  bool mend = false;                  // rescue --mend
  bool keepAchievements = false;      // refuse a change that meets achievements
  std::optional<std::string> keep;    // backups --keep ID
  std::optional<std::string> noteOf;  // backups --note ID TEXT
  std::optional<std::string> noteText;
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
// The commands that read any value of a save by its path.
constexpr unsigned kValueCommands = Bit(Command::kGet) | Bit(Command::kTree) |
                                    Bit(Command::kSearch) | Bit(Command::kCheck) |
                                    Bit(Command::kDiff);
// The commands that write a slot's values.
constexpr unsigned kWriteCommands =
    Bit(Command::kWrite) | Bit(Command::kSet) | Bit(Command::kUnlock);
constexpr unsigned kStoreCommands = Bit(Command::kRead) | kWriteCommands | Bit(Command::kSlots) |
                                    Bit(Command::kExport) | Bit(Command::kImport) |
                                    Bit(Command::kCopy) | kValueCommands | Bit(Command::kRescue);
constexpr unsigned kSlotCommands = Bit(Command::kRead) | kWriteCommands | Bit(Command::kExport) |
                                   Bit(Command::kImport) | Bit(Command::kCopy) | kValueCommands |
                                   Bit(Command::kRescue);
constexpr unsigned kPlaceCommands = Bit(Command::kImport) | Bit(Command::kCopy);

// The staff values of `write`: the four skills in kStaffSkills' order, then the level.
constexpr std::size_t kLevelValue = 4;
template <std::size_t kValue>
void SetStaffValue(Options& options, const std::string& value) {
  options.staffValues[kValue] = value;
}

template <std::size_t kField>
void SetField(Options& options, const std::string& value) {
  options.edits[kField] = value;
}

void SetSlot(Options& options, const std::string& value) {
  const std::optional<Slot> slot = ParseSlot(value);
  if (!slot) throw UsageError{"--slot takes 1, 2, 3, 4, 5 or auto"};
  options.slot = *slot;
  options.slotGiven = true;
}

void SetDepth(Options& options, const std::string& value) {
  const std::optional<long long> depth = WholeNumberOf(value);
  if (!depth || *depth < 0) throw UsageError{"--depth takes a whole number: 0, 1, 2 ..."};
  options.depth =
      static_cast<std::size_t>(std::min<long long>(*depth, std::numeric_limits<int>::max()));
}

void SetTo(Options& options, const std::string& value) {
  const std::optional<Slot> slot = ParseSlot(value);
  if (!slot || slot == Slot::kAuto) throw UsageError{"--to takes 1, 2, 3, 4 or 5"};
  options.to = *slot;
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
    {"--slot", true, kSlotCommands, SetSlot},
    {"--json", false,
     Bit(Command::kRead) | Bit(Command::kWhere) | Bit(Command::kBackups) | Bit(Command::kSlots) |
         Bit(Command::kExport) | kPlaceCommands | kValueCommands | Bit(Command::kSet) |
         Bit(Command::kUnlock) | Bit(Command::kRescue),
     [](Options& o, const std::string&) { o.json = true; }},
    {"--against-backup", false, Bit(Command::kDiff),
     [](Options& o, const std::string&) { o.against = DiffAgainst{}; }},
    {"--against-file", true, Bit(Command::kDiff),
     [](Options& o, const std::string& value) {
       o.against = DiffAgainst{DiffAgainst::Kind::kFile, "", value, Slot::k1};
     }},
    {"--against-slot", true, Bit(Command::kDiff),
     [](Options& o, const std::string& value) {
       const std::optional<Slot> slot = ParseSlot(value);
       if (!slot) throw UsageError{"--against-slot takes 1, 2, 3, 4, 5 or auto"};
       o.against = DiffAgainst{DiffAgainst::Kind::kSlot, "", "", *slot};
     }},
    {"--change-type", false, Bit(Command::kSet),
     [](Options& o, const std::string&) { o.changeType = true; }},
    // What unlock gives; the ids may be given again and again.
    {"--research", true, Bit(Command::kUnlock),
     [](Options& o, const std::string& value) { o.unlock.research.push_back(value); }},
    {"--platform", true, Bit(Command::kUnlock),
     [](Options& o, const std::string& value) { o.unlock.platforms.push_back(value); }},
    {"--topic", true, Bit(Command::kUnlock),
     [](Options& o, const std::string& value) { o.unlock.topics.push_back(value); }},
    {"--all-research", false, Bit(Command::kUnlock),
     [](Options& o, const std::string&) { o.unlock.allResearch = true; }},
    {"--all-platforms", false, Bit(Command::kUnlock),
     [](Options& o, const std::string&) { o.unlock.allPlatforms = true; }},
    {"--all-topics", false, Bit(Command::kUnlock),
     [](Options& o, const std::string&) { o.unlock.allTopics = true; }},
    {"--depth", true, Bit(Command::kTree), SetDepth},
    {"--to", true, Bit(Command::kCopy), SetTo},
    {"--to-offline", false, Bit(Command::kCopy),
     [](Options& o, const std::string&) { o.toSource = StoreSource::kOffline; }},
    {"--to-path", true, Bit(Command::kCopy),
     [](Options& o, const std::string& value) { o.toPath = value; }},
    {"--replace", false, kPlaceCommands, [](Options& o, const std::string&) { o.replace = true; }},
    {"--keep-achievements", false, kWriteCommands | kPlaceCommands | Bit(Command::kRescue),
     [](Options& o, const std::string&) { o.keepAchievements = true; }},
    {"--keep", true, Bit(Command::kBackups),
     [](Options& o, const std::string& value) { o.keep = value; }},
    {"--note", true, Bit(Command::kBackups),
     [](Options& o, const std::string& value) { o.noteOf = value; }},
    {"--from", true, Bit(Command::kRescue),
     [](Options& o, const std::string& value) { o.from = value; }},
    {"--mend", false, Bit(Command::kRescue), [](Options& o, const std::string&) { o.mend = true; }},
    {"--dry-run", false, kWriteCommands | kPlaceCommands | Bit(Command::kRescue),
     [](Options& o, const std::string&) { o.dryRun = true; }},
    {"--out", true, Bit(Command::kExport),
     [](Options& o, const std::string& value) { o.out = value; }},
    {"--force", false, Bit(Command::kRestore) | kWriteCommands | kPlaceCommands,
     [](Options& o, const std::string&) { o.force = true; }},
    // The values of `write`, in the field table's order.
    {"--cash", true, Bit(Command::kWrite), SetField<kCashField>},
    {"--name", true, Bit(Command::kWrite), SetField<kNameField>},
    {"--fans", true, Bit(Command::kWrite), SetField<kFansField>},
    {"--research-points", true, Bit(Command::kWrite), SetField<kResearchPointsField>},
    {"--speed-factor", true, Bit(Command::kWrite), SetField<kSpeedFactorField>},
    {"--research-factor", true, Bit(Command::kWrite), SetField<kResearchFactorField>},
    // One staff member: the list (read), or the member a write changes and its values.
    {"--staff", false, Bit(Command::kRead),
     [](Options& o, const std::string&) { o.staffList = true; }},
    {"--staff", true, Bit(Command::kWrite),
     [](Options& o, const std::string& value) { o.staffMember = value; }},
    {"--design", true, Bit(Command::kWrite), SetStaffValue<kDesign>},
    {"--technology", true, Bit(Command::kWrite), SetStaffValue<kTechnology>},
    {"--speed", true, Bit(Command::kWrite), SetStaffValue<kSpeed>},
    {"--research", true, Bit(Command::kWrite), SetStaffValue<kResearch>},
    {"--level", true, Bit(Command::kWrite), SetStaffValue<kLevelValue>},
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

template <std::size_t kNamed>
void SetNamed(Options& options, const std::string& value) {
  options.named.push_back(NamedEdit(kNamedValues[kNamed], value));
}

// The options of `write` for the named values: one for each row of kNamedValues.
template <std::size_t... kNamed>
constexpr auto NamedOptionRows(std::index_sequence<kNamed...> /*rows*/) {
  return std::array<OptionRow, sizeof...(kNamed)>{
      {{kNamedValues[kNamed].option, true, Bit(Command::kWrite), SetNamed<kNamed>}...}};
}
constexpr auto kNamedOptions = NamedOptionRows(std::make_index_sequence<kNamedValues.size()>());

const OptionRow& FindOption(std::string_view name, Command command, const std::string& given) {
  const auto find = [&](const auto& rows) -> const OptionRow* {
    for (const OptionRow& row : rows) {
      if (row.name == name && (row.commands & Bit(command)) != 0) return &row;
    }
    return nullptr;
  };
  if (const OptionRow* row = find(kOptions)) return *row;
  if (const OptionRow* row = find(kNamedOptions)) return *row;
  throw UsageError{"unknown option '" + given + "'"};
}

// Each option once (unlock's ids aside), and one source at most.
void CheckNotGivenBefore(const std::vector<std::string_view>& given, const OptionRow& row) {
  if (row.commands == Bit(Command::kUnlock) && row.takesValue) return;
  const bool source = IsSourceOption(row.name);
  for (const std::string_view earlier : given) {
    if (source && IsSourceOption(earlier))
      throw UsageError{"give only one of --offline, --online and --path"};
    if (earlier == row.name) throw UsageError{std::string(row.name) + " given twice"};
  }
}

// The value of the option at `args[i]`: after its '=' (`eq`), or the next argument (and `i`
// moves on to it); empty for an option that takes none.
std::string ValueOf(const std::vector<std::string>& args, std::size_t& i, std::size_t eq,
                    const OptionRow& row) {
  const std::string name(row.name);
  if (eq != std::string::npos) {
    if (!row.takesValue) throw UsageError{name + " takes no value"};
    return args[i].substr(eq + 1);
  }
  if (!row.takesValue) return "";
  if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
  return args[++i];
}

// The one argument without a dash a command takes, where it takes one: restore's ID, import's
// FILE, get's and tree's PATH, search's TEXT.
std::optional<std::string>* OperandOf(Options& options) {
  if (options.command == Command::kRestore || options.command == Command::kDiff)
    return &options.backupId;
  if (options.command == Command::kImport) return &options.importFile;
  if (options.command == Command::kBackups && options.noteOf) return &options.noteText;
  if ((Bit(options.command) & kValueCommands) != 0 && options.command != Command::kCheck)
    return &options.operand;
  return nullptr;
}

bool AnyFieldValue(const Options& options) {
  return std::any_of(options.edits.begin(), options.edits.end(),
                     [](const auto& value) { return value.has_value(); });
}

// What a command cannot go without, and what it says when that is missing.
struct CommandNeed {
  Command command;
  bool (*missing)(const Options& options);
  std::string_view message;
};

constexpr auto kCommandNeeds = std::to_array<CommandNeed>({
    {Command::kImport, [](const Options& o) { return !o.importFile || !o.slotGiven; },
     "import needs the file and the slot to put it in: import FILE --slot N"},
    // The autosave is the game's own: a save goes into a numbered slot, as copy --to takes.
    {Command::kImport, [](const Options& o) { return o.slot == Slot::kAuto; },
     "import puts a save into slot 1, 2, 3, 4 or 5, not the autosave"},
    {Command::kGet, [](const Options& o) { return !o.operand; },
     "get needs the path of a value: get company.cash, get /company/cash"},
    {Command::kSearch, [](const Options& o) { return !o.operand; },
     "search needs the text to look for: search hype"},
    {Command::kSet, [](const Options& o) { return o.assignments.empty(); },
     "set needs a value to change: set company.cash=1000000"},
    {Command::kDiff, [](const Options& o) { return !o.against; },
     "diff needs what to compare with: --against-backup [ID], --against-file EXPORT or "
     "--against-slot N"},
    {Command::kDiff,
     [](const Options& o) { return o.backupId && o.against->kind != DiffAgainst::Kind::kBackup; },
     "an ID goes with --against-backup only"},
    {Command::kUnlock, [](const Options& o) { return o.unlock.Empty(); },
     "unlock needs what to unlock: --research ID, --platform ID, --topic ID, --all-research, "
     "--all-platforms or --all-topics"},
    {Command::kBackups, [](const Options& o) { return o.noteOf && !o.noteText; },
     "--note needs the backup and the note: backups --note ID TEXT (\"\" takes it away)"},
    {Command::kBackups, [](const Options& o) { return o.keep && o.noteOf; },
     "give --keep and --note one at a time"},
    {Command::kCopy, [](const Options& o) { return !o.to.has_value(); },
     "copy needs the slot to copy into: --to 1, 2, 3, 4 or 5"},
    {Command::kWrite,
     [](const Options& o) { return !AnyFieldValue(o) && !o.staffMember && o.named.empty(); },
     "write needs a value to change: --cash, --name, --fans, --research-points, "
     "--speed-factor, --research-factor, --hype, --next-game-hype, or --staff N with "
     "--design, --technology, --speed, --research or --level"},
});

// What the options given together must hold, beyond each one's own rule.
void CheckCombination(const Options& options) {
  const bool staffValues = std::any_of(options.staffValues.begin(), options.staffValues.end(),
                                       [](const auto& value) { return value.has_value(); });
  if (staffValues && !options.staffMember)
    throw UsageError{"--design, --technology, --speed, --research and --level need --staff N"};
  if (options.staffMember && !staffValues)
    throw UsageError{
        "--staff N needs one of --design, --technology, --speed, --research and "
        "--level"};
  if (options.toSource && options.toPath)
    throw UsageError{"give only one of --to-offline and --to-path"};
  for (const CommandNeed& need : kCommandNeeds) {
    if (need.command == options.command && need.missing(options))
      throw UsageError{std::string(need.message)};
  }
}

Options Parse(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given"};
  Options options;
  options.command = ParseCommand(args[0]);
  std::vector<std::string_view> given;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options.command == Command::kSet && !arg.starts_with("-")) {
      if (!SplitAssignment(arg)) throw UsageError{"set takes PATH=VALUE: '" + arg + "' has no ="};
      options.assignments.push_back(arg);
      continue;
    }
    std::optional<std::string>* operand = OperandOf(options);
    if (operand != nullptr && !arg.starts_with("-") && !operand->has_value()) {
      *operand = arg;
      continue;
    }
    const std::size_t eq = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    const OptionRow& row = FindOption(arg.substr(0, eq), options.command, arg);
    CheckNotGivenBefore(given, row);
    given.push_back(row.name);
    row.apply(options, ValueOf(args, i, eq, row));
  }
  CheckCombination(options);
  return options;
}

// A whole number the player gave for `what`; a Failure for anything else.
long long WholeNumber(const std::string& text, std::string_view what) {
  const std::optional<long long> value = WholeNumberOf(text);
  if (!value) throw Failure("Not a whole number for " + std::string(what) + ": \"" + text + "\"");
  return *value;
}

SaveEdits EditsOf(const Options& options) {
  SaveEdits edits{options.edits,
                  {},
                  {},
                  options.changeType,
                  options.unlock,
                  options.force,
                  options.keepAchievements ? SaveEdits::NewAchievements::kRefuse
                                           : SaveEdits::NewAchievements::kGoOn};
  for (const std::string& assignment : options.assignments) {
    auto [path, value] = *SplitAssignment(assignment);
    edits.values.push_back({std::move(path), std::move(value)});
  }
  edits.values.insert(edits.values.end(), options.named.begin(), options.named.end());
  if (!options.staffMember) return edits;
  const long long member = WholeNumber(*options.staffMember, "--staff");
  if (member < 0) throw Failure("There is no staff member " + *options.staffMember);
  StaffEdit staff;
  staff.member = static_cast<std::size_t>(member);
  for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill) {
    if (options.staffValues[skill])
      staff.points[skill] = WholeNumber(*options.staffValues[skill], kStaffSkills[skill].name);
  }
  if (options.staffValues[kLevelValue])
    staff.level = WholeNumber(*options.staffValues[kLevelValue], "level");
  edits.staff.push_back(staff);
  return edits;
}

// A value as JSON: a number with the save's own text, anything else as a string.
std::string JsonValue(const SaveField& field, const std::string& value) {
  if (field.kind == FieldKind::kNumber && IsJsonNumber(value)) return value;
  return '"' + EscapeJsonString(value) + '"';
}

std::string JsonText(const std::optional<std::string>& text) {
  return text ? '"' + EscapeJsonString(*text) + '"' : "null";
}

// Texts as a JSON array.
void PrintJsonList(const std::vector<std::string>& lines, std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < lines.size(); ++i) out << (i == 0 ? "" : ",") << JsonText(lines[i]);
  out << ']';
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
  out << "\"readFrom\":" << JsonText(read.readFrom);
  // Only where there is something to say, so that the form of an ordinary slot stays.
  if (read.newerFormat) out << ",\"newerFormat\":" << *read.newerFormat;
  if (!read.mods.empty()) {
    out << ",\"mods\":";
    PrintJsonList(read.mods, out);
  }
  out << "}\n";
}

std::string JsonNumberOr(const std::optional<long long>& number) {
  return number ? std::to_string(*number) : "null";
}

void PrintStaff(const std::vector<StaffMember>& staff, bool json, std::ostream& out) {
  if (json) {
    out << '[';
    for (std::size_t i = 0; i < staff.size(); ++i) {
      const StaffMember& m = staff[i];
      out << (i == 0 ? "" : ",") << "{\"index\":" << m.index << ",\"name\":" << JsonText(m.name)
          << ",\"level\":" << m.level;
      for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill)
        out << ",\"" << kStaffSkills[skill].name << "\":" << JsonNumberOr(m.points[skill]);
      out << '}';
    }
    out << "]\n";
    return;
  }
  for (const StaffMember& m : staff) {
    out << m.index << ' ' << m.name << ": level " << m.level;
    for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill) {
      out << ", " << kStaffSkills[skill].name << ' '
          << (m.points[skill] ? std::to_string(*m.points[skill]) : "-");
    }
    out << '\n';
  }
}

// The game date of a header as three texts ("27", "7", "3"); "null" each where it has none.
std::array<std::string, 3> DateTexts(const HeaderFacts& facts) {
  if (!facts.currentWeek) return {"null", "null", "null"};
  const GameDate date = GameDateOf(*facts.currentWeek);
  return {std::to_string(date.year), std::to_string(date.month), std::to_string(date.week)};
}

void PrintSlotJson(const SlotSummary& slot, std::ostream& out) {
  out << "{\"slot\":\"" << SlotName(slot.slot) << '"';
  if (slot.empty) {
    out << ",\"empty\":true}";
    return;
  }
  const HeaderFacts& facts = slot.facts;
  const auto [year, month, week] = DateTexts(facts);
  out << ",\"name\":" << JsonText(facts.name) << ",\"cash\":" << facts.cash.value_or("null")
      << ",\"fans\":" << facts.fans.value_or("null") << ",\"year\":" << year
      << ",\"month\":" << month << ",\"week\":" << week << ",\"date\":" << JsonText(facts.date)
      << ",\"file\":" << JsonText(slot.file) << ",\"warning\":" << JsonText(slot.warning)
      << ",\"damaged\":" << JsonText(slot.damaged) << '}';
}

void PrintSlotLine(const SlotSummary& slot, std::ostream& out) {
  out << SlotName(slot.slot) << ": ";
  if (slot.empty) {
    out << "no save\n";
    return;
  }
  const HeaderFacts& facts = slot.facts;
  out << facts.name.value_or("(no name)") << ", cash " << facts.cash.value_or("-") << ", fans "
      << facts.fans.value_or("-");
  if (facts.currentWeek) {
    const auto [year, month, week] = DateTexts(facts);
    out << ", year " << year << " month " << month << " week " << week;
  }
  if (facts.date) out << ", saved " << *facts.date;
  out << " (" << slot.file << ")";
  if (slot.damaged) out << "; damaged: " << *slot.damaged;
  if (slot.warning) out << "; warning: " << *slot.warning;
  out << '\n';
}

void PrintSlots(const std::vector<SlotSummary>& slots, bool json, std::ostream& out) {
  if (!json) {
    for (const SlotSummary& slot : slots) PrintSlotLine(slot, out);
    return;
  }
  out << '[';
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i > 0) out << ',';
    PrintSlotJson(slots[i], out);
  }
  out << "]\n";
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

void PrintExport(const ExportResult& exported, Slot slot, bool json, std::ostream& out) {
  const std::string name(SlotName(slot));
  if (json) {
    out << "{\"slot\":\"" << name << "\",\"file\":\"" << EscapeJsonString(exported.file)
        << "\",\"company\":\"" << EscapeJsonString(exported.company)
        << "\",\"snapshots\":" << exported.snapshots << "}\n";
    return;
  }
  out << "exported slot " << name;
  if (!exported.company.empty()) out << " (\"" << exported.company << "\")";
  out << " with " << exported.snapshots << " level snapshot" << (exported.snapshots == 1 ? "" : "s")
      << " to " << exported.file << '\n';
}

// A backup's name, then where each of its files belongs; why a damaged one cannot be used.
// What a backup's change did to the save, as noted: the first lines, then how many more.
void PrintWhatChanged(const Backup& backup, std::string_view indent, std::ostream& out) {
  constexpr std::size_t kShown = 12;
  if (backup.changes.empty()) return;
  out << indent << "what changed:\n";
  for (std::size_t i = 0; i < backup.changes.size() && i < kShown; ++i)
    out << indent << "  " << backup.changes[i] << '\n';
  if (backup.changes.size() > kShown)
    out << indent << "  ... and " << backup.changes.size() - kShown << " more ("
        << (backup.folder.empty() ? "" : backup.folder + "/") << kChangesFile << ")\n";
}

void PrintBackup(const Backup& backup, std::string_view heading, std::ostream& out) {
  out << heading << backup.id << (backup.kept ? " (kept)" : "") << '\n';
  if (!backup.note.empty()) out << "  note: " << backup.note << '\n';
  if (backup.damage) out << "  damaged: " << *backup.damage << '\n';
  for (const BackupFile& file : backup.files)
    out << "  " << file.originalPath << (file.absent ? " (not there then)" : "") << '\n';
  PrintWhatChanged(backup, "  ", out);
}

void PrintBackupsJson(const std::vector<Backup>& backups, std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < backups.size(); ++i) {
    const Backup& backup = backups[i];
    out << (i == 0 ? "" : ",") << "{\"id\":" << JsonText(backup.id) << ",\"slot\":"
        << JsonText(backup.slot ? std::optional(std::string(SlotName(*backup.slot))) : std::nullopt)
        << ",\"time\":" << JsonText(backup.time) << ",\"reason\":"
        << (backup.reason == BackupReason::kWrite ? "\"write\"" : "\"before-restore\"")
        << ",\"folder\":" << JsonText(backup.folder) << ",\"damaged\":" << JsonText(backup.damage)
        << ",\"files\":[";
    for (std::size_t f = 0; f < backup.files.size(); ++f)
      out << (f == 0 ? "" : ",") << JsonText(backup.files[f].originalPath);
    out << "],\"changes\":[";
    for (std::size_t c = 0; c < backup.changes.size(); ++c)
      out << (c == 0 ? "" : ",") << JsonText(backup.changes[c]);
    out << ']';
    // Only where the player marked it, so that the form of every other backup stays.
    if (backup.kept) out << ",\"kept\":true";
    if (!backup.note.empty()) out << ",\"note\":" << JsonText(backup.note);
    out << '}';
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

void PrintStaffChanges(const std::vector<StaffChange>& changes, std::ostream& out) {
  for (const StaffChange& change : changes) {
    out << "staff " << change.member << ' ' << change.what << ": " << change.oldValue << " -> "
        << change.newValue << '\n';
  }
}

int RunBackupCommand(const Options& options, std::ostream& out, const Environment& environment) {
  const std::string root = BackupRoot(environment);
  if (options.command == Command::kBackups && options.keep) {
    KeepBackup(root, *options.keep);
    out << "kept " << *options.keep << ": no newer backup pushes it out\n";
    return 0;
  }
  if (options.command == Command::kBackups && options.noteOf) {
    NoteBackup(root, *options.noteOf, options.noteText.value_or(""));
    out << "noted " << *options.noteOf << '\n';
    return 0;
  }
  if (options.command == Command::kBackups) {
    const std::vector<Backup> backups = ListBackups(root);
    if (options.json) {
      PrintBackupsJson(backups, out);
    } else if (backups.empty()) {
      out << "No backups in \"" << root << "\".\n";
    } else {
      for (const Backup& backup : backups) PrintBackup(backup, "", out);
    }
    return 0;
  }
  RestoreResult restored;
  try {
    restored = RestoreBackup(root, {options.backupId, options.force});
  } catch (const PlaySavedSince& failure) {
    throw failure.Adding("Add --force to restore it anyway.");
  }
  if (restored.changedFiles.empty()) {
    out << NothingToChange(*restored.restored.slot) << '\n';
    return 0;
  }
  out << "restored " << restored.restored.id << '\n';
  PrintChanges(restored.changes, restored.changedFiles, "changed: ", restored.backup, out);
  if (restored.backup) PrintWhatChanged(*restored.backup, "", out);
  return 0;
}

// The outcome of an import or copy as one JSON object.
void PrintPlacedJson(const PlaceResult& placed, const std::string& into, bool dryRun,
                     bool compacted, std::ostream& out) {
  out << "{\"slot\":\"" << into << "\",\"company\":" << JsonText(placed.company)
      << ",\"replaced\":" << (placed.replaced ? JsonText(*placed.replaced) : "null")
      << ",\"dryRun\":" << (dryRun ? "true" : "false")
      << ",\"compacted\":" << (compacted ? "true" : "false") << ",\"changed\":[";
  for (std::size_t f = 0; f < placed.changedFiles.size(); ++f)
    out << (f == 0 ? "" : ",") << JsonText(placed.changedFiles[f]);
  out << "],\"backup\":" << (placed.backup ? JsonText(placed.backup->folder) : "null") << "}\n";
}

// What a change does with copies of a slot that disagree: --force goes on with the copy the
// game loads.
CopiesThatDisagree Disagreeing(const Options& options) {
  return options.force ? CopiesThatDisagree::kWriteOver : CopiesThatDisagree::kRefuse;
}

// import and copy: a packed slot put into another.
int RunPlaceCommand(const Options& options, const StoreLocation& source, std::ostream& out,
                    std::ostream& err, const Environment& environment) {
  const WriteMode mode = options.dryRun ? WriteMode::kDryRun : WriteMode::kWrite;
  SlotExport package;
  StoreLocation target = source;
  Slot targetSlot = options.slot;
  std::string what;
  if (options.command == Command::kImport) {
    package = ReadExportFileToImport(*options.importFile, options.force);
    // On stderr, so that what scripts read stays as it is.
    for (const std::string& note : package.notes) err << note << '\n';
    what = "imported " + *options.importFile;
  } else {
    package = PackSlot(source, options.slot, Disagreeing(options));
    if (options.toSource) target = LocateStore(*options.toSource, environment);
    if (options.toPath) target = NamedStore(*options.toPath, environment);
    // Where the target is another store, its own note, as every command gives its store's.
    if ((options.toSource || options.toPath) && target.cloudNote) err << *target.cloudNote << '\n';
    targetSlot = *options.to;
    what = "copied slot " + std::string(SlotName(options.slot));
    // A slot copied onto itself already holds that save, however it was named.
    if (targetSlot == options.slot &&
        CanonicalPath(target.storePath) == CanonicalPath(source.storePath)) {
      out << NothingToChange(targetSlot) << '\n';
      return 0;
    }
  }
  const bool compacted = package.compacted;
  PlaceResult placed;
  try {
    placed =
        PlaceSlot(target, targetSlot, std::move(package), options.replace, BackupRoot(environment),
                  mode, Disagreeing(options), Snapshots::kFromPackage, options.keepAchievements);
  } catch (const SlotHoldsASave& failure) {
    throw failure.Continued(": add --replace to replace it").NothingChanged();
  }
  const std::string into(SlotName(targetSlot));
  if (!placed.achievements.empty()) err << AchievementsSentence(placed.achievements) << '\n';
  if (options.json) {
    PrintPlacedJson(placed, into, options.dryRun, compacted, out);
    return 0;
  }
  if (placed.changedFiles.empty()) {
    out << NothingToChange(targetSlot) << '\n';
    return 0;
  }
  out << what << " (\"" << placed.company << "\") " << (options.dryRun ? "would go " : "")
      << "into slot " << into << '\n';
  if (compacted) out << "note: " << kCompactedNote << '\n';
  if (placed.replaced) out << "replaced: \"" << *placed.replaced << "\"\n";
  PrintChanges({}, placed.changedFiles,
               options.dryRun ? "would change: " : "changed: ", placed.backup, out);
  if (placed.backup) PrintWhatChanged(*placed.backup, "", out);
  return 0;
}

// Value changes, as lines ("company.cash: 5 -> 7") or as a JSON array of objects with path,
// before and after; a value added has no before, one removed no after (a null there is a
// value null), and `change` says which it was: "added", "removed" or "changed".
void PrintValueChanges(const std::vector<ValueChange>& changes, bool json, std::ostream& out) {
  if (!json) {
    for (const ValueChange& change : changes) out << ChangeLine(change) << '\n';
    return;
  }
  out << '[';
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const ValueChange& change = changes[i];
    const char* kind = change.before.empty()  ? "added"
                       : change.after.empty() ? "removed"
                                              : "changed";
    out << (i == 0 ? "" : ",") << "{\"path\":" << JsonText(change.path) << ",\"change\":\"" << kind
        << '"';
    if (!change.before.empty()) out << ",\"before\":" << change.before;
    if (!change.after.empty()) out << ",\"after\":" << change.after;
    out << '}';
  }
  out << ']';
}

std::string VerdictName(RescueSource::Verdict verdict) {
  switch (verdict) {
    case RescueSource::Verdict::kLoads:
      return "loads";
    case RescueSource::Verdict::kWarnings:
      return "warnings";
    case RescueSource::Verdict::kDamaged:
      return "damaged";
    case RescueSource::Verdict::kNewerGame:
      break;
  }
  return "newer";
}

void PrintRescueJson(const RescueResult& rescued, bool dryRun, std::ostream& out) {
  out << "{\"sources\":[";
  for (std::size_t i = 0; i < rescued.sources.size(); ++i) {
    const RescueSource& source = rescued.sources[i];
    out << (i == 0 ? "" : ",") << "{\"name\":" << JsonText(source.name)
        << ",\"where\":" << JsonText(source.where) << ",\"savedAt\":" << JsonText(source.savedAt)
        << ",\"gameDate\":" << JsonText(source.gameDate)
        << ",\"company\":" << JsonText(source.company) << ",\"verdict\":\""
        << VerdictName(source.verdict) << "\",\"words\":" << JsonText(source.verdictWords)
        << ",\"loadedNow\":" << (source.loadedNow ? "true" : "false") << '}';
  }
  out << "],\"chosen\":"
      << (rescued.chosen ? JsonText(rescued.sources[*rescued.chosen].name) : "null")
      << ",\"why\":" << JsonText(rescued.why) << ",\"mends\":";
  PrintJsonList(rescued.mends, out);
  out << ",\"leftAlone\":";
  PrintJsonList(rescued.leftAlone, out);
  out << ",\"changes\":";
  if (rescued.changes)
    PrintValueChanges(*rescued.changes, true, out);
  else
    out << "null";
  out << ",\"dryRun\":" << (dryRun ? "true" : "false") << ",\"changed\":";
  PrintJsonList(rescued.changedFiles, out);
  out << ",\"backup\":" << (rescued.backup ? JsonText(rescued.backup->folder) : "null") << "}\n";
}

void PrintRescueSources(const RescueResult& rescued, Slot slot, std::ostream& out) {
  out << "Copies of slot " << SlotName(slot) << ", the newest first:\n";
  std::size_t width = 0;
  for (const RescueSource& source : rescued.sources) width = std::max(width, source.name.size());
  for (const RescueSource& source : rescued.sources) {
    out << "  " << source.name << std::string(width - source.name.size() + 2, ' ')
        << SourceFacts(source) << '\n';
    out << "  " << std::string(width + 2, ' ') << source.where << '\n';
  }
}

// rescue: the newest copy of a slot the game loads (or the one named, mended where asked) put
// into every copy the game reads.
int RunRescueCommand(const Options& options, const StoreLocation& location, std::ostream& out,
                     std::ostream& err, const Environment& environment) {
  const RescueRequest request{options.slot, options.from, options.mend,
                              options.dryRun ? WriteMode::kDryRun : WriteMode::kWrite,
                              options.keepAchievements};
  const RescueResult rescued = RescueSlot(location, request, BackupRoot(environment));
  if (!rescued.achievements.empty()) err << AchievementsSentence(rescued.achievements) << '\n';
  if (options.json) {
    PrintRescueJson(rescued, options.dryRun, out);
  } else {
    PrintRescueSources(rescued, options.slot, out);
    if (rescued.chosen) {
      out << "Rescue from " << rescued.sources[*rescued.chosen].name << ": " << rescued.why
          << ".\n";
    }
    const bool mending = options.mend || !rescued.chosen;
    for (const std::string& mend : rescued.mends)
      out << (options.mend ? "mend: " : "--mend would: ") << mend << '\n';
    if (mending) {
      for (const std::string& left : rescued.leftAlone) out << "left alone: " << left << '\n';
    }
  }
  if (!rescued.chosen) throw Failure(NoCopyLoads(rescued, options.slot)).NothingChanged();
  if (options.json) return 0;
  if (rescued.alreadyLoads || rescued.changedFiles.empty()) {
    out << "Slot " << SlotName(options.slot) << " loads as it is: nothing to rescue.\n";
    return 0;
  }
  if (rescued.changes) PrintValueChanges(*rescued.changes, false, out);
  PrintChanges({}, rescued.changedFiles,
               options.dryRun ? "would change: " : "changed: ", rescued.backup, out);
  return 0;
}

// The outcome of a set as one JSON object: each value's JSON text before and after.
void PrintWrittenJson(const WriteResult& written, bool dryRun, std::ostream& out) {
  out << "{\"dryRun\":" << (dryRun ? "true" : "false") << ",\"changes\":";
  PrintValueChanges(written.valueChanges, true, out);
  out << ",\"unlocked\":[";
  for (std::size_t i = 0; i < written.unlocked.size(); ++i)
    out << (i == 0 ? "" : ",") << JsonText(written.unlocked[i]);
  out << "],\"changed\":[";
  for (std::size_t f = 0; f < written.changedFiles.size(); ++f)
    out << (f == 0 ? "" : ",") << JsonText(written.changedFiles[f]);
  out << "],\"backup\":" << (written.backup ? JsonText(written.backup->folder) : "null");
  if (!written.achievements.empty()) {
    out << ",\"achievements\":[";
    for (std::size_t i = 0; i < written.achievements.size(); ++i)
      out << (i == 0 ? "" : ",") << JsonText(std::string(written.achievements[i].name));
    out << ']';
  }
  out << "}\n";
}

// write and set: the values and staff given, into every copy of the slot.
int RunWriteCommand(const Options& options, const StoreLocation& location, std::ostream& out,
                    std::ostream& err, const Environment& environment) {
  const WriteMode mode = options.dryRun ? WriteMode::kDryRun : WriteMode::kWrite;
  const WriteResult written = WriteSlot(location, options.slot, EditsOf(options),
                                        BackupRoot(environment), mode, Disagreeing(options));
  // On stderr, so that what scripts read stays as it is.
  if (!written.achievements.empty()) err << AchievementsSentence(written.achievements) << '\n';
  if (options.json) {
    PrintWrittenJson(written, options.dryRun, out);
    return 0;
  }
  if (written.changedFiles.empty()) {
    out << NothingToChange(options.slot) << '\n';
    return 0;
  }
  PrintStaffChanges(written.staffChanges, out);
  PrintValueChanges(written.valueChanges, false, out);
  for (const std::string& line : written.unlocked) out << line << '\n';
  if (written.headerNote) out << *written.headerNote << '\n';
  PrintChanges(written.changes, written.changedFiles,
               options.dryRun ? "would change: " : "changed: ", written.backup, out);
  return 0;
}

std::string_view SeverityName(LoadFinding::Severity severity) {
  switch (severity) {
    case LoadFinding::Severity::kError:
      return "error";
    case LoadFinding::Severity::kWarning:
      return "warning";
    case LoadFinding::Severity::kNewerGame:
      break;
  }
  return "newer";
}

// An id the game does not know, in a save made with mods: likely a missing mod's.
bool LikelyFromAMod(const LoadFinding& finding, const std::vector<std::string>& mods) {
  return finding.unknownId && !mods.empty();
}

void PrintCheckJson(const std::vector<LoadFinding>& findings, const std::vector<std::string>& mods,
                    std::ostream& out) {
  out << "{\"loads\":" << (HasErrors(findings) ? "false" : "true") << ",\"findings\":[";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    out << (i == 0 ? "" : ",") << "{\"severity\":\"" << SeverityName(findings[i].severity)
        << "\",\"path\":" << JsonText(findings[i].path)
        << ",\"message\":" << JsonText(findings[i].message);
    if (LikelyFromAMod(findings[i], mods)) out << ",\"likelyFromAMod\":true";
    out << '}';
  }
  out << ']';
  if (!mods.empty()) {
    out << ",\"mods\":";
    PrintJsonList(mods, out);
  }
  out << "}\n";
}

void PrintCheckText(const std::vector<LoadFinding>& findings, const std::vector<std::string>& mods,
                    Slot slot, std::ostream& out) {
  const auto print = [&](const LoadFinding& finding, std::string_view indent) {
    out << indent << SeverityName(finding.severity) << ": "
        << (finding.path.empty() ? "the save" : finding.path) << ": " << finding.message << '\n';
  };
  if (!findings.empty() && findings.front().severity == LoadFinding::Severity::kNewerGame) {
    out << "Slot " << SlotName(slot) << "'s save was " << findings.front().message << ".\n";
    return;
  }
  for (const LoadFinding& finding : findings) {
    if (!LikelyFromAMod(finding, mods)) print(finding, "");
  }
  bool modsSaid = false;
  for (const LoadFinding& finding : findings) {
    if (!LikelyFromAMod(finding, mods)) continue;
    if (!modsSaid)
      out << "Ids the game does not know, " << kLikelyFromAMod << " (the save was made with "
          << ModsWords(mods) << "; rescue --mend takes out those the game keeps empty):\n";
    modsSaid = true;
    print(finding, "  ");
  }
  if (!HasErrors(findings)) out << "The game would load slot " << SlotName(slot) << ".\n";
}

// check: the game's load check of the slot's save; 1 where the game would not load it. Where
// the save was made with mods, the ids the game does not know are told apart as likely theirs.
int PrintCheck(const Options& options, SaveDocument& save, const std::string& readFrom,
               std::ostream& out, std::ostream& err) {
  const std::vector<LoadFinding> findings = CheckSave(save);
  const std::vector<std::string> mods =
      save.Fault() ? std::vector<std::string>() : ModsOf(save.Lookup());
  if (options.json)
    PrintCheckJson(findings, mods, out);
  else
    PrintCheckText(findings, mods, options.slot, out);
  if (!HasErrors(findings)) return 0;
  err << "The game would not load slot " << SlotName(options.slot) << " of " << readFrom << ".\n";
  return 1;
}

// diff: what differs from a backup, an export file or another slot.
int RunDiffCommand(const Options& options, const StoreLocation& location, std::ostream& out,
                   const Environment& environment) {
  DiffAgainst against = *options.against;
  against.backupId = options.backupId.value_or("");
  const SlotDiff diff = DiffSlot(location, options.slot, against, BackupRoot(environment));
  if (options.json) {
    out << "{\"against\":" << JsonText(diff.against) << ",\"changes\":";
    PrintValueChanges(diff.changes, true, out);
    out << "}\n";
    return 0;
  }
  if (diff.againstEmpty) {
    out << "Slot " << SlotName(options.slot) << " held no save in " << diff.against
        << ": the whole save is new.\n";
    return 0;
  }
  if (diff.changes.empty())
    out << "No difference: slot " << SlotName(options.slot) << " holds the values of "
        << diff.against << ".\n";
  PrintValueChanges(diff.changes, false, out);
  return 0;
}

// get, tree, search and check: any value of the save the game would load, by its path.
int RunValueCommand(const Options& options, const StoreLocation& location, std::ostream& out,
                    std::ostream& err) {
  const std::string operand = options.operand.value_or("");
  // A bad path is told before the store is opened.
  const JsonPath path = options.command == Command::kSearch ? JsonPath{} : ParseJsonPath(operand);
  if (options.command == Command::kCheck) {
    // The check takes a damaged save as it is: it is there to name every fault.
    int status = 0;
    WithSlotSave(
        location, options.slot,
        [&](SaveDocument& save, const std::string& readFrom) {
          status = PrintCheck(options, save, readFrom, out, err);
        },
        DamagedSaves::kTake);
    return status;
  }
  // get, tree and search read the save as it lies, converting only the values they show.
  WithSlotSave(location, options.slot, [&](SaveDocument& save, const std::string& readFrom) {
    try {
      if (options.command == Command::kGet)
        PrintValue(save.Lookup(), path, options.json, out);
      else if (options.command == Command::kTree)
        PrintTree(save.Lookup(), path, options.depth, options.json, out);
      else
        PrintSearch(save.Text(), operand, options.json, out);
    } catch (const Failure& failure) {
      throw Failure("Slot " + std::string(SlotName(options.slot)) + " of " + readFrom + ": " +
                        failure.Message(),
                    failure.Detail());
    }
  });
  return 0;
}

int Run(const Options& options, std::ostream& out, std::ostream& err,
        const Environment& environment) {
  // A change that was cut short is put back first; on stderr, so that what scripts read stays.
  for (const std::string& line : FinishInterruptedChanges(environment)) err << line << '\n';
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
  if (location.cloudNote) err << *location.cloudNote << '\n';
  // A change that could not be put back above leaves copies that may disagree: nothing reads
  // or changes the store until it is.
  CheckNoInterruptedChange(environment, location);
  if (options.command == Command::kSlots) {
    PrintSlots(SummariseSlots(location), options.json, out);
    return 0;
  }
  if (options.command == Command::kExport) {
    ExportResult exported;
    try {
      exported = ExportSlot(location, options.slot, options.out);
    } catch (const ExportFileExists& failure) {
      throw failure.Continued(": name another with --out").NothingChanged();
    }
    PrintExport(exported, options.slot, options.json, out);
    return 0;
  }
  if (options.command == Command::kDiff) return RunDiffCommand(options, location, out, environment);
  if (options.command == Command::kRescue)
    return RunRescueCommand(options, location, out, err, environment);
  if ((Bit(options.command) & kValueCommands) != 0)
    return RunValueCommand(options, location, out, err);
  if (options.command == Command::kRead) {
    if (options.staffList)
      PrintStaff(ReadSlotStaff(location, options.slot), options.json, out);
    else {
      const SlotRead read = ReadSlot(location, options.slot);
      // On stderr, so that what scripts read stays as it is.
      for (const std::string& note : ReadNotes(read, options.slot)) err << note << '\n';
      PrintRead(read, options.json, out);
    }
    return 0;
  }
  // The changes that take --force say so where copies disagree.
  try {
    if (options.command == Command::kImport || options.command == Command::kCopy)
      return RunPlaceCommand(options, location, out, err, environment);
    return RunWriteCommand(options, location, out, err, environment);
  } catch (const DisagreeingCopies& failure) {
    throw failure.Adding(kForceOverCopies).NothingChanged();
  } catch (const UnloadableEdit& failure) {
    throw failure.Adding("Add --force to write it anyway.").NothingChanged();
  } catch (const KindChangeRefused& failure) {
    throw failure.Adding("Add --change-type to change its kind.").NothingChanged();
  }
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const Environment& environment) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kDescription << kUsage;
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
  } catch (const StoreNotFound& failure) {
    err << failure.With("Name the store file with --path.") << '\n';
    return 1;
  } catch (const std::exception& failure) {
    err << ShownText(failure) << '\n';
    return 1;
  }
}

}  // namespace quillmarch
