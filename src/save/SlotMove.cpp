#include "save/SlotMove.h"

#include <vector>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/JsonPath.h"
#include "save/SaveEdit.h"
#include "save/SaveText.h"

namespace quillmarch {
namespace {

const JsonPath kTop;
const JsonPath kCompany{{"company", false}};

// Gives the `slot` member among `members` (spans in the whole text) the target's name, in the
// member's own form; nothing without such a member.
void SetSlot(SaveEdit& edit, const std::vector<JsonMember>& members, Slot target) {
  const JsonMember* slot = LastMemberNamed(members, "slot");
  if (slot == nullptr) return;
  const std::string name(SlotName(target));
  const JsonSpan whole = slot->Value();
  // A number stays a number; null, or anything else the game never writes, becomes a string.
  const bool number = !slot->isString && IsJsonNumber(edit.Lookup().Bytes(whole));
  edit.SetAt(whole, number ? name : '"' + name + '"', "slot");
}

// Gives the text's `slot` and `company.slot` the target's name, gathered in `edit`.
void SetSlots(SaveEdit& edit, Slot target) {
  if (target == Slot::kAuto)
    throw Failure("A save goes into slot 1 to 5: the autosave is the game's own");
  const std::vector<JsonMember>* top = edit.Lookup().ObjectAt(kTop);
  if (top == nullptr) throw Failure("The save is not the JSON object the game writes");
  SetSlot(edit, *top, target);
  if (const std::vector<JsonMember>* company = edit.Lookup().ObjectAt(kCompany))
    SetSlot(edit, *company, target);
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
  JsonLookup lookup({text, TextEncoding::kUtf8});
  SaveEdit edit(lookup);
  SetSlots(edit, target);
  return edit.Result().value_or(std::string(text));
}

void PutInSlot(std::string& text, Slot target) {
  JsonLookup lookup({text, TextEncoding::kUtf8});
  SaveEdit edit(lookup);
  SetSlots(edit, target);
  // The lookup's view of the text is not used once the text changes.
  edit.ApplyTo(text);
}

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
