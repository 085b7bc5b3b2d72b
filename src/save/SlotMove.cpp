#include "save/SlotMove.h"

#include <vector>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/SaveText.h"
#include "save/Splice.h"

namespace quillmarch {
namespace {

// The splice that gives the `slot` member among `members` (of the object at `offset` in the
// text) the target's name, in the member's own form; none without such a member.
std::optional<Splice> SlotSplice(std::string_view object, std::size_t offset,
                                 const std::vector<JsonMember>& members, Slot target) {
  const JsonMember* slot = LastMemberNamed(members, "slot");
  if (slot == nullptr) return std::nullopt;
  const std::string name(SlotName(target));
  const std::string_view value = object.substr(slot->valueBegin, slot->valueEnd - slot->valueBegin);
  if (slot->isString) return Splice{offset + slot->valueBegin, offset + slot->valueEnd, name};
  if (!IsJsonNumber(value))  // null, or something else the game never writes: a string then
    return Splice{offset + slot->valueBegin, offset + slot->valueEnd, "\"" + name + "\""};
  return Splice{offset + slot->valueBegin, offset + slot->valueEnd, name};
}

}  // namespace

namespace {

// The splices that give the text's `slot` and `company.slot` the target's name.
std::vector<Splice> SlotSplices(std::string_view text, Slot target) {
  if (target == Slot::kAuto)
    throw Failure("A save goes into slot 1 to 5: the autosave is the game's own");
  const std::optional<std::vector<JsonMember>> top = ObjectMembers(text);
  if (!top) throw Failure("The save is not the JSON object the game writes");
  std::vector<Splice> splices;
  if (std::optional<Splice> slot = SlotSplice(text, 0, *top, target))
    splices.push_back(std::move(*slot));
  const JsonMember* company = LastMemberNamed(*top, "company");
  if (company != nullptr && !company->isString) {
    const std::string_view object =
        text.substr(company->valueBegin, company->valueEnd - company->valueBegin);
    if (const std::optional<std::vector<JsonMember>> members = ObjectMembers(object)) {
      if (std::optional<Splice> slot = SlotSplice(object, company->valueBegin, *members, target))
        splices.push_back(std::move(*slot));
    }
  }
  return splices;
}

}  // namespace

std::string InSlot(std::string_view text, Slot target) {
  return Spliced(text, SlotSplices(text, target));
}

void PutInSlot(std::string& text, Slot target) { SpliceInPlace(text, SlotSplices(text, target)); }

std::string HeaderForSave(std::string_view save, std::string_view date) {
  const FieldValues values = ScanFields({save, TextEncoding::kUtf8});
  std::optional<std::string_view> week;
  const std::optional<std::vector<JsonMember>> top = ObjectMembers(save);
  const JsonMember* company = top ? LastMemberNamed(*top, "company") : nullptr;
  const std::string_view object =
      company != nullptr && !company->isString
          ? save.substr(company->valueBegin, company->valueEnd - company->valueBegin)
          : std::string_view();
  if (const std::optional<std::vector<JsonMember>> members = ObjectMembers(object))
    week = NumberMember(object, *members, "currentWeek");
  const auto number = [&](std::size_t field) {
    const std::optional<std::string>& value = values[field];
    return value && IsJsonNumber(*value) ? *value : std::string("0");
  };
  return "{\"name\":\"" + EscapeJsonString(values[kNameField].value_or("")) +
         "\",\"cash\":" + number(kCashField) + ",\"fans\":" + number(kFansField) +
         ",\"currentWeek\":" + std::string(week.value_or("0")) + ",\"mods\":[],\"date\":\"" +
         std::string(date) + "\"}";
}

std::optional<std::string> CompanyUid(std::string_view save) {
  const std::optional<std::vector<JsonMember>> top = ObjectMembers(save);
  const JsonMember* company = top ? LastMemberNamed(*top, "company") : nullptr;
  if (company == nullptr || company->isString) return std::nullopt;
  const std::string_view object =
      save.substr(company->valueBegin, company->valueEnd - company->valueBegin);
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(object);
  const JsonMember* uid = members ? LastMemberNamed(*members, "uid") : nullptr;
  if (uid == nullptr) return std::nullopt;
  return std::string(object.substr(uid->valueBegin, uid->valueEnd - uid->valueBegin));
}

}  // namespace quillmarch
