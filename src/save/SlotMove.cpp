#include "save/SlotMove.h"

#include <vector>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/JsonPath.h"
#include "save/SaveText.h"
#include "save/Splice.h"

namespace quillmarch {
namespace {

const JsonPath kTop;
const JsonPath kCompany{{"company", false}};

// The splice that gives the `slot` member among `members` (spans in the whole text) the
// target's name, in the member's own form; none without such a member.
std::optional<Splice> SlotSplice(std::string_view text, const std::vector<JsonMember>& members,
                                 Slot target) {
  const JsonMember* slot = LastMemberNamed(members, "slot");
  if (slot == nullptr) return std::nullopt;
  const std::string name(SlotName(target));
  const std::string_view value = text.substr(slot->valueBegin, slot->valueEnd - slot->valueBegin);
  if (slot->isString) return Splice{slot->valueBegin, slot->valueEnd, name};
  if (!IsJsonNumber(value))  // null, or something else the game never writes: a string then
    return Splice{slot->valueBegin, slot->valueEnd, "\"" + name + "\""};
  return Splice{slot->valueBegin, slot->valueEnd, name};
}

// The splices that give the text's `slot` and `company.slot` the target's name.
std::vector<Splice> SlotSplices(std::string_view text, Slot target) {
  if (target == Slot::kAuto)
    throw Failure("A save goes into slot 1 to 5: the autosave is the game's own");
  JsonLookup lookup({text, TextEncoding::kUtf8});
  const std::vector<JsonMember>* top = lookup.ObjectAt(kTop);
  if (top == nullptr) throw Failure("The save is not the JSON object the game writes");
  std::vector<Splice> splices;
  if (std::optional<Splice> slot = SlotSplice(text, *top, target))
    splices.push_back(std::move(*slot));
  if (const std::vector<JsonMember>* company = lookup.ObjectAt(kCompany)) {
    if (std::optional<Splice> slot = SlotSplice(text, *company, target))
      splices.push_back(std::move(*slot));
  }
  return splices;
}

// The text of the company's member `name`, as written; none without one.
std::optional<std::string_view> CompanyMember(JsonLookup& lookup, std::string_view name) {
  const std::optional<FoundValue> found =
      lookup.TryFind({{"company", false}, {std::string(name), false}});
  if (!found) return std::nullopt;
  return lookup.Bytes(found->span);
}

}  // namespace

std::string InSlot(std::string_view text, Slot target) {
  return Spliced(text, SlotSplices(text, target));
}

void PutInSlot(std::string& text, Slot target) { SpliceInPlace(text, SlotSplices(text, target)); }

std::string HeaderForSave(std::string_view save, std::string_view date) {
  JsonLookup lookup({save, TextEncoding::kUtf8});
  const FieldValues values = ScanFields(lookup);
  std::optional<std::string_view> week = CompanyMember(lookup, "currentWeek");
  if (week && !IsJsonNumber(*week)) week.reset();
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
  JsonLookup lookup({save, TextEncoding::kUtf8});
  const std::optional<std::string_view> uid = CompanyMember(lookup, "uid");
  if (!uid) return std::nullopt;
  // A string's span inside its quotation marks, as the uid was always compared.
  if (uid->size() >= 2 && uid->front() == '"') return std::string(uid->substr(1, uid->size() - 2));
  return std::string(*uid);
}

}  // namespace quillmarch
