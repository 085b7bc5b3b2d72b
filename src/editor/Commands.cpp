#include "editor/Editor.h"
#include "encoding/iconv.h"

namespace quillmarch {

std::string DecodeSlotValue(const std::string& value) {
  if (value.empty()) return {};
  // The game writes UTF-16LE, whose second byte is 0 for any text that starts with ASCII.
  const bool utf16 = value.size() == 1 || value[1] == '\0';
  return ConvertText(value, utf16 ? "UTF-16LE" : "Windows-1251", "UTF-8");
}

std::optional<LoadedSlot> LoadSlotText(const EditorState& state) {
  const std::string baseFolder = ExpandEnvString("%LOCALAPPDATA%");
  std::optional<TSQLiteDatabase> store;
  // A source's store is opened before the slot boxes are looked at, so a store that cannot
  // be opened is reported even when no slot is chosen.
  if (!state.myPath) store.emplace(StorePath(ChooseSource(state), baseFolder));
  std::optional<std::string> slotKey = ChooseSlotKey(state.slotBoxes);
  if (!slotKey) return std::nullopt;
  if (state.myPath) store.emplace(state.pathText);

  TSQLiteTable rows = SlotQuery(*store, *slotKey);
  std::string text;
  for (std::uint32_t i = 0; i < rows.Count(); ++i) {
    text = DecodeSlotValue(rows.FieldAsBlob());
    rows.Next();
  }
  return LoadedSlot{std::move(*store), std::move(rows), std::move(*slotKey), std::move(text)};
}

std::optional<FieldValues> Read(const EditorState& state) {
  const std::optional<LoadedSlot> slot = LoadSlotText(state);
  if (!slot) return std::nullopt;
  FieldValues values;
  for (std::size_t i = 0; i < kSaveFields.size(); ++i)
    values[i] = ScanFieldValue(slot->text, kSaveFields[i]);
  return values;
}

void ShowValues(const FieldValues& values, EditorState& state) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i]) state.boxes[i] = *values[i];
  }
}

WriteResult Write(const EditorState& state) {
  std::optional<LoadedSlot> slot = LoadSlotText(state);
  if (!slot) return WriteResult::kNoSlot;
  // Without cash this is no save the editor knows; it writes nothing.
  if (slot->text.find(kSaveFields[0].key) == std::string::npos) return WriteResult::kNothingToWrite;

  // Every check runs before the text is touched, so a bad box changes nothing.
  CheckBoxes(slot->text, state.boxes);
  const std::string text = ReplaceFields(std::move(slot->text), state.boxes);

  const std::string newValue = ConvertText(text, "UTF-8", "UTF-16LE");
  SlotUpdate(slot->store, slot->slotKey, newValue);
  return WriteResult::kWritten;
}

}  // namespace quillmarch
