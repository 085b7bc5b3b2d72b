#include "save/SlotHeader.h"

#include "save/Json.h"
#include "save/Splice.h"

#include <algorithm>
#include <cmath>

namespace quillmarch {
namespace {

// The edits that give a header the save's name, cash and fans.
FieldEdits HeaderEdits(const FieldValues& save) {
  FieldEdits edits;
  for (const std::size_t field : {kNameField, kCashField, kFansField}) edits[field] = save[field];
  return edits;
}

}  // namespace

std::optional<std::string> HeaderShowingSave(EncodedText header, const FieldValues& save) {
  return EditFields(header, HeaderEdits(save)).bytes;
}

std::optional<std::string> GeneralWithHeader(std::string_view general, SlotEntry entry,
                                             const std::optional<std::string>& header) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(general);
  const std::size_t close = general.find_last_of('}');
  if (!members || close == std::string_view::npos) return std::nullopt;
  const std::string name = EntryName(entry);
  const std::string value = header ? "\"" + EscapeJsonString(*header) + "\"" : "null";
  const JsonMember* member = LastMemberNamed(*members, name);
  if (member == nullptr) {
    if (!header) return std::nullopt;  // nothing there to empty
    return Spliced(general,
                   {{close, close,
                     (members->empty() ? "\"" : ",\"") + EscapeJsonString(name) + "\":" + value}});
  }
  // A string's span lies inside its quotation marks: the splice takes them in.
  const std::size_t begin = member->isString ? member->valueBegin - 1 : member->valueBegin;
  const std::size_t end = member->isString ? member->valueEnd + 1 : member->valueEnd;
  if (general.substr(begin, end - begin) == value) return std::nullopt;
  return Spliced(general, {{begin, end, value}});
}

std::optional<std::string> GeneralHeader(std::string_view general, SlotEntry entry) {
  return StringMember(general, EntryName(entry));
}

std::optional<std::string> GeneralShowingSave(std::string_view general, Slot slot,
                                              const FieldValues& save) {
  const std::optional<JsonMember> member = StringMemberSpan(general, SlotName(slot));
  if (!member) return std::nullopt;
  const std::string_view raw =
      general.substr(member->valueBegin, member->valueEnd - member->valueBegin);
  const std::string header = DecodeJsonString(raw);
  const std::optional<std::string> synced = HeaderShowingSave({header, TextEncoding::kUtf8}, save);
  if (!synced) return std::nullopt;
  return Spliced(general, {{member->valueBegin, member->valueEnd, EscapeJsonString(*synced)}});
}

std::optional<std::string> CopyGeneralHeader(std::string_view into, std::string_view from,
                                             SlotEntry entry) {
  const std::string name = EntryName(entry);
  const std::optional<JsonMember> source = StringMemberSpan(from, name);
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(into);
  const std::size_t close = into.find_last_of('}');
  if (!source || !members || close == std::string_view::npos) return std::nullopt;
  const std::string quoted =
      "\"" + std::string(from.substr(source->valueBegin, source->valueEnd - source->valueBegin)) +
      "\"";
  const JsonMember* target = LastMemberNamed(*members, name);
  if (target == nullptr) {
    // A header deleted since: added as the game adds a member, after the last one.
    return Spliced(into,
                   {{close, close,
                     (members->empty() ? "\"" : ",\"") + EscapeJsonString(name) + "\":" + quoted}});
  }
  // A string's span lies inside its quotation marks; a null (an emptied slot) is replaced whole.
  const std::size_t begin = target->isString ? target->valueBegin - 1 : target->valueBegin;
  const std::size_t end = target->isString ? target->valueEnd + 1 : target->valueEnd;
  if (into.substr(begin, end - begin) == quoted) return std::nullopt;
  return Spliced(into, {{begin, end, quoted}});
}

namespace {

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

GameDate GameDateOf(double currentWeek) {
  const auto week = static_cast<long long>(std::floor(std::max(currentWeek, 0.0)));
  return {week / 48 + 1, (week % 48) / 4 + 1, week % 4 + 1};
}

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
