#include "save/Staff.h"

#include <algorithm>
#include <cmath>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/Splice.h"

namespace quillmarch {
namespace {

// The company's `staff` array: where it lies in the save, and each member's span.
struct StaffArray {
  std::size_t begin = 0;  // of the array, in the save
  std::vector<JsonSpan> members;
};

std::string_view Span(std::string_view text, std::size_t begin, std::size_t end) {
  return text.substr(begin, end - begin);
}

StaffArray FindStaff(std::string_view save) {
  const std::optional<std::vector<JsonMember>> top = ObjectMembers(save);
  const JsonMember* company = top ? LastMemberNamed(*top, "company") : nullptr;
  if (company == nullptr || company->isString)
    throw Failure("The save holds no company whose staff the editor knows");
  const std::string_view companyText = Span(save, company->valueBegin, company->valueEnd);
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(companyText);
  const JsonMember* staff = members ? LastMemberNamed(*members, "staff") : nullptr;
  if (staff == nullptr) throw Failure("The save's company has no staff");
  const std::size_t begin = company->valueBegin + staff->valueBegin;
  const std::optional<std::vector<JsonSpan>> elements =
      ArrayElements(Span(companyText, staff->valueBegin, staff->valueEnd));
  if (!elements) throw Failure("The save's company has no staff list the editor knows");
  return {begin, *elements};
}

std::optional<double> NumberOf(std::string_view member, const std::vector<JsonMember>& members,
                               std::string_view name) {
  const std::optional<std::string_view> raw = NumberMember(member, members, name);
  if (!raw) return std::nullopt;
  return JsonNumberValue(*raw);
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
  if (points < 0 || points > kMostSkillPoints)
    throw Failure("Out of range for " + std::string(kStaffSkills[skill].name) + ": " +
                  std::to_string(points) + " is not a whole number of points from 0 to " +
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

std::vector<StaffMember> ReadStaff(std::string_view save) {
  const StaffArray staff = FindStaff(save);
  std::vector<StaffMember> result;
  for (std::size_t i = 0; i < staff.members.size(); ++i) {
    const std::string_view text =
        Span(save, staff.begin + staff.members[i].begin, staff.begin + staff.members[i].end);
    const std::optional<std::vector<JsonMember>> members = ObjectMembers(text);
    StaffMember member;
    member.index = i;
    if (members) {
      if (const JsonMember* name = LastMemberNamed(*members, "name"); name && name->isString)
        member.name = DecodeJsonString(Span(text, name->valueBegin, name->valueEnd));
      member.level = LevelOf(NumberOf(text, *members, "experience").value_or(0));
      for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill) {
        if (const std::optional<double> factor = NumberOf(text, *members, kStaffSkills[skill].id))
          member.points[skill] = Points(*factor);  // none where it is beyond any skill
      }
    }
    result.push_back(std::move(member));
  }
  return result;
}

namespace {

// The splices and changes that give one member the edit's values.
class MemberEdit {
 public:
  MemberEdit(std::string_view text, std::size_t begin, std::size_t member)
      : text_(text), begin_(begin), member_(member) {
    std::optional<std::vector<JsonMember>> members = ObjectMembers(text);
    if (!members)
      throw Failure("Staff member " + std::to_string(member) + " is no record the editor knows");
    members_ = std::move(*members);
  }

  std::optional<double> Number(std::string_view id) const { return NumberOf(text_, members_, id); }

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
  }

  std::vector<Splice>& splices() { return splices_; }
  std::vector<StaffChange>& changes() { return changes_; }

 private:
  void Replace(std::string_view id, std::string_view what, std::string shownOld,
               std::string shownNew, double value) {
    const JsonMember* found = LastMemberNamed(members_, id);
    if (found == nullptr || found->isString ||
        !IsJsonNumber(Span(text_, found->valueBegin, found->valueEnd)))
      throw Failure("Cannot change the " + std::string(what) + " of staff member " +
                    std::to_string(member_) + ": the save does not hold a plain number for it");
    splices_.push_back({begin_ + found->valueBegin, begin_ + found->valueEnd, JsNumberText(value)});
    changes_.push_back({member_, std::string(what), std::move(shownOld), std::move(shownNew)});
  }

  std::string_view text_;
  std::size_t begin_;
  std::size_t member_;
  std::vector<JsonMember> members_;
  std::vector<Splice> splices_;
  std::vector<StaffChange> changes_;
};

}  // namespace

EditedStaff EditStaff(std::string_view save, const StaffEdit& edit) {
  const StaffArray staff = FindStaff(save);
  if (edit.member >= staff.members.size())
    throw Failure("There is no staff member " + std::to_string(edit.member) +
                  ": the staff are 0 to " + std::to_string(staff.members.size() - 1));
  const JsonSpan span = staff.members[edit.member];
  MemberEdit member(Span(save, staff.begin + span.begin, staff.begin + span.end),
                    staff.begin + span.begin, edit.member);
  for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill) {
    if (edit.points[skill]) member.SetSkill(skill, *edit.points[skill]);
  }
  if (edit.level) member.SetLevel(*edit.level);
  EditedStaff result;
  result.changes = std::move(member.changes());
  if (!member.splices().empty()) result.text = Spliced(save, std::move(member.splices()));
  return result;
}

}  // namespace quillmarch
