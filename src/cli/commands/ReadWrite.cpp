// read, write, set and unlock: the company's values and staff, and any value by its path.
#include <algorithm>
#include <utility>

#include "cli/OptionGroups.h"
#include "cli/Printing.h"
#include "cli/commands/Commands.h"
#include "common/Failure.h"
#include "operations/Checks.h"
#include "operations/ReadSlot.h"
#include "operations/WriteSlot.h"
#include "save/JsonPath.h"
#include "save/Staff.h"
#include "save/Text.h"

namespace quillmarch::cli {
namespace {

// --- read

void PrintRead(const SlotRead& read, bool json, std::ostream& out) {
  // The values run parallel to kSaveFields: index i in one is index i in the other, which is how
  // each value finds its id and kind.
  const FieldValues& values = read.values;
  if (!json) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      // A field the save does not hold has no entry, and its line is left out instead of being
      // printed empty.
      if (values[i]) out << kSaveFields[i].id << ": " << *values[i] << '\n';
    }
    return;
  }
  JsonWriter writer(out);
  writer.BeginObject();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The JSON form drops an absent field's key too, so a script must test for the key and not for
    // null.
    if (!values[i]) continue;
    writer.Key(kSaveFields[i].id);
    // A number with the save's own text, anything else as a string.
    if (kSaveFields[i].kind == FieldKind::kNumber && IsJsonNumber(*values[i]))
      writer.Raw(*values[i]);
    else
      writer.String(*values[i]);
  }
  // The source of the values appears in the JSON form only. The text form ends after the fields.
  writer.Key("readFrom").String(read.readFrom);
  // Only where there is something to say, so that the form of an ordinary slot stays.
  if (read.newerFormat) writer.Key("newerFormat").Raw(*read.newerFormat);
  if (!read.mods.empty()) writer.Key("mods").Strings(read.mods);
  writer.EndObject();
}

// Both forms walk kStaffSkills for names and order, with points[skill] belonging to
// kStaffSkills[skill]. A skill without points is null in JSON and "-" in text, so the columns and
// keys stay the same for each member.
void PrintStaff(const std::vector<StaffMember>& staff, bool json, std::ostream& out) {
  if (json) {
    JsonWriter writer(out);
    writer.BeginArray();
    for (const StaffMember& m : staff) {
      // The index is written because it is the number that write's --staff N takes.
      writer.BeginObject()
          .Key("index")
          .Number(static_cast<long long>(m.index))
          .Key("name")
          .String(m.name)
          .Key("level")
          .Number(m.level);
      for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill) {
        writer.Key(kStaffSkills[skill].name);
        if (m.points[skill])
          writer.Number(*m.points[skill]);
        else
          writer.Null();
      }
      writer.EndObject();
    }
    // Closes the array even when there is no staff, which gives an empty array.
    writer.EndArray();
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

// The staff list is a separate read that returns early, so the notes on stderr and the company's
// values belong to the plain form alone.
int RunRead(const Options& options, Context& context) {
  if (options.staffList) {
    PrintStaff(ReadSlotStaff(*context.store, options.slot), options.json, context.out);
    return 0;
  }
  const SlotRead read = ReadSlot(*context.store, options.slot);
  // On stderr, so that what scripts read stays as it is.
  for (const std::string& note : ReadNotes(read, options.slot)) context.err << note << '\n';
  PrintRead(read, options.json, context.out);
  return 0;
}

// This --staff is a flag: its value name is empty and the setter ignores its second argument. The
// write command has a --staff of its own that takes a number, which is why the two tables are kept
// apart.
constexpr auto kReadStaffRows = std::to_array<Option>(
    {{"--staff", "", [](Options& o, const std::string&) { o.staffList = true; }}});
const OptionGroup kReadStaff{"", kReadStaffRows};

// --- write, set and unlock: one change of the slot's save

// A whole number the player gave for `what`; a Failure for anything else.
long long WholeNumber(const std::string& text, std::string_view what) {
  // WholeNumberOf gives nothing for text it cannot take, and this turns that into a message naming
  // the option or skill, such as: Not a whole number for level: "x".
  const std::optional<long long> value = WholeNumberOf(text);
  if (!value) throw Failure("Not a whole number for " + std::string(what) + ": \"" + text + "\"");
  return *value;
}

// Gives nothing without --staff. Values given without a member are refused earlier by the needs of
// the write command, so they are not dropped silently here.
std::optional<StaffEdit> StaffEditOf(const Options& options) {
  if (!options.staffMember) return std::nullopt;
  const long long member = WholeNumber(*options.staffMember, "--staff");
  // Must come before the cast below: -1 as a std::size_t would turn into a huge index. Whether a
  // member with this number exists is not checked here, as the save has not been read yet.
  if (member < 0) throw Failure("There is no staff member " + *options.staffMember);
  StaffEdit staff;
  staff.member = static_cast<std::size_t>(member);
  for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill) {
    // A skill the player did not name stays unset in the edit, which keeps it apart from one set
    // to 0.
    if (options.staffValues[skill])
      staff.points[skill] = WholeNumber(*options.staffValues[skill], kStaffSkills[skill].name);
  }
  // The level sits one place after the last skill in staffValues, so its index is the number of
  // skills. kStaffRows stores it at the same place, and the two must move together.
  if (options.staffValues[kStaffSkills.size()])
    staff.level = WholeNumber(*options.staffValues[kStaffSkills.size()], "level");
  return staff;
}

