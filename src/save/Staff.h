#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/EncodedText.h"
#include "save/SaveEdit.h"

namespace quillmarch {

// A staff member's four skills, as the game shows them: floor(500 x factor) points.
enum StaffSkill : std::size_t { kDesign, kTechnology, kSpeed, kResearch };

struct StaffSkillInfo {
  std::string_view id;    // the member name in the save: "dF", "tF", "speedF", "researchF"
  std::string_view name;  // as messages and the command line name it
};
inline constexpr std::array<StaffSkillInfo, 4> kStaffSkills{
    {{"dF", "design"}, {"tF", "technology"}, {"speedF", "speed"}, {"researchF", "research"}}};

// The levels a member reaches: level 2 + the index of the last threshold `experience` reaches,
// or 1 below the first.
inline constexpr std::array<double, 14> kLevelThresholds{
    350, 900, 1600, 2400, 3400, 4400, 5500, 7000, 9500, 14000, 20000, 36000, 60000, 100000};
inline constexpr int kHighestLevel = 15;
int LevelOf(double experience);

// The values an edit may give: skills of 1 to kMostSkillPoints points (a factor above 0, as
// the factor's rule says), levels 1 to kHighestLevel. Each check throws Failure naming the
// value where it is out of range.
inline constexpr long long kMostSkillPoints = 1000000;
void CheckSkillPoints(StaffSkill skill, long long points);
void CheckLevel(long long level);

// The factor a skill of `points` (0 or more) is written as: the shortest decimal f whose
// floor(500 x f), in the game's floating point, is `points`. P/500 alone is not always it:
// 1001/500 is 2.002, and 500 x 2.002 is 1000.9999999999999, which the game shows as 1000.
double FactorForPoints(long long points);

// One member of the company's staff (index 0 is the founder), as the game shows it.
struct StaffMember {
  std::size_t index = 0;
  std::string name;
  int level = 1;
  std::array<std::optional<long long>, 4> points;  // none: the member has no such factor
};

// The company's own staff, in the order of its `staff` array; only that array's members
// count, never another array named `staff` nor a name elsewhere. Fails for a text that is no
// save with a company.
std::vector<StaffMember> ReadStaff(EncodedText save);
std::vector<StaffMember> ReadStaff(std::string_view utf8Save);

// What to change of one member: skills in points, the level.
struct StaffEdit {
  std::size_t member = 0;
  std::array<std::optional<long long>, 4> points;
  std::optional<long long> level;
};

struct StaffChange {
  std::size_t member;
  std::string what;  // "design", ..., "level"
  std::string oldValue;
  std::string newValue;
  friend bool operator==(const StaffChange&, const StaffChange&) = default;
};

struct EditedStaff {
  std::optional<std::string> text;  // none when nothing changes
  std::vector<StaffChange> changes;
};

// Gives the member its new skills (FactorForPoints, written as JavaScript writes numbers) and
// level (experience set to the level's threshold, or left where it already gives that level);
// every other byte stays. Throws Failure, changing nothing, for a member that is not there, a
// value out of range, or a factor the member lacks or holds as no plain number. The text is
// edited in its own encoding.
EditedStaff EditStaff(EncodedText save, const StaffEdit& edit);
EditedStaff EditStaff(std::string_view utf8Save, const StaffEdit& edit);
// The same gathered into `edit` with the other edits of one change; the changes it makes.
std::vector<StaffChange> EditStaff(SaveEdit& edit, const StaffEdit& staff);

}  // namespace quillmarch
