#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "store/SQLiteTable3.h"

namespace quillmarch {

// Where the store file lies.
enum class StoreSource { kOffline, kOnline, kCustomPath };

// The window's state that the commands read and Read writes: the source buttons (RB2, RB3),
// "My Path" (CheckBox6) with its path box (Edit7), the four slot boxes (CheckBox2..5) and the
// six value boxes (Edit1..Edit6). Texts are UTF-8.
struct EditorState {
  bool offline = true;
  bool online = false;
  bool myPath = false;
  std::string pathText = "Укажите тут путь к своему файлу сохранений!";
  std::array<bool, 4> slotBoxes{true, false, false, false};
  std::array<std::string, 6> boxes{"0", "", "0", "0", "0.0", "0.0"};
};

// Replaces each %NAME% by the variable's value; a reference to an unset variable stays as
// written, as Windows does.
std::string ExpandEnvString(std::string_view text);

StoreSource ChooseSource(const EditorState& state);
// The game's or the browser's store under `baseFolder` (the expansion of %LOCALAPPDATA%).
std::string StorePath(StoreSource source, const std::string& baseFolder);
// The slot key of the checked slot box; the last checked box wins. None when none is checked.
std::optional<std::string> ChooseSlotKey(const std::array<bool, 4>& slotBoxes);

// A slot that has been loaded: the open store, its rows (held until the command ends) and
// the save text as UTF-8. Members go in reverse order: the rows first, then the store.
struct LoadedSlot {
  TSQLiteDatabase store;
  TSQLiteTable rows;
  std::string slotKey;
  std::string text;
};

// Opens the chosen store and reads the chosen slot; the last matching row gives the text.
// None when no slot box is checked (any store opened is closed again).
std::optional<LoadedSlot> LoadSlotText(const EditorState& state);

// Turns one stored value into UTF-8: UTF-16LE when its second byte is 0, else Windows-1251.
std::string DecodeSlotValue(const std::string& value);

enum class FieldKind { kNumber, kText };

struct SaveField {
  std::string_view id;     // the save's own member name: "cash", "name", ...
  std::string_view label;  // how messages name the field
  std::string_view key;    // what the scan looks for
  FieldKind kind;
};

inline constexpr std::array<SaveField, 6> kSaveFields{{
    {"cash", "cash", "\"cash\":", FieldKind::kNumber},
    {"name", "company name", "\"name\":\"", FieldKind::kText},
    {"fans", "fans", "\"fans\":", FieldKind::kNumber},
    {"researchPoints", "research points", "\"researchPoints\":", FieldKind::kNumber},
    {"speedF", "speed factor", "\"speedF\":", FieldKind::kNumber},
    {"researchF", "research factor", "\"researchF\":", FieldKind::kNumber},
}};

// The first occurrence of a field, from the company object on, and its value as the box
// shows it: a number's text, or the company name with its JSON escapes decoded.
std::optional<std::string> ScanFieldValue(std::string_view text, const SaveField& field);

// Gives every occurrence of the field whose whole value equals the scanned one the new box
// text; the text is handed back unchanged when the key is absent or the box is unchanged.
std::string ReplaceField(std::string_view text, const SaveField& field, std::string_view boxText);

// Throws Failure("Not a number for <label>: \"<text>\"") unless `text` is a JSON number.
void CheckJsonNumber(const SaveField& field, std::string_view text);

// The checks Write makes before it changes anything: every number field that a box changes
// must get a JSON number, and must hold a plain, whole value in the save (not an object, an
// array, a string, or a number longer than the scan shows).
void CheckBoxes(std::string_view text, const std::array<std::string, kSaveFields.size()>& boxes);
// Every field replaced by its box, in the field table's order.
std::string ReplaceFields(std::string text,
                          const std::array<std::string, kSaveFields.size()>& boxes);

std::string DecodeJsonString(std::string_view raw);
std::string EscapeJsonString(std::string_view text);

// What Read found, in the field table's order; a field that is not in the save has none.
using FieldValues = std::array<std::optional<std::string>, kSaveFields.size()>;

// Read: the slot's field values, or none when no slot box is checked.
std::optional<FieldValues> Read(const EditorState& state);
// Puts what Read found into the boxes; a box whose field was not found keeps its text.
void ShowValues(const FieldValues& values, EditorState& state);

enum class WriteResult {
  kNoSlot,          // no slot box checked: nothing happened, nothing to report
  kNothingToWrite,  // the slot holds no save (no cash): nothing written, still done
  kWritten,
};
WriteResult Write(const EditorState& state);

}  // namespace quillmarch
