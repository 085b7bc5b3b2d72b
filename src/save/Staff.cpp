#include "save/Staff.h"

#include <algorithm>
#include <cmath>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/JsonPath.h"
#include "save/ValueRules.h"

namespace quillmarch {
namespace {

const JsonPath& CompanyPath() {
  static const JsonPath path = ParseJsonPath("company");
  return path;
}

const JsonPath& StaffPath() {
  static const JsonPath path = ParseJsonPath("company.staff");
  return path;
}

JsonPath MemberPath(std::size_t member) {
  JsonPath path = StaffPath();
  path.push_back({std::to_string(member), true});
  return path;
}

// The company's `staff` array: each member's span in the save.
const std::vector<JsonSpan>& FindStaff(JsonLookup& save) {
  if (save.ObjectAt(CompanyPath()) == nullptr)
    throw Failure("The save holds no company whose staff the editor knows");
  if (!save.TryFind(StaffPath())) throw Failure("The save's company has no staff");
  const std::vector<JsonSpan>* members = save.ElementsAt(StaffPath());
  if (members == nullptr) throw Failure("The save's company has no staff list the editor knows");
  return *members;
}

// The number member `name` of an object holds; none where it holds anything else.
std::optional<double> NumberOf(const JsonLookup& save, const std::vector<JsonMember>& members,
                               std::string_view name) {
  const JsonMember* member = LastMemberNamed(members, name);
  if (member == nullptr || member->isString) return std::nullopt;
  const std::string raw = save.Utf8(member->Value());
  if (!IsJsonNumber(raw)) return std::nullopt;
  return JsonNumberValue(raw);
}

// The points the game shows for a factor; none where they lie beyond a whole number the editor
// can hold (a save can hold any factor, 1e300 among them).
std::optional<long long> Points(double factor) {
  const double points = std::floor(500 * factor);
  constexpr double kLimit = 9.0e18;  // inside long long's range, far beyond any real skill
  if (!(points > -kLimit && points < kLimit)) return std::nullopt;
  return static_cast<long long>(points);
}

}  // namespace

int LevelOf(double experience) {
  int level = 1;
  for (std::size_t i = 0; i < kLevelThresholds.size(); ++i) {
    if (experience >= kLevelThresholds[i]) level = static_cast<int>(i) + 2;
  }
  return level;
}

void CheckSkillPoints(StaffSkill skill, long long points) {
  // The factor's rule holds for its points too: P points are a factor above 0 exactly where P
  // is above 0.
  const std::string path = "company.staff[0]." + std::string(kStaffSkills[skill].id);
  CheckNumberAgainst(RuleAt(ParseJsonPath(path)), kStaffSkills[skill].name, std::to_string(points));
  if (points > kMostSkillPoints)
    throw Failure("Out of range for " + std::string(kStaffSkills[skill].name) + ": " +
                  std::to_string(points) + " is not a whole number of points from 1 to " +
                  std::to_string(kMostSkillPoints));
}

void CheckLevel(long long level) {
  if (level < 1 || level > kHighestLevel)
    throw Failure("Out of range for level: " + std::to_string(level) + " is not from 1 to " +
                  std::to_string(kHighestLevel));
}

double FactorForPoints(long long points) {
  // Every decimal with d places in [P/500, (P+1)/500) is k / 10^d; the first d that has one
  // the game reads as P gives the shortest. At d = 3 one always does: (2P+1)/1000 lies half a
  // point inside.
  long long scale = 1;
  for (int places = 0;; ++places, scale *= 10) {
    const long long first = (points * scale + 499) / 500;  // ceil(P x 10^d / 500)
    for (long long k = first; k * 500 < (points + 1) * scale; ++k) {
      const double factor = static_cast<double>(k) / static_cast<double>(scale);
      if (Points(factor) == points) return factor;
    }
  }
}

std::vector<StaffMember> ReadStaff(EncodedText text) {
  JsonLookup save(text);
  const std::size_t count = FindStaff(save).size();
  std::vector<StaffMember> result;
  for (std::size_t i = 0; i < count; ++i) {
    StaffMember member;
    member.index = i;
    if (const std::vector<JsonMember>* members = save.ObjectAt(MemberPath(i))) {
      if (const JsonMember* name = LastMemberNamed(*members, "name"); name && name->isString)
        member.name = TextValue(save.Utf8(name->Value())).value_or("");
      member.level = LevelOf(NumberOf(save, *members, "experience").value_or(0));
      for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill) {
        if (const std::optional<double> factor = NumberOf(save, *members, kStaffSkills[skill].id))
          member.points[skill] = Points(*factor);  // none where it is beyond any skill
      }
    }
    result.push_back(std::move(member));
  }
  return result;
}

