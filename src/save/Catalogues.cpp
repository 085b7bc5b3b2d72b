/*
 * Holds fixed lists of the game's ids, searches them, and turns a game date into a week number.
 * The accessors give spans over constexpr arrays with static storage, so spans, views and
 * PlatformInfo pointers stay valid for the whole run. IsKnown searches whichever string list it is
 * given, while platforms pair an id with a date and are found through FindPlatform; that date has
 * the form WeekOfDate reads. Ids are compared exactly, capitals and spaces included.
 */
#include "save/Catalogues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace quillmarch {
namespace {

// The mixed styles, "mmoSupport" beside "Day/Night Cycle", belong to the ids and must stay letter
// for letter. The array takes its length from the list, so a new entry needs no count changed, and
// the group headings have no effect on a search.
constexpr auto kResearchItems = std::to_array<std::string_view>({
    // General
    "New Topic",
    "Custom Engine",
    // Engine
    "Savegame",
    "Multiplayer",
    "Video playback",
    "Basic physics",
    "Online play",
    "Advanced Physics",
    "mmoSupport",
    "Save to cloud",
    "Mod support",
    "SDK",
    "MultiPlatformOptimized",
    // Gameplay
    "Game Tutorials",
    "BetterUI",
    "Achievements",
    "Character progression",
    "Skill trees",
    "CoOp",
    "vrHeadset",
    // Story/Quests
    "Linear story",
    "Branching story",
    "Simple cutscenes",
    "Advanced cutscenes",
    "fmv",
    "Interactive story",
    "Moral choices",
    "Immersive story telling",
    "Reactive quests",
    // Dialogs
    "Better dialogues",
    "Dialogue tree",
    "Voice over",
    "Simple body language",
    "Advanced body language",
    "Celebrity voice acting",
    "Realistic body language",
    // Level Design
    "Level editor",
    "Easter Eggs",
    "Mini Games",
    "Dynamic Environment",
    "No loading screens",
    // AI
    "AI",
    "AI Companions",
    "Self learning AI",
    // World Design
    "Open world",
    "Day/Night Cycle",
    "Rich Backstory",
    "Virtual economy",
    "Realistic Weather",
    "Dynamic World",
    // Graphic
    "Text Based",
    "2D Graphics V1",
    "2D Graphics V2",
    "2D Graphics V3",
    "2D Graphics V4",
    "2D Graphics V5",
    "3D Graphics V1",
    "3D Graphics V2",
    "3D Graphics V3",
    "3D Graphics V4",
    "3D Graphics V5",
    "3D Graphics V6",
    "3D Graphics V7",
    "Stereoscopic 3D",
    // Sound
    "Basic Sound",
    "Mono sound",
    "Stereo sound",
    "Soundtrack",
    "Surround sound",
    "Orchestral Soundtrack",
    // Game design, project management, publishing, technology
    "TargetAudience",
    "MediumSizeGames",
    "LargeGames",
    "Sequels",
    "CasualGames",
    "Marketing",
    "MultiGenre",
    "expansionPack",
    "MultiPlatform",
    "ProductPlacement1",
    // Pirate mode only
    "DRMV1",
    "DRMV2",
    "DRMV3",
    "DRMV4",
    "DRMV5",
    "DRMV6",
});

// A separate list, so checking a name from researchCompleted takes a search of both this and
// kResearchItems. "3D Graphics V6 Project" here and "3D Graphics V6" there are two different ids.
constexpr auto kLabProjects = std::to_array<std::string_view>({
    "AAAMarketingCampaign",
    "AAACustomHardware",
    "ownConvention",
    "opportunityInternet",
    "Grid",
    "3D Graphics V6 Project",
    "3D Graphics V7 Project",
    "sublicenseEngines",
    "hardware",
    "MMO",
    "AAA",
});

// A spelling such as "Rythm" is part of the id; altering it would make IsKnown miss the text that
// carries it.
constexpr auto kTopics = std::to_array<std::string_view>({
    "Sports",
    "Military",
    "Medieval",
    "Space",
    "Racing",
    "Fantasy",
    "Pirate",
    "Sci-Fi",
    "Airplane",
    "Dungeon",
    "Mystery",
    "Martial Arts",
    "History",
    "Horror",
    "Business",
    "Transport",
    "Comedy",
    "Ninja",
    "Romance",
    "Movies",
    "Spy",
    "Detective",
    "Cyberpunk",
    "UFO",
    "Hospital",
    "Evolution",
    "Time Travel",
    "Life",
    "Virtual Pet",
    "Vocabulary",
    "Hunting",
    "Law",
    "Game Dev",
    "City",
    "School",
    "Fashion",
    "Zombies",
    "Hacking",
    "Government",
    "Prison",
    "Surgery",
    "Music",
    "Rythm",
    "Superheroes",
    "Post Apocalyptic",
    "Alternate History",
    "Vampire",
    "Werewolf",
    "Aliens",
    "Wild West",
    "Dance",
    "Cooking",
    "Farming",
    "Crime",
    "Disasters",
    "Assassin",
    "Thief",
    "Colonization",
    "Construction",
    "Mythology",
    "Abstract",
    "Mad Science",
    "Extreme Sports",
    "Dystopian",
    "Expedition",
    "Technology",
});

constexpr auto kGenres = std::to_array<std::string_view>(
    {"Action", "Adventure", "RPG", "Simulation", "Strategy", "Casual"});

// Year, month and week each count from 1, so "1/1/1" is week 0. The entries run in order of date,
// but FindPlatform searches by id and doesn't depend on that.
constexpr auto kPlatforms = std::to_array<PlatformInfo>({
    {"PC", "1/1/1"},
    {"G64", "1/1/1"},
    {"TES", "2/1/2"},
    {"Master V", "3/2/3"},
    {"Gameling", "3/9/2"},
    {"Vena Gear", "4/2/4"},
    {"Vena Oasis", "5/2/4"},
    {"Super TES", "5/12/4"},
    {"Playsystem", "7/7/1"},
    {"TES 64", "9/2/1"},
    {"DreamVast", "10/8/3"},
    {"Playsystem 2", "11/5/2"},
    {"mBox", "11/12/4"},
    {"gameSphere", "12/12/1"},
    {"GS", "13/8/4"},
    {"PPS", "14/3/4"},
    {"mBox 360", "16/8/4"},
    {"Nuu", "17/4/4"},
    {"Playsystem 3", "17/12/4"},
    {"grPhone", "18/9/1"},
    {"grPad", "19/7/4"},
    {"mPad", "20/10/4"},
    {"Wuu", "20/12/4"},
    {"OYA", "22/10/4"},
    {"mBox One", "23/8/4"},
    {"Playsystem 4", "23/10/4"},
    {"Swap", "25/3/1"},
    {"mBox Next", "27/8/4"},
    {"Playsystem 5", "27/10/4"},
});

}  // namespace

