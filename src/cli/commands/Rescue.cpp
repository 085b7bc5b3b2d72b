// rescue: the newest copy of a slot the game loads (or the one named, mended where asked) put
// into every copy the game reads.
#include <algorithm>

#include "cli/OptionGroups.h"
#include "cli/Printing.h"
#include "cli/commands/Commands.h"
#include "common/Failure.h"
#include "operations/Rescue.h"

namespace quillmarch::cli {
namespace {

// There is no default case, so a compiler can warn when a new verdict is left out here. kNewerGame
// breaks out to the return after the switch, which also gives every path through the function a
// value.
std::string_view VerdictName(RescueSource::Verdict verdict) {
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

// Writes one object with the same keys in every case, using null where something is absent.
// RunRescue also calls it when no copy was chosen, so a script still gets the sources before the
// command fails.
void PrintRescueJson(const RescueResult& rescued, bool dryRun, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject().Key("sources").BeginArray();
  for (const RescueSource& source : rescued.sources) {
    json.BeginObject().Key("name").String(source.name).Key("where").String(source.where);
    json.Key("savedAt").StringOrNull(source.savedAt).Key("gameDate").StringOrNull(source.gameDate);
    json.Key("company")
        .StringOrNull(source.company)
        .Key("verdict")
        .String(VerdictName(source.verdict));
    json.Key("words").String(source.verdictWords).Key("loadedNow").Bool(source.loadedNow);
    json.EndObject();
  }
  json.EndArray().Key("chosen");
  // chosen is an optional index into sources, so it may only be dereferenced when set. With
  // sources A and B and chosen at 1, the key holds "B".
  if (rescued.chosen)
    json.String(rescued.sources[*rescued.chosen].name);
  else
    json.Null();
  json.Key("why").String(rescued.why).Key("mends").Strings(rescued.mends);
  json.Key("leftAlone").Strings(rescued.leftAlone).Key("changes");
  if (rescued.changes)
    WriteValueChanges(*rescued.changes, json);
  else
    json.Null();
  json.Key("dryRun").Bool(dryRun).Key("changed").Strings(rescued.changedFiles).Key("backup");
  WriteBackupFolder(rescued.backup, json);
  json.EndObject();
}

// Gives each copy two lines: its name and facts, then its place, indented to start under the
// facts. An empty list prints the heading alone.
void PrintRescueSources(const RescueResult& rescued, Slot slot, std::ostream& out) {
  out << "Copies of slot " << SlotName(slot) << ", the newest first:\n";
  std::size_t width = 0;
  for (const RescueSource& source : rescued.sources) width = std::max(width, source.name.size());
  for (const RescueSource& source : rescued.sources) {
    // width is the longest name, so the unsigned subtraction cannot wrap. With names of 5 and 9
    // characters the padding is 9 - 5 + 2 = 6 and 9 - 9 + 2 = 2 spaces, and both facts start in
    // the same column.
    out << "  " << source.name << std::string(width - source.name.size() + 2, ' ')
        << SourceFacts(source) << '\n';
    out << "  " << std::string(width + 2, ' ') << source.where << '\n';
  }
}

void PrintRescueText(const RescueResult& rescued, const Options& options, std::ostream& out) {
  PrintRescueSources(rescued, options.slot, out);
  if (rescued.chosen)
    out << "Rescue from " << rescued.sources[*rescued.chosen].name << ": " << rescued.why << ".\n";
  // The same list is worded as done or as an offer, depending on whether --mend was given.
  for (const std::string& mend : rescued.mends)
    out << (options.mend ? "mend: " : "--mend would: ") << mend << '\n';
  // Without --mend these lines are shown only when no copy was chosen; the JSON form lists them
  // regardless.
  if (options.mend || !rescued.chosen) {
    for (const std::string& left : rescued.leftAlone) out << "left alone: " << left << '\n';
  }
}

int RunRescue(const Options& options, Context& context) {
  const RescueRequest request{options.slot, options.from, options.mend, ModeOf(options),
                              options.keepAchievements};
  const RescueResult rescued = RescueSlot(*context.store, request, BackupRoot(context.environment));
  std::ostream& out = context.out;
  // Goes to stderr, so that stdout still holds nothing but the JSON object under --json.
  if (!rescued.achievements.empty())
    context.err << AchievementsSentence(rescued.achievements) << '\n';
  if (options.json)
    PrintRescueJson(rescued, options.dryRun, out);
  else
    PrintRescueText(rescued, options, out);
  // Thrown only after the result is printed, so the user sees each copy's verdict along with the
  // failure. Below this line chosen is known to be set.
  if (!rescued.chosen) throw Failure(NoCopyLoads(rescued, options.slot)).NothingChanged();
  // The object already carries the changes, files and backup; the sentences below would spoil it
  // for a parser.
  if (options.json) return 0;
  if (rescued.alreadyLoads || rescued.changedFiles.empty()) {
    out << "Slot " << SlotName(options.slot) << " loads as it is: nothing to rescue.\n";
    return 0;
  }
  if (rescued.changes) PrintValueChanges(*rescued.changes, out);
  PrintChanges({}, rescued.changedFiles, options.dryRun, rescued.backup, out);
  return 0;
}

constexpr auto kRescueRows = std::to_array<Option>({
    {"--from", "COPY", [](Options& o, const std::string& value) { o.from = value; }},
    {"--mend", "", [](Options& o, const std::string&) { o.mend = true; }},
});
const OptionGroup kRescueOptions{"", kRescueRows};

}  // namespace

// The command is built on the first call and lives until the program ends, so callers may keep the
// reference. Its groups are held by address, which works because they are namespace-scope objects
// and not locals.
const Command& RescueCommand() {
  static const Command command{
      .name = "rescue",
      .groups = {&kSourceOptions, &kSlotOption, &kRescueOptions, &kDryRunOption,
                 &kKeepAchievementsOption, &kJsonOption},
      .summary =
          "Lists every copy this machine keeps of a slot (the store's, the Steam "
          "Cloud's, the game's level snapshots L1 to L4 and autosave of the same company, "
          "the backups), each checked as the game loads it, and puts the newest one that "
          "loads (or the one --from names) into every copy the game reads; --mend mends "
          "the copy the game loads (or the one named) where a fault has one sound answer, "
          "and restore undoes either.",
      .run = RunRescue,
  };
  return command;
}

}  // namespace quillmarch::cli
