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

// Appends `"name":value` to `text`.
void AppendMember(std::string& text, std::string_view name, std::string_view value) {
  text += '"';
  text += EscapeJsonString(name);
  text += "\":";
  text += value;
}

// A JSON object: one whose text opens with '{' (after white space).
bool IsObjectText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

// Checks that an entry's save and header are JSON, as the file must hold them.
void CheckEntry(const SaveWithHeader& entry, const std::string& what) {
  if (!IsObjectText(entry.save) || !IsJsonText(entry.save))
    throw Failure("Cannot export " + what + ": its save is not JSON text");
  if (entry.header && !IsJsonText(*entry.header))
    throw Failure("Cannot export " + what + ": its header is not JSON text");
}

// Room for the entry's members and a little more.
std::size_t EntrySize(const SaveWithHeader& entry) {
  return entry.save.size() + (entry.header ? entry.header->size() : 0) + 64;
}

std::string_view ValueOf(std::string_view text, const JsonMember& member) {
  return text.substr(member.valueBegin, member.valueEnd - member.valueBegin);
}

// The save and header members of an object of the file, whose members are `members`.
// The save's span in `object` goes to `span` where it is given, and the save is left out of
// the entry: the caller takes it from the file's text without a copy.
SaveWithHeader ReadSaveWithHeader(std::string_view object,
                                  const std::optional<std::vector<JsonMember>>& members,
                                  const std::string& file, const std::string& what,
                                  JsonSpan* span = nullptr) {
  const JsonMember* save = members ? LastMemberNamed(*members, "save") : nullptr;
  const std::optional<std::vector<JsonMember>> saveMembers =
      save == nullptr || save->isString ? std::nullopt : ObjectMembers(ValueOf(object, *save));
  if (!saveMembers) throw Failure("The file \"" + file + "\" holds no save for " + what + "");
  SaveWithHeader entry{std::nullopt, span == nullptr ? std::string(ValueOf(object, *save)) : ""};
  if (span != nullptr) *span = {save->valueBegin, save->valueEnd};
  const JsonMember* companyMember = LastMemberNamed(*saveMembers, "company");
  if (companyMember == nullptr || companyMember->isString)
    throw Failure("The file \"" + file + "\" holds a save for " + what +
                  " that is no Game Dev Tycoon save (it has no company)");
  if (const JsonMember* header = LastMemberNamed(*members, "header");
      header != nullptr && !header->isString && ValueOf(object, *header) != "null") {
    if (!ObjectMembers(ValueOf(object, *header)))
      throw Failure("The file \"" + file + "\" holds a header for " + what +
                    " that is no JSON object");
    entry.header = std::string(ValueOf(object, *header));
  }
  return entry;
}

// A text in the form the game writes it (compact); `compacted` marks one that was not.
void TakeCompact(std::string& text, bool& compacted) {
  if (IsCompactJson(text)) return;
  text = CompactJson(text);
  compacted = true;
}

// A value as a message shows it: a text as it stands in the file, anything else in quotes.
std::string Shown(std::string_view value) {
  if (!value.empty() && value.front() == '"') return std::string(value);
  return "\"" + std::string(value) + "\"";
}

// The save's numbers the game must hold, as a Write would leave them; its header's numbers
// numbers. A header that differs from its save is the game's own doing (the autosave's lags,
// or names the company saved before), as copy moves it: taken as it is, with a note.
void CheckEntry(const SaveWithHeader& entry, const std::string& what,
                const std::function<Failure(const std::string&)>& refuse,
                std::vector<std::string>& notes) {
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
  const std::string asLeft =
      ": it is taken as the game left it, and the game writes it anew when "
      "it next saves the slot";
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(*entry.header);
  for (const std::size_t i : {kCashField, kFansField}) {
    const JsonMember* member = members ? LastMemberNamed(*members, kSaveFields[i].id) : nullptr;
    if (member == nullptr) continue;
    const std::string_view shown = ValueOf(*entry.header, *member);
    std::string why = "holds a header for " + what + " whose ";
    why.append(kSaveFields[i].label);
    if (member->isString || !IsJsonNumber(shown))
      throw refuse(why.append(" is ").append(Shown(shown)).append(", not a number"));
  }
  const HeaderFacts header = ReadHeaderFacts(*entry.header);
  for (const std::size_t i : FieldsHeaderLags(header, values)) {
    if (i == kNameField) {
      std::string note = "The header of " + what + " names another company (\"";
      note.append(*header.name).append("\") than its save (\"").append(*values[kNameField]);
      notes.push_back(note.append("\")").append(asLeft).append("."));
      continue;
    }
    std::string note = "The header of " + what + " shows ";
    note.append(kSaveFields[i].label).append(" ");
    note.append(*(i == kCashField ? header.cash : header.fans)).append(", its save ");
    notes.push_back(note.append(*values[i]).append(asLeft).append("."));
  }
}