// Gathers what write, set and unlock can ask for into one SaveEdits, so that a single run function
// serves all three. The braces fill its members by position, so a new or moved member of SaveEdits
// needs a matching change here. The two empty ones are lists that the code below fills.
SaveEdits EditsOf(const Options& options) {
  SaveEdits edits{options.edits,
                  {},
                  {},
                  options.changeType,
                  options.unlock,
                  options.force,
                  options.keepAchievements ? SaveEdits::NewAchievements::kRefuse
                                           : SaveEdits::NewAchievements::kGoOn};
  // set's PATH=VALUE, each checked by the parser.
  for (const std::string& assignment : options.operands) {
    // The dereference relies on set's checkOperand, which has already refused an operand that does
    // not split. Another command that takes operands and runs through here needs the same check.
    // The pair is held by value, so its strings can be moved out on the next line.
    auto [path, value] = *SplitAssignment(assignment);
    edits.values.push_back({std::move(path), std::move(value)});
  }
  // The named values end up in the same list as set's assignments, after them, and from here on
  // are handled as ordinary value edits.
  edits.values.insert(edits.values.end(), options.named.begin(), options.named.end());
  if (std::optional<StaffEdit> staff = StaffEditOf(options)) edits.staff.push_back(*staff);
  return edits;
}

// The outcome of a change as one JSON object: each value's JSON text before and after.
void PrintWrittenJson(const WriteResult& written, bool dryRun, std::ostream& out) {
  // The object is written even when nothing changed, with empty lists, so a script need not expect
  // the sentence the text form prints.
  JsonWriter json(out);
  // The last key stays open on purpose: WriteValueChanges supplies its value, just as
  // WriteBackupFolder does for "backup" below.
  json.BeginObject().Key("dryRun").Bool(dryRun).Key("changes");
  WriteValueChanges(written.valueChanges, json);
  json.Key("unlocked").Strings(written.unlocked).Key("changed").Strings(written.changedFiles);
  json.Key("backup");
  WriteBackupFolder(written.backup, json);
  // The key appears only when the change meets an achievement, so a script must allow for its
  // absence.
  if (!written.achievements.empty()) {
    json.Key("achievements").BeginArray();
    for (const AchievementMet& met : written.achievements) json.String(met.name);
    json.EndArray();
  }
  json.EndObject();
}

void PrintWritten(const WriteResult& written, const Options& options, std::ostream& out) {
  // No changed files means the slot already held the values asked for. One sentence replaces the
  // whole report, and the command still succeeds.
  if (written.changedFiles.empty()) {
    out << NothingToChange(options.slot) << '\n';
    return;
  }
  // Goes from the most specific to the most general: staff, values by path, unlocked items and the
  // header note, then the fields, files and backup from PrintChanges.
  for (const StaffChange& change : written.staffChanges) {
    out << "staff " << change.member << ' ' << change.what << ": " << change.oldValue << " -> "
        << change.newValue << '\n';
  }
  PrintValueChanges(written.valueChanges, out);
  for (const std::string& line : written.unlocked) out << line << '\n';
  if (written.headerNote) out << *written.headerNote << '\n';
  PrintChanges(written.changes, written.changedFiles, options.dryRun, written.backup, out);
}

// write, set and unlock: the values, staff and ids given, into every copy of the slot.
int RunWrite(const Options& options, Context& context) {
  // The edits are built inside the wrapped call, as is the write, so a refusal from either gets
  // its hint about the option that lifts it. Capturing by reference is fine because
  // WithChangeOptions runs the function before it returns.
  return WithChangeOptions([&] {
    const WriteResult written =
        WriteSlot(*context.store, options.slot, EditsOf(options), BackupRoot(context.environment),
                  ModeOf(options), Disagreeing(options));
    // On stderr, so that what scripts read stays as it is.
    if (!written.achievements.empty())
      context.err << AchievementsSentence(written.achievements) << '\n';
    // Output starts only after WriteSlot has returned, so a refused change leaves stdout empty.
    if (options.json)
      PrintWrittenJson(written, options.dryRun, context.out);
    else
      PrintWritten(written, options, context.out);
    return 0;
  });
}