std::vector<StaffMember> ReadStaff(std::string_view utf8Save) {
  return ReadStaff(EncodedText{utf8Save, TextEncoding::kUtf8});
}

namespace {

// The edits and changes that give one member the edit's values.
class MemberEdit {
 public:
  MemberEdit(SaveEdit& edit, std::size_t member)
      : save_(edit.Lookup()), member_(member), edit_(edit) {
    const std::vector<JsonMember>* members = save_.ObjectAt(MemberPath(member));
    if (members == nullptr)
      throw Failure("Staff member " + std::to_string(member) + " is no record the editor knows");
    members_ = members;
  }

  std::optional<double> Number(std::string_view id) const { return NumberOf(save_, *members_, id); }

  void SetSkill(std::size_t skill, long long points) {
    const StaffSkillInfo& info = kStaffSkills[skill];
    CheckSkillPoints(static_cast<StaffSkill>(skill), points);
    const std::optional<double> old = Number(info.id);
    std::string shownOld;  // "" where the member has no such factor, or one beyond any skill
    if (const std::optional<long long> oldPoints = old ? Points(*old) : std::nullopt) {
      if (*oldPoints == points) return;  // the game shows that already
      shownOld = std::to_string(*oldPoints);
    }
    Replace(info.id, info.name, std::move(shownOld), std::to_string(points),
            FactorForPoints(points));
  }

  void SetLevel(long long level) {
    CheckLevel(level);
    const double experience = Number("experience").value_or(0);
    if (LevelOf(experience) == level) return;  // the experience gives that level already
    const double threshold = level == 1 ? 0 : kLevelThresholds[static_cast<std::size_t>(level - 2)];
    Replace("experience", "level", std::to_string(LevelOf(experience)), std::to_string(level),
            threshold);
    // The game sets qualityF to level/5 whenever a level changes, and reads it for the work's
    // quality and two achievements: it changes with the level (a member without one keeps
    // none, as nothing is ever added).
    if (const std::optional<double> quality = Number("qualityF")) {
      const double newQuality = static_cast<double>(level) / 5;
      if (*quality != newQuality)
        Replace("qualityF", "quality factor", JsNumberText(*quality), JsNumberText(newQuality),
                newQuality);
    }
  }

  std::vector<StaffChange>& changes() { return changes_; }

 private:
  void Replace(std::string_view id, std::string_view what, std::string shownOld,
               std::string shownNew, double value) {
    if (!Number(id))
      throw Failure("Cannot change the " + std::string(what) + " of staff member " +
                    std::to_string(member_) + ": the save does not hold a plain number for it");
    const JsonMember* found = LastMemberNamed(*members_, id);
    edit_.SetAt(found->Value(), JsNumberText(value), std::string(what));
    changes_.push_back({member_, std::string(what), std::move(shownOld), std::move(shownNew)});
  }

  JsonLookup& save_;
  std::size_t member_;
  const std::vector<JsonMember>* members_;
  SaveEdit& edit_;
  std::vector<StaffChange> changes_;
};

}  // namespace

std::vector<StaffChange> EditStaff(SaveEdit& edit, const StaffEdit& staff) {
  const std::size_t count = FindStaff(edit.Lookup()).size();
  if (staff.member >= count)
    throw Failure("There is no staff member " + std::to_string(staff.member) +
                  ": the staff are 0 to " + std::to_string(count - 1));
  MemberEdit member(edit, staff.member);
  for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill) {
    if (staff.points[skill]) member.SetSkill(skill, *staff.points[skill]);
  }
  if (staff.level) member.SetLevel(*staff.level);
  return std::move(member.changes());
}

EditedStaff EditStaff(EncodedText text, const StaffEdit& edit) {
  JsonLookup save(text);
  SaveEdit gathered(save);
  EditedStaff result;
  result.changes = EditStaff(gathered, edit);
  result.text = gathered.Result();
  return result;
}

EditedStaff EditStaff(std::string_view utf8Save, const StaffEdit& edit) {
  return EditStaff(EncodedText{utf8Save, TextEncoding::kUtf8}, edit);
}

}  // namespace quillmarch