// Every text compact, every entry one the game loads, every snapshot of the save's company.
// `compactFile`: the whole file is compact, and so every text in it.
void CheckLoadable(SlotExport& slot, bool compactFile,
                   const std::function<Failure(const std::string&)>& refuse) {
  const std::string name(SlotName(slot.slot));
  const auto compact = [&](SaveWithHeader& entry) {
    if (compactFile) return;
    TakeCompact(entry.save, slot.compacted);
    if (entry.header) TakeCompact(*entry.header, slot.compacted);
  };
  compact(slot.main);
  // The save itself must be one the editor knows; a snapshot is checked where it holds values.
  if (!HoldsCash({slot.main.save, TextEncoding::kUtf8}))
    throw refuse("holds a save for slot " + name + " without cash");
  CheckEntry(slot.main, "slot " + name, refuse, slot.notes);
  // Asked only where there is a snapshot: it scans the whole save.
  std::optional<std::optional<std::string>> company;
  for (int level = 1; level <= kSnapshotLevels; ++level) {
    std::optional<SaveWithHeader>& snapshot = slot.snapshots[static_cast<std::size_t>(level - 1)];
    if (!snapshot) continue;
    const std::string what = "snapshot " + EntryName({slot.slot, level});
    compact(*snapshot);
    CheckEntry(*snapshot, what, refuse, slot.notes);
    if (!snapshot->header)
      slot.notes.push_back("The " + what + " comes without a header: it is imported without " +
                           "one, as the game's own sharing takes a snapshot.");
    if (!company) company = CompanyUid(slot.main.save);
    if (CompanyUid(snapshot->save) != *company)
      throw refuse("holds a " + what + " of another company than its save");
  }
}

}  // namespace

void WriteExport(const SlotExport& slot, const std::function<void(std::string_view)>& write) {
  const std::string name(SlotName(slot.slot));
  // Everything is checked before the first byte goes out.
  CheckEntry(slot.main, "slot " + name);
  for (int level = 1; level <= kSnapshotLevels; ++level) {
    if (const std::optional<SaveWithHeader>& snapshot =
            slot.snapshots[static_cast<std::size_t>(level - 1)])
      CheckEntry(*snapshot, "snapshot " + EntryName({slot.slot, level}));
  }
  // The small parts gather in `text`; a save goes out as it stands, never copied.
  std::string text = "{";
  const auto entry = [&](const SaveWithHeader& saved) {
    AppendMember(text, "header", saved.header ? *saved.header : "null");
    text += ",\"save\":";
    write(text);
    write(saved.save);
    text.clear();
  };
  AppendMember(text, "format", "\"" + std::string(kExportFormat) + "\"");
  text += ',';
  AppendMember(text, "version", std::to_string(kExportVersion));
  text += ',';
  AppendMember(text, "game", "\"Game Dev Tycoon\"");
  text += ',';
  AppendMember(text, "slot", "\"" + name + "\"");
  text += ',';
  entry(slot.main);
  text += ",\"snapshots\":{";
  bool first = true;
  for (int level = 1; level <= kSnapshotLevels; ++level) {
    const std::optional<SaveWithHeader>& snapshot =
        slot.snapshots[static_cast<std::size_t>(level - 1)];
    if (!snapshot) continue;
    if (!first) text += ',';
    AppendMember(text, EntryName({slot.slot, level}), "{");
    entry(*snapshot);
    text += '}';
    first = false;
  }
  text += "}}\n";
  write(text);
}

std::string ExportText(const SlotExport& slot) {
  // Made at its final size: a big save is copied into it once.
  std::size_t size = EntrySize(slot.main) + 256;
  for (const std::optional<SaveWithHeader>& snapshot : slot.snapshots) {
    if (snapshot) size += EntrySize(*snapshot);
  }
  std::string text;
  text.reserve(size);
  WriteExport(slot, [&](std::string_view piece) { text += piece; });
  return text;
}

SlotExport ReadExport(std::string fileText, const std::string& file) {
  const auto refuse = [&](const std::string& why) -> Failure {
    return Failure("The file \"" + file + "\" " + why + "");
  };
  const std::string_view text = fileText;
  const std::optional<bool> compactFile = CheckJsonText(text);
  if (!compactFile) throw refuse("is damaged: it is not JSON text");
  const std::optional<std::vector<JsonMember>> top = ObjectMembers(text);
  const std::optional<std::string> format = top ? StringMember(text, *top, "format") : std::nullopt;
  if (format != kExportFormat) throw refuse("is not a Game Dev Tycoon slot exported by Quillmarch");
  const std::optional<std::string_view> version = NumberMember(text, *top, "version");
  if (!version || JsonNumberValue(*version) != kExportVersion)
    throw refuse("is of an export format version this Quillmarch does not know (" +
                 std::string(version.value_or("none")) + ")");
  const std::optional<Slot> slot = ParseSlot(StringMember(text, *top, "slot").value_or(""));
  if (!slot) throw refuse("names no slot it was exported from");

  SlotExport exported;
  exported.slot = *slot;
  JsonSpan save{};
  exported.main =
      ReadSaveWithHeader(text, top, file, "slot " + std::string(SlotName(*slot)), &save);
  // The file's text becomes the save, cut to it where it lies: a big save is never held twice.
  const auto takeSave = [&] {
    fileText.erase(save.end);
    fileText.erase(0, save.begin);
    exported.main.save = std::move(fileText);
    CheckLoadable(exported, *compactFile, refuse);
    return std::move(exported);
  };
  const JsonMember* snapshots = LastMemberNamed(*top, "snapshots");
  if (snapshots == nullptr) return takeSave();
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
    const std::string_view entry = ValueOf(object, member);
    exported.snapshots[static_cast<std::size_t>(level - 1)] =
        ReadSaveWithHeader(entry, ObjectMembers(entry), file, "snapshot " + member.name);
  }
  return takeSave();
}

}  // namespace quillmarch
