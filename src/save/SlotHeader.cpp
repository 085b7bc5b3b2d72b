/*
 * Carries a save's name, cash and fans into the header shown for it, and reads headers back. A
 * header is handled either as a JSON object of its own or as a string inside the `general` map,
 * where it is decoded before its fields are edited and escaped again after. Edits of the map are
 * gathered in a SaveEdit over a lookup of the text and come back as a new string; none means the
 * caller keeps the text it has.
 */
#include "save/SlotHeader.h"

#include "save/Json.h"
#include "save/JsonPath.h"
#include "save/SaveEdit.h"

#include <algorithm>
#include <cmath>

namespace quillmarch {
namespace {

// The edits that give a header the save's name, cash and fans.
FieldEdits HeaderEdits(const FieldValues& save) {
  FieldEdits edits;
  // A field the save lacks is passed on as none, not as an empty name or a zero.
  for (const std::size_t field : {kNameField, kCashField, kFansField}) edits[field] = save[field];
  return edits;
}

}  // namespace

std::optional<std::string> HeaderShowingSave(EncodedText header, const FieldValues& save,
                                             const std::optional<std::string>& nameJson) {
  return EditFields(header, HeaderEdits(save), FieldPlace::kHeader, nameJson).bytes;
}

namespace {

const JsonPath kGeneral;

// `general` given member `name` with `json`, added after the last member where `add` says so;
// none where nothing changes or `general` is no object.
std::optional<std::string> WithMember(std::string_view general, std::string_view name,
                                      std::string_view json, bool add) {
  JsonLookup lookup({general, TextEncoding::kUtf8});
  if (lookup.ObjectAt(kGeneral) == nullptr) return std::nullopt;
  SaveEdit edit(lookup);
  edit.SetMember(kGeneral, name, json, add);
  return edit.Result();
}

}  // namespace

// The header goes in as a string: {"cash":5} is stored as "{\"cash\":5}".
std::optional<std::string> GeneralWithHeader(std::string_view general, SlotEntry entry,
                                             const std::optional<std::string>& header) {
  // Where there is no member, there is nothing to empty.
  return WithMember(general, EntryName(entry),
                    header ? "\"" + EscapeJsonString(*header) + "\"" : "null", header.has_value());
}

std::optional<std::string> GeneralWithoutHeader(std::string_view general, SlotEntry entry) {
  JsonLookup lookup({general, TextEncoding::kUtf8});
  SaveEdit edit(lookup);
  edit.RemoveMember(kGeneral, EntryName(entry));
  return edit.Result();
}

std::optional<std::string> GeneralHeader(std::string_view general, SlotEntry entry) {
  return StringMember(general, EntryName(entry));
}

std::optional<std::string> GeneralShowingSave(std::string_view general, Slot slot,
                                              const FieldValues& save,
                                              const std::optional<std::string>& nameJson) {
  const std::optional<JsonMember> member = StringMemberSpan(general, SlotName(slot));
  if (!member) return std::nullopt;
  // The member's span takes in both quotation marks: a value at [10, 20) gives the 8 bytes from 11
  // on, still escaped.
  const std::string_view raw =
      general.substr(member->valueBegin + 1, member->valueEnd - member->valueBegin - 2);
  const std::string header = DecodeJsonString(raw);
  const std::optional<std::string> synced =
      HeaderShowingSave({header, TextEncoding::kUtf8}, save, nameJson);
  // Leaving here when the header already agrees keeps the stored string's own escapes, which
  // escaping it anew could write differently.
  if (!synced) return std::nullopt;
  JsonLookup lookup({general, TextEncoding::kUtf8});
  SaveEdit edit(lookup);
  edit.SetAt(member->Value(), '"' + EscapeJsonString(*synced) + '"', SlotName(slot));
  return edit.Result();
}

std::optional<std::string> CopyGeneralHeader(std::string_view into, std::string_view from,
                                             SlotEntry entry) {
  const std::string name = EntryName(entry);
  const std::optional<JsonMember> source = StringMemberSpan(from, name);
  // With nothing to copy, `into` keeps the header it has instead of being emptied.
  if (!source) return std::nullopt;
  // Byte for byte, quotation marks and all; a header deleted since is added after the last
  // member, as the game adds one, and a null (an emptied slot) is replaced whole.
  const JsonSpan whole = source->Value();
  return WithMember(into, name, from.substr(whole.begin, whole.end - whole.begin), true);
}

namespace {

// The number as written, not as a double, which could lose digits of a long one; the copy does not
// depend on `text` staying alive.
std::optional<std::string> RawNumber(std::string_view text, const std::vector<JsonMember>& members,
                                     std::string_view name) {
  const std::optional<std::string_view> raw = NumberMember(text, members, name);
  if (!raw) return std::nullopt;
  return std::string(*raw);
}

}  // namespace

HeaderFacts ReadHeaderFacts(std::string_view header) {
  HeaderFacts facts;
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(header);
  if (!members) return facts;
  facts.name = StringMember(header, "name");
  facts.cash = RawNumber(header, *members, "cash");
  facts.fans = RawNumber(header, *members, "fans");
  if (const std::optional<std::string> week = RawNumber(header, *members, "currentWeek"))
    facts.currentWeek = JsonNumberValue(*week);
  facts.date = StringMember(header, "date");
  return facts;
}

std::vector<std::size_t> FieldsHeaderLags(const HeaderFacts& header, const FieldValues& save) {
  std::vector<std::size_t> lagging;
  if (header.name && save[kNameField] && *header.name != *save[kNameField])
    lagging.push_back(kNameField);
  // Compared by value, so 1e3 and 1000 agree. Only the save's text is tested here: the header's
  // must already be a number, as ReadHeaderFacts sees to through RawNumber.
  for (const auto& [field, shown] :
       {std::pair{kCashField, &header.cash}, std::pair{kFansField, &header.fans}}) {
    const std::optional<std::string>& held = save[field];
    if (*shown && held && IsJsonNumber(*held) && JsonNumberValue(**shown) != JsonNumberValue(*held))
      lagging.push_back(field);
  }
  return lagging;
}

// Weeks count from 0, but year, month and week of the date from 1: 101.5 is floored to 101, giving
// year 101 / 48 + 1 = 3, month 5 / 4 + 1 = 2 and week 101 % 4 + 1 = 2. A negative week counts as
// 0.
GameDate GameDateOf(double currentWeek) {
  const auto week = static_cast<long long>(std::floor(std::max(currentWeek, 0.0)));
  return {week / 48 + 1, (week % 48) / 4 + 1, week % 4 + 1};
}

// A result of 0 can also mean a text that is no object, or a stored version of 0.
double GeneralVersion(std::string_view general) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(general);
  if (!members) return 0;
  const std::optional<std::string> version = RawNumber(general, *members, "version");
  return version ? JsonNumberValue(*version) : 0;
}

std::optional<std::string> HeaderDate(std::string_view header) {
  return StringMember(header, "date");
}

}  // namespace quillmarch
