#include "save/SlotExport.h"

#include <functional>
#include <vector>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/NumberRules.h"
#include "save/SaveText.h"
#include "save/SlotHeader.h"

namespace quillmarch {
namespace {

std::string Member(std::string_view name, std::string_view value) {
  return "\"" + EscapeJsonString(name) + "\":" + std::string(value);
}

// A save and its header as members of an object, checked to be JSON.
std::string SaveMembers(const SaveWithHeader& entry, const std::string& what) {
  if (!IsJsonText(entry.save) || !ObjectMembers(entry.save))
    throw Failure("Cannot export " + what + ": its save is not JSON text");
  if (entry.header && !IsJsonText(*entry.header))
    throw Failure("Cannot export " + what + ": its header is not JSON text");
  return Member("header", entry.header ? *entry.header : "null") + "," + Member("save", entry.save);
}

std::string_view ValueOf(std::string_view text, const JsonMember& member) {
  return text.substr(member.valueBegin, member.valueEnd - member.valueBegin);
}

// The save and header members of an object of the file.
SaveWithHeader ReadSaveWithHeader(std::string_view object, const std::string& file,
                                  const std::string& what) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(object);
  const JsonMember* save = members ? LastMemberNamed(*members, "save") : nullptr;
  if (save == nullptr || save->isString || !ObjectMembers(ValueOf(object, *save)))
    throw Failure("The file \"" + file + "\" holds no save for " + what + ": nothing was changed");
  SaveWithHeader entry{std::nullopt, std::string(ValueOf(object, *save))};
  const std::optional<std::vector<JsonMember>> saveMembers = ObjectMembers(entry.save);
  const JsonMember* companyMember = LastMemberNamed(*saveMembers, "company");
  if (companyMember == nullptr || companyMember->isString)
    throw Failure("The file \"" + file + "\" holds a save for " + what +
                  " that is no Game Dev Tycoon save (it has no company): nothing was changed");
  if (const JsonMember* header = LastMemberNamed(*members, "header");
      header != nullptr && !header->isString && ValueOf(object, *header) != "null") {
    if (!ObjectMembers(ValueOf(object, *header)))
      throw Failure("The file \"" + file + "\" holds a header for " + what +
                    " that is no JSON object: nothing was changed");
    entry.header = std::string(ValueOf(object, *header));
  }
  return entry;
}

// A text in the form the game writes it (compact); `compacted` marks one that was not.
void TakeCompact(std::string& text, bool& compacted) {
  std::string compact = CompactJson(text);
  if (compact == text) return;
  text = std::move(compact);
  compacted = true;
}

// A value as a message shows it: a text as it stands in the file, anything else in quotes.
std::string Shown(std::string_view value) {
  if (!value.empty() && value.front() == '"') return std::string(value);
  return "\"" + std::string(value) + "\"";
}

// The save's numbers the game must hold, as a Write would leave them; its header agreeing.
void CheckEntry(const SaveWithHeader& entry, const std::string& what,
                const std::function<Failure(const std::string&)>& refuse) {
  const FieldValues values = ScanFields({entry.save, TextEncoding::kUtf8});
  for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
    const SaveField& field = kSaveFields[i];
    if (field.kind != FieldKind::kNumber || !values[i]) continue;
    if (!IsJsonNumber(*values[i]))
      throw refuse("holds a save for " + what + " whose " + std::string(field.label) + " is " +
                   Shown(*values[i]) + ", not a number");
    try {
      CheckGameCanHold(field, *values[i]);
    } catch (const Failure& failure) {
      throw refuse("holds a save for " + what + " that the game cannot load: " + failure.Message());
    }
  }
  if (!entry.header) return;
  const HeaderFacts header = ReadHeaderFacts(*entry.header);
  if (header.name && values[kNameField] && *header.name != *values[kNameField])
    throw refuse("holds a header for " + what + " that names another company (\"" + *header.name +
                 "\") than its save (\"" + *values[kNameField] + "\")");
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(*entry.header);
  for (const std::size_t i : {kCashField, kFansField}) {
    const JsonMember* member = members ? LastMemberNamed(*members, kSaveFields[i].id) : nullptr;
    if (member == nullptr) continue;
    const std::string_view shown = ValueOf(*entry.header, *member);
    std::string why = "holds a header for " + what + " whose ";
    why.append(kSaveFields[i].label);
    if (member->isString || !IsJsonNumber(shown))
      throw refuse(why.append(" is ").append(Shown(shown)).append(", not a number"));
    if (values[i] && JsonNumberValue(shown) != JsonNumberValue(*values[i]))
      throw refuse(why.append(" (")
                       .append(shown)
                       .append(") is not its save's (")
                       .append(*values[i])
                       .append(")"));
  }
}