// The field's index is a template argument, so each row of the table can name its own setter
// without any captured state.
template <std::size_t kField>
void SetField(Options& options, const std::string& value) {
  // Keeps the text as typed, with no check of its form at this point. An entry left empty means
  // the field is not to be changed, which is what AnyFieldValue looks for.
  options.edits[kField] = value;
}
constexpr auto kFieldRows = std::to_array<Option>({
    {"--cash", "V", SetField<kCashField>},
    {"--name", "V", SetField<kNameField>},
    {"--fans", "V", SetField<kFansField>},
    {"--research-points", "V", SetField<kResearchPointsField>},
    {"--speed-factor", "V", SetField<kSpeedFactorField>},
    {"--research-factor", "V", SetField<kResearchFactorField>},
});
const OptionGroup kFields{"", kFieldRows};

// The named values' options (--hype, --next-game-hype): one for each row of kNamedValues.
template <std::size_t kNamed>
void SetNamed(Options& options, const std::string& value) {
  // Appends instead of filling a fixed place, so these edits keep the order in which the player
  // gave them.
  options.named.push_back(NamedEdit(kNamedValues[kNamed], value));
}
// Expands to one row per index: with two named values the sequence is 0, 1 and the array holds two
// options, each with its own SetNamed.
template <std::size_t... kNamed>
constexpr auto NamedRows(std::index_sequence<kNamed...> /*rows*/) {
  return std::array<Option, sizeof...(kNamed)>{
      {{kNamedValues[kNamed].option, "V", SetNamed<kNamed>}...}};
}
// The length comes from kNamedValues, so a row added there becomes an option of write by itself.
// The summary and the error text in WriteCommand list these options by hand and do not follow.
constexpr auto kNamedRows = NamedRows(std::make_index_sequence<kNamedValues.size()>());
const OptionGroup kNamed{"", kNamedRows};

// One staff member and its values: the skills in kStaffSkills' order, then the level.
template <std::size_t kValue>
void SetStaffValue(Options& options, const std::string& value) {
  options.staffValues[kValue] = value;
}
// The index given to each setter has to be the skill's place in kStaffSkills, because StaffEditOf
// reads staffValues[skill] back as that skill. A row with the wrong index would silently change
// another skill.
constexpr auto kStaffRows = std::to_array<Option>({
    {"--staff", "N", [](Options& o, const std::string& value) { o.staffMember = value; }},
    {"--design", "P", SetStaffValue<kDesign>},
    {"--technology", "P", SetStaffValue<kTechnology>},
    {"--speed", "P", SetStaffValue<kSpeed>},
    {"--research", "P", SetStaffValue<kResearch>},
    {"--level", "L", SetStaffValue<kStaffSkills.size()>},
});
// Written by hand to show the values nested inside --staff N. A synopsis built from the rows would
// put each in brackets of its own, as if it could be given alone.
const OptionGroup kWriteStaff{
    "[--staff N [--design P] [--technology P] [--speed P] [--research P] [--level L]]", kStaffRows};

// Covers the level as well as the skills, since the level is the last entry of the array. The
// member's number is held elsewhere and does not count.
bool AnyStaffValue(const Options& options) {
  return std::any_of(options.staffValues.begin(), options.staffValues.end(),
                     [](const auto& value) { return value.has_value(); });
}

bool AnyFieldValue(const Options& options) {
  return std::any_of(options.edits.begin(), options.edits.end(),
                     [](const auto& value) { return value.has_value(); });
}

// Sets a flag that EditsOf passes on. It is also the option WithChangeOptions suggests when a
// change of kind is refused.
constexpr auto kChangeTypeRows = std::to_array<Option>(
    {{"--change-type", "", [](Options& o, const std::string&) { o.changeType = true; }}});
const OptionGroup kChangeType{"", kChangeTypeRows};