std::span<const std::string_view> ResearchItems() { return kResearchItems; }
std::span<const std::string_view> LabProjects() { return kLabProjects; }
std::span<const std::string_view> Topics() { return kTopics; }
std::span<const std::string_view> Genres() { return kGenres; }
std::span<const PlatformInfo> Platforms() { return kPlatforms; }

bool IsKnown(std::span<const std::string_view> ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Null for an id outside the table, such as a platform added by a mod, so the caller must test the
// result.
const PlatformInfo* FindPlatform(std::string_view id) {
  const auto found = std::find_if(kPlatforms.begin(), kPlatforms.end(),
                                  [&](const PlatformInfo& platform) { return platform.id == id; });
  return found == kPlatforms.end() ? nullptr : &*found;
}

// Unscaled, "5/12/4" gives 48 x 4 + 4 x 11 + 3 = 239. A malformed date gives 0, which is also the
// week of "1/1/1", so the result can't tell the two apart.
double WeekOfDate(std::string_view date, double gameLength) {
  std::array<int, 3> parts{};
  const char* at = date.data();
  const char* const end = date.data() + date.size();
  // Each pass reads one number and leaves `at` behind the slash that follows it, or right behind
  // the third number.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto [next, error] = std::from_chars(at, end, parts[i]);
    // The test for the end comes before *next is read, so a date cut short, such as "5/12", is
    // refused without reading past the text.
    if (error != std::errc() || (i < 2 && (next == end || *next != '/'))) return 0;
    at = i < 2 ? next + 1 : next;
  }
  // Refuses anything left after the third number, as in "5/12/4x".
  if (at != end) return 0;
  // Checks no ranges: "1/13/1" gives 48, the same week as "2/1/1".
  const double week = 48.0 * (parts[0] - 1) + 4.0 * (parts[1] - 1) + (parts[2] - 1);
  // The game scales only by a modifier other than 1, and rounds as Math.round does.
  if (gameLength == 0 || gameLength == 1) return week;
  // Halves go up: week 239 at a length of 1.5 is 358.5 and becomes 359. std::round would differ
  // below zero, taking -2.5 to -3 where this gives -2.
  return std::floor(week * gameLength + 0.5);
}

}  // namespace quillmarch
