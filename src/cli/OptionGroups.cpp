/*
 * Defines the option tables that the parser searches: each row joins an option's name to a
 * function that stores its value in Options. The groups only view their rows, so the arrays are
 * constants that live as long as the program.
 */
#include "cli/OptionGroups.h"

namespace quillmarch::cli {

void SetJson(Options& options, const std::string& /*value*/) { options.json = true; }

void SetSlot(Options& options, const std::string& value) {
  // A bad value throws before anything is stored.
  const std::optional<Slot> slot = ParseSlot(value);
  if (!slot) throw UsageError{"--slot takes 1, 2, 3, 4, 5 or auto"};
  options.slot = *slot;
  // Tells an explicit --slot 1 from the default, which is also slot 1.
  options.slotGiven = true;
}

namespace {

constexpr auto kSourceRows = std::to_array<Option>({
    {"--offline", "", [](Options& o, const std::string&) { o.source = StoreSource::kOffline; }},
    {"--online", "", [](Options& o, const std::string&) { o.source = StoreSource::kOnline; }},
    {"--path", "FILE",
     [](Options& o, const std::string& value) {
       // An empty source is the sign that the store is named by path, and Run then uses
       // options.path.
       o.source.reset();
       o.path = value;
     }},
});
constexpr auto kSlotRows = std::to_array<Option>({{"--slot", "1|2|3|4|5|auto", SetSlot}});
constexpr auto kJsonRows = std::to_array<Option>({{"--json", "", SetJson}});
constexpr Option kDryRun{"--dry-run", "", [](Options& o, const std::string&) { o.dryRun = true; }};
constexpr Option kForce{"--force", "", [](Options& o, const std::string&) { o.force = true; }};
constexpr Option kKeepAchievements{
    "--keep-achievements", "", [](Options& o, const std::string&) { o.keepAchievements = true; }};
// The combined group and the single ones are built from the same constants, so an option acts
// alike in whichever a command lists.
constexpr auto kChangeRows = std::to_array<Option>({kDryRun, kForce, kKeepAchievements});
constexpr auto kDryRunRows = std::to_array<Option>({kDryRun});
constexpr auto kForceRows = std::to_array<Option>({kForce});
constexpr auto kKeepAchievementsRows = std::to_array<Option>({kKeepAchievements});
constexpr auto kReplaceRows = std::to_array<Option>(
    {{"--replace", "", [](Options& o, const std::string&) { o.replace = true; }}});

}  // namespace

// Marked exclusive, so --offline followed by --path is refused although each is given once.
const OptionGroup kSourceOptions{"", kSourceRows, true};
const OptionGroup kSlotOption{"", kSlotRows};
const OptionGroup kJsonOption{"", kJsonRows};
const OptionGroup kChangeOptions{"", kChangeRows};
const OptionGroup kDryRunOption{"", kDryRunRows};
const OptionGroup kForceOption{"", kForceRows};
const OptionGroup kKeepAchievementsOption{"", kKeepAchievementsRows};
const OptionGroup kReplaceOption{"", kReplaceRows};

}  // namespace quillmarch::cli
