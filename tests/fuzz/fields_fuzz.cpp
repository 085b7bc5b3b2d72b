// The field scan and replacement on arbitrary texts and box texts. Never a crash; every field
// replaced by its own value gives the text back; on valid JSON with valid boxes the result is
// valid JSON that differs only in the replaced values.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Json.h"
#include "common/Failure.h"
#include "editor/Editor.h"

namespace {

using quillmarch::FieldKind;
using quillmarch::kSaveFields;
using quillmarch::fuzz::Json;

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The field whose member name this is, by the case-blind rule of the replacement.
const quillmarch::SaveField* FieldNamed(std::string_view member) {
  for (const quillmarch::SaveField& field : kSaveFields) {
    if (Lower(member) == Lower(field.id)) return &field;
  }
  return nullptr;
}

bool HoldsBox(const Json& value, const quillmarch::SaveField& field, const std::string& box) {
  const Json::Kind kind =
      field.kind == FieldKind::kText ? Json::Kind::kString : Json::Kind::kNumber;
  return value.kind == kind && value.text == box;
}

// True when `after` is `before` but for members of changed fields that now hold the box text.
bool DiffersOnlyInFields(const Json& before, const Json& after,
                         const std::array<std::string, kSaveFields.size()>& boxes,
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
  // The text, then the six box texts, separated by zero bytes.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::array<std::string, kSaveFields.size() + 1> parts;
  for (std::string& part : parts) {
    const std::size_t end = input.find('\0');
    part = std::string(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  const std::string& text = parts[0];
  std::array<std::string, kSaveFields.size()> boxes;
  std::copy(parts.begin() + 1, parts.end(), boxes.begin());

  // Every field replaced by what the box would show leaves the text as it was.
  std::string same = text;
  for (const quillmarch::SaveField& field : kSaveFields) {
    const std::optional<std::string> value = quillmarch::ScanFieldValue(same, field);
    same = quillmarch::ReplaceField(same, field, value.value_or(""));
  }
  if (same != text) std::abort();

  const std::optional<Json> before = quillmarch::fuzz::ParseJson(text);
  if (!before) return 0;
  std::array<bool, kSaveFields.size()> changed{};
  for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
    const std::optional<std::string> value = quillmarch::ScanFieldValue(text, kSaveFields[i]);
    changed[i] = value && *value != boxes[i];
  }
  try {
    quillmarch::CheckBoxes(text, boxes);
  } catch (const quillmarch::Failure&) {
    return 0;  // Write refuses these boxes
  }
  const std::string written = quillmarch::ReplaceFields(text, boxes);
  const std::optional<Json> after = quillmarch::fuzz::ParseJson(written);
  if (!after || !DiffersOnlyInFields(*before, *after, boxes, changed)) std::abort();
  return 0;
}
