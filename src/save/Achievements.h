#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "save/JsonPath.h"

namespace quillmarch {

// A Steam achievement whose condition a save meets: the game awards it as soon as its clock
// runs with that save loaded (it checks each tenth of a game week, never while paused). The
// game keeps what it awarded in its settings, never in a save; nothing here writes them.
struct AchievementMet {
  std::string_view name;  // as Steam shows it: "Legend"
  std::string_view why;   // "a staff member at level 10"
  friend bool operator==(const AchievementMet&, const AchievementMet&) = default;
};

// The achievements whose conditions the save meets, in the game's order, from those a save's
// values decide alone (version 1.7.6's conditions): staff levels of exactly 5 and 10, a staff of
// seven, both sexes among the hired staff, an engine's costs, a game's units sold, scores of 7
// in the five main genres, the last game's reviews, top score and its title, genre and topic,
// the pirate mode in the second office. (Left out: Good Judgement, which needs the game's
// table of genres and topics that fit; the poster eggs and the end of the game, whose
// conditions the game's script does not tell plainly.) None
// where the save turns achievements off (`flags.achievementsDisabled`, the game's own switch).
std::vector<AchievementMet> AchievementsMet(JsonLookup& save);

// Those `after` meets and `before` does not: what a change from one to the other brings.
std::vector<AchievementMet> NewlyMet(JsonLookup& before, JsonLookup& after);

// Whether the save is of a game that knows the switch: one with the top-level `flags` that
// holds it (1.7.x writes them; 1.6.15 ignores the member).
bool KnowsAchievementSwitch(JsonLookup& save);
// The path of the game's own switch.
inline constexpr std::string_view kAchievementSwitch = "flags.achievementsDisabled";

// "This change meets Legend (a staff member at level 10): the game unlocks it on Steam as soon
// as its clock runs."; "" for none.
std::string AchievementsSentence(const std::vector<AchievementMet>& met);

}  // namespace quillmarch
