#pragma once

#include <span>
#include <string_view>

namespace quillmarch {

// The ids the game knows (version 1.6.15; mods add more at start-up, newer builds may too).

// Research items: what researchCompleted, availableResearch, engine parts and features name.
std::span<const std::string_view> ResearchItems();
// The research lab's projects, which researchCompleted names beside the research items.
std::span<const std::string_view> LabProjects();
std::span<const std::string_view> Topics();
// The six genres a game names.
std::span<const std::string_view> Genres();

struct PlatformInfo {
  std::string_view id;
  std::string_view published;  // the game's "year/month/week"
};
std::span<const PlatformInfo> Platforms();

bool IsKnown(std::span<const std::string_view> ids, std::string_view id);
const PlatformInfo* FindPlatform(std::string_view id);

// The week a "year/month/week" date falls in, as the game reckons it: 48 weeks a year, 4 a
// month, scaled by the save's game length (flags.gameLengthModifier, 1 when absent) and
// rounded. 0 for a date of another form.
double WeekOfDate(std::string_view date, double gameLength);

}  // namespace quillmarch
