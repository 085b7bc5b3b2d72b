// The staff edit on arbitrary saves and edits. Never a crash; an edit is refused or gives a
// text that, where the save was JSON, is JSON again and differs from it only in the edited
// member's skill factors, experience and quality factor (level/5, as the game keeps it),
// holding numbers that the staff list reads back as the points and level asked for.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Json.h"
#include "common/Failure.h"
#include "save/Staff.h"

namespace {

using quillmarch::fuzz::Take;

using quillmarch::kStaffSkills;
using quillmarch::StaffEdit;
using quillmarch::fuzz::Json;

// The value of the last member of this name, as JSON.parse keeps it; null when none.
const Json* LastMember(const Json& object, std::string_view name) {
  if (object.kind != Json::Kind::kObject) return nullptr;
  for (std::size_t i = object.keys.size(); i-- > 0;) {
    if (object.keys[i] == name) return &object.items[i];
  }
  return nullptr;
}

// The edited member's record: company.staff[member], through the last member of each name.
const Json* StaffRecord(const Json& save, std::size_t member) {
  const Json* company = LastMember(save, "company");
  const Json* staff = company != nullptr ? LastMember(*company, "staff") : nullptr;
  if (staff == nullptr || staff->kind != Json::Kind::kArray || member >= staff->items.size())
    return nullptr;
  return &staff->items[member];
}

bool IsEditedNumber(std::string_view name) {
  if (name == "experience" || name == "qualityF") return true;
  for (const auto& skill : kStaffSkills) {
    if (name == skill.id) return true;
  }
  return false;
}

// Whether `after` is `before` but for numbers of the edited record's skills and experience
// (the last member of each name), each now a number or as it was.
bool DiffersOnlyInRecord(const Json& before, const Json& after, const Json* record) {
  if (before.kind != after.kind || before.text != after.text || before.keys != after.keys ||
      before.items.size() != after.items.size())
    return false;
  for (std::size_t i = 0; i < before.items.size(); ++i) {
    if (&before == record && before.kind == Json::Kind::kObject && IsEditedNumber(before.keys[i]) &&
        LastMember(before, before.keys[i]) == &before.items[i]) {
      if (after.items[i].kind != Json::Kind::kNumber && !(after.items[i] == before.items[i]))
        return false;
      continue;
    }
    if (!DiffersOnlyInRecord(before.items[i], after.items[i], record)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A member byte, a byte of which values to edit (a bit per skill, then the level), 3 bytes
  // of points per skill, a level byte; the rest is the save.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  StaffEdit edit;
  edit.member = Take(input, 1) % 8;
  const std::uint64_t which = Take(input, 1);
  for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill) {
    // Past the largest accepted value now and then, to reach the refusal.
    const auto points = static_cast<long long>(Take(input, 3) % 1100000);
    if ((which >> skill) & 1U) edit.points[skill] = points;
  }
  const auto level = static_cast<long long>(Take(input, 1) % 17);  // 0 and 16 are refused
  if ((which >> kStaffSkills.size()) & 1U) edit.level = level;
  const std::string save(input);

  quillmarch::EditedStaff edited;
  try {
    edited = quillmarch::EditStaff(save, edit);
  } catch (const quillmarch::Failure&) {
    return 0;  // refused, changing nothing
  }
  if (!edited.text) {
    if (!edited.changes.empty()) std::abort();
    return 0;
  }

  const std::optional<Json> before = quillmarch::fuzz::ParseJson(save);
  if (!before) return 0;
  const std::optional<Json> after = quillmarch::fuzz::ParseJson(*edited.text);
  if (!after) std::abort();
  const Json* record = StaffRecord(*before, edit.member);
  if (record == nullptr || !DiffersOnlyInRecord(*before, *after, record)) std::abort();

  // The staff list reads back what was asked for.
  const quillmarch::StaffMember member = quillmarch::ReadStaff(*edited.text).at(edit.member);
  for (std::size_t skill = 0; skill < kStaffSkills.size(); ++skill) {
    if (edit.points[skill] && member.points[skill] != edit.points[skill]) std::abort();
  }
  if (edit.level && member.level != *edit.level) std::abort();
  // The quality factor follows a level that changed, where the member holds one.
  const Json* quality = LastMember(*StaffRecord(*after, edit.member), "qualityF");
  const Json* qualityBefore = LastMember(*record, "qualityF");
  if (edit.level && quality != nullptr && qualityBefore != nullptr &&
      qualityBefore->kind == Json::Kind::kNumber && !(*quality == *qualityBefore) &&
      std::stod(quality->text) != static_cast<double>(*edit.level) / 5)
    std::abort();
  return 0;
}