// What unlock gives; the ids may be given again and again.
constexpr auto kUnlockIdRows = std::to_array<Option>({
    {"--research", "ID",
     [](Options& o, const std::string& value) { o.unlock.research.push_back(value); }, true},
    {"--platform", "ID",
     [](Options& o, const std::string& value) { o.unlock.platforms.push_back(value); }, true},
    {"--topic", "ID",
     [](Options& o, const std::string& value) { o.unlock.topics.push_back(value); }, true},
});
// The true at the end of each row makes the option repeatable, so its setter appends where most
// others overwrite. The usage shows such an option as "[--topic ID]...".
const OptionGroup kUnlockIds{"", kUnlockIdRows};
constexpr auto kUnlockAllRows = std::to_array<Option>({
    {"--all-research", "", [](Options& o, const std::string&) { o.unlock.allResearch = true; }},
    {"--all-platforms", "", [](Options& o, const std::string&) { o.unlock.allPlatforms = true; }},
    {"--all-topics", "", [](Options& o, const std::string&) { o.unlock.allTopics = true; }},
});
// These flags are independent of each other and of the ids above, so a mix such as --all-topics
// --platform ID is accepted.
const OptionGroup kUnlockAll{"", kUnlockAllRows};

}  // namespace

// The order of the groups is the order in which the usage prints them. Neither needs nor an
// operand is declared, so `read` alone is a complete command.
const Command& ReadCommand() {
  static const Command command{
      .name = "read",
      .groups = {&kSourceOptions, &kSlotOption, &kReadStaff, &kJsonOption},
      .summary =
          "The company's six values: cash, name, fans, research points and the two "
          "factors; with --staff each staff member's level and skills, in the game's "
          "own points.",
      .run = RunRead,
  };
  return command;
}

// Each needs entry pairs a test that is true when something is wrong with the message for it.
// `write --level 5` meets the first, as it names no member, and `write --staff 2` the second, as
// it changes nothing. `write --slot 2` meets the third, having no value at all.
const Command& WriteCommand() {
  static const Command command{
      .name = "write",
      .groups = {&kSourceOptions, &kSlotOption, &kFields, &kNamed, &kWriteStaff, &kChangeOptions},
      .summary =
          "Changes only the values given. --hype is the hype of the game in "
          "development, --next-game-hype what the next game starts with; --staff names "
          "the member whose skills (points, as the game shows them) and level change.",
      .needs =
          {
              {[](const Options& o) { return AnyStaffValue(o) && !o.staffMember; },
               "--design, --technology, --speed, --research and --level need --staff N"},
              {[](const Options& o) { return o.staffMember && !AnyStaffValue(o); },
               "--staff N needs one of --design, --technology, --speed, --research and "
               "--level"},
              {[](const Options& o) {
                 // A --staff given without values is left out here because the second entry has
                 // the more exact message for it.
                 return !AnyFieldValue(o) && !o.staffMember && o.named.empty();
               },
               "write needs a value to change: --cash, --name, --fans, --research-points, "
               "--speed-factor, --research-factor, --hype, --next-game-hype, or --staff N with "
               "--design, --technology, --speed, --research or --level"},
          },
      .run = RunWrite,
  };
  return command;
}

// Takes many operands and hands them all to one RunWrite, so several assignments make one change
// with one backup.
const Command& SetCommand() {
  static const Command command{
      .name = "set",
      .operand = "PATH=VALUE...",
      .operands = Command::Operands::kMany,
      .groups = {&kSourceOptions, &kSlotOption, &kChangeType, &kChangeOptions, &kJsonOption},
      .summary =
          "Changes values by their paths (as get takes them) as one change, with one "
          "backup and one restore: VALUE is JSON (plain text where a text is there now), "
          "of the kind there now (a whole number stays whole) unless --change-type; a "
          "member that is not there is never made. A change the game could not load is "
          "refused unless --force.",
      .checkOperand =
          [](const std::string& operand) {
            // Runs on a single operand and rejects it before any save is touched. EditsOf depends
            // on this when it dereferences the split.
            if (!SplitAssignment(operand))
              throw UsageError{"set takes PATH=VALUE: '" + operand + "' has no ="};
          },
      .needs = {{[](const Options& o) { return o.operands.empty(); },
                 "set needs a value to change: set company.cash=1000000"}},
      .run = RunWrite,
  };
  return command;
}

// Shares RunWrite with write and set, and differs only in the options that fill Options::unlock.
// The needs entry asks that same object whether it is empty, so an id or an --all flag is enough
// to satisfy it.
const Command& UnlockCommand() {
  static const Command command{
      .name = "unlock",
      .groups = {&kUnlockIds, &kUnlockAll, &kSourceOptions, &kSlotOption, &kChangeOptions,
                 &kJsonOption},
      .summary =
          "Does as the game does: research done (a lab project with its flags), a "
          "platform licence (one released by the save's date), a topic; each of "
          "--research, --platform and --topic may be given again.",
      .needs = {{[](const Options& o) { return o.unlock.Empty(); },
                 "unlock needs what to unlock: --research ID, --platform ID, --topic ID, "
                 "--all-research, --all-platforms or --all-topics"}},
      .run = RunWrite,
  };
  return command;
}

}  // namespace quillmarch::cli
