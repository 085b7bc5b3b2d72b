// The field scan and edit on arbitrary texts and edits. Never a crash; every field given its
// own value gives the text back; the game's UTF-16LE text is scanned and edited exactly as its
// UTF-8 form; on valid JSON with accepted edits the result is valid JSON that differs only in
// the edited values, and shows each edited field's new value.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Json.h"
#include "common/Failure.h"
#include "encoding/ConvertText.h"
#include "save/SaveText.h"

namespace {

using quillmarch::EditedText;
using quillmarch::FieldEdits;
using quillmarch::FieldKind;
using quillmarch::kSaveFields;
using quillmarch::TextEncoding;
using quillmarch::fuzz::Json;

// The field whose member name this is.
const quillmarch::SaveField* FieldNamed(std::string_view member) {
  for (const quillmarch::SaveField& field : kSaveFields) {
    if (member == field.id) return &field;
  }
  return nullptr;
}

bool HoldsBox(const Json& value, const quillmarch::SaveField& field,
              const std::optional<std::string>& box) {
  if (!box) return false;
  const Json::Kind kind =
      field.kind == FieldKind::kText ? Json::Kind::kString : Json::Kind::kNumber;
  return value.kind == kind && value.text == *box;
}

// True when `after` is `before` but for members of changed fields that now hold the box text.
bool DiffersOnlyInFields(const Json& before, const Json& after, const FieldEdits& boxes,
                         const std::array<bool, kSaveFields.size()>& changed) {
  if (before.kind != after.kind || before.text != after.text) return false;
  if (before.items.size() != after.items.size() || before.keys.size() != after.keys.size())
    return false;
  for (std::size_t i = 0; i < before.items.size(); ++i) {
    const bool member = before.kind == Json::Kind::kObject;
    if ((!member || before.keys[i] == after.keys[i]) &&
        DiffersOnlyInFields(before.items[i], after.items[i], boxes, changed))
      continue;
    const quillmarch::SaveField* field = member ? FieldNamed(before.keys[i]) : nullptr;
    if (field == nullptr || after.keys[i] != field->id) return false;
    const auto index = static_cast<std::size_t>(field - kSaveFields.data());
    if (!changed[index] || !HoldsBox(after.items[i], *field, boxes[index])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text, then the six edits, separated by zero bytes; an empty edit asks for nothing.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::array<std::string, kSaveFields.size() + 1> parts;
  for (std::string& part : parts) {
    const std::size_t end = input.find('\0');
    part = std::string(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  const std::string& text = parts[0];
  FieldEdits edits;
  for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
    if (!parts[i + 1].empty()) edits[i] = parts[i + 1];
  }

  // Every field given the value it shows leaves the text as it was.
  const quillmarch::FieldValues shown = quillmarch::ScanFields({text, TextEncoding::kUtf8});
  try {
    if (quillmarch::EditFields({text, TextEncoding::kUtf8}, shown).bytes) std::abort();
  } catch (const quillmarch::Failure&) {
    std::abort();
  }

  std::optional<EditedText> edited;
  try {
    edited = quillmarch::EditFields({text, TextEncoding::kUtf8}, edits);
  } catch (const quillmarch::Failure&) {
  }

  // The same text as the game stores it gives the same values and the same edit.
  std::string utf16;
  try {
    utf16 = quillmarch::ConvertText(text, "UTF-8", "UTF-16LE");
  } catch (const quillmarch::Failure&) {
    utf16.clear();  // the text ends inside a character: it has no UTF-16LE form
  }
  if (!utf16.empty() && quillmarch::ConvertText(utf16, "UTF-16LE", "UTF-8") == text) {
    if (quillmarch::ScanFields({utf16, TextEncoding::kUtf16Le}) != shown) std::abort();
    std::optional<EditedText> edited16;
    try {
      edited16 = quillmarch::EditFields({utf16, TextEncoding::kUtf16Le}, edits);
    } catch (const quillmarch::Failure&) {
    }
    if (edited.has_value() != edited16.has_value()) std::abort();
    if (edited && (edited->changes != edited16->changes ||
                   edited->bytes.has_value() != edited16->bytes.has_value() ||
                   (edited->bytes && quillmarch::ConvertText(*edited->bytes, "UTF-8", "UTF-16LE") !=
                                         *edited16->bytes)))
      std::abort();
  }

  const std::optional<Json> before = quillmarch::fuzz::ParseJson(text);
  if (!before || !edited) return 0;  // not JSON, or the edits are refused
  // A changed member holds the value the change names: a number in the form the game writes.
  std::array<bool, kSaveFields.size()> changed{};
  FieldEdits newValues;
  for (const quillmarch::FieldChange& change : edited->changes) {
    changed[change.field] = true;
    newValues[change.field] = change.newValue;
  }
  const std::string written = edited->bytes.value_or(text);
  const std::optional<Json> after = quillmarch::fuzz::ParseJson(written);
  if (!after || !DiffersOnlyInFields(*before, *after, newValues, changed)) std::abort();
  // What the edit says the new text shows is what a scan of it shows.
  if (quillmarch::ScanFields({written, TextEncoding::kUtf8}) != edited->values) std::abort();
  return 0;
}