// Every text compact, every entry one the game loads, every snapshot of the save's company.
void CheckLoadable(SlotExport& slot, const std::function<Failure(const std::string&)>& refuse) {
  const std::string name(SlotName(slot.slot));
  const auto compact = [&](SaveWithHeader& entry) {
    TakeCompact(entry.save, slot.compacted);
    if (entry.header) TakeCompact(*entry.header, slot.compacted);
  };
  compact(slot.main);
  // The save itself must be one the editor knows; a snapshot is checked where it holds values.
  if (!HoldsCash({slot.main.save, TextEncoding::kUtf8}))
    throw refuse("holds a save for slot " + name + " without cash");
  CheckEntry(slot.main, "slot " + name, refuse);
  const std::optional<std::string> company = CompanyUid(slot.main.save);
  for (int level = 1; level <= kSnapshotLevels; ++level) {
    std::optional<SaveWithHeader>& snapshot = slot.snapshots[static_cast<std::size_t>(level - 1)];
    if (!snapshot) continue;
    const std::string what = "snapshot " + EntryName({slot.slot, level});
    compact(*snapshot);
    CheckEntry(*snapshot, what, refuse);
    if (CompanyUid(snapshot->save) != company)
      throw refuse("holds a " + what + " of another company than its save");
  }
}

}  // namespace

std::string ExportText(const SlotExport& slot) {
  const std::string name(SlotName(slot.slot));
  std::string text = "{" + Member("format", "\"" + std::string(kExportFormat) + "\"") + "," +
                     Member("version", std::to_string(kExportVersion)) + "," +
                     Member("game", "\"Game Dev Tycoon\"") + "," +
                     Member("slot", "\"" + name + "\"") + "," +
                     SaveMembers(slot.main, "slot " + name) + "," + "\"snapshots\":{";
  bool first = true;
  for (int level = 1; level <= kSnapshotLevels; ++level) {
    const std::optional<SaveWithHeader>& snapshot =
        slot.snapshots[static_cast<std::size_t>(level - 1)];
    if (!snapshot) continue;
    const std::string snapshotName = EntryName({slot.slot, level});
    text += (first ? "" : ",") +
            Member(snapshotName, "{" + SaveMembers(*snapshot, "snapshot " + snapshotName) + "}");
    first = false;
  }
  return text + "}}\n";
}

SlotExport ReadExport(std::string_view text, const std::string& file) {
  const auto refuse = [&](const std::string& why) -> Failure {
    return Failure("The file \"" + file + "\" " + why + ": nothing was changed");
  };
  if (!IsJsonText(text)) throw refuse("is damaged: it is not JSON text");
  const std::optional<std::vector<JsonMember>> top = ObjectMembers(text);
  const std::optional<std::string> format = top ? StringMember(text, "format") : std::nullopt;
  if (format != kExportFormat) throw refuse("is not a Game Dev Tycoon slot exported by Quillmarch");
  const std::optional<std::string_view> version = NumberMember(text, *top, "version");
  if (!version || JsonNumberValue(*version) != kExportVersion)
    throw refuse("is of an export format version this Quillmarch does not know (" +
                 std::string(version.value_or("none")) + ")");
  const std::optional<Slot> slot = ParseSlot(StringMember(text, "slot").value_or(""));
  if (!slot) throw refuse("names no slot it was exported from");

  SlotExport exported;
  exported.slot = *slot;
  exported.main = ReadSaveWithHeader(text, file, "slot " + std::string(SlotName(*slot)));
  const JsonMember* snapshots = LastMemberNamed(*top, "snapshots");
  if (snapshots == nullptr) {
    CheckLoadable(exported, refuse);
    return exported;
  }
  const std::string_view object = ValueOf(text, *snapshots);
  const std::optional<std::vector<JsonMember>> members =
      snapshots->isString ? std::nullopt : ObjectMembers(object);
  if (!members) throw refuse("holds snapshots that are no JSON object");
  for (const JsonMember& member : *members) {
    int level = 0;
    for (int k = 1; k <= kSnapshotLevels; ++k) {
      if (member.name == EntryName({*slot, k})) level = k;
    }
    if (level == 0 || member.isString)
      throw refuse("holds a snapshot \"" + member.name + "\" that is not one of slot " +
                   std::string(SlotName(*slot)));
    exported.snapshots[static_cast<std::size_t>(level - 1)] =
        ReadSaveWithHeader(ValueOf(object, member), file, "snapshot " + member.name);
  }
  CheckLoadable(exported, refuse);
  return exported;
}

}  // namespace quillmarch
