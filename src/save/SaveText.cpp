#include "save/SaveText.h"

#include <array>
#include <cmath>

#include "common/Failure.h"
#include "encoding/Utf8.h"
#include "save/Json.h"
#include "save/JsonPath.h"
#include "save/NumberRules.h"
#include "save/SaveEdit.h"

namespace quillmarch {
namespace {

// Each field's path in a save and in a header, parsed once.
const JsonPath& FieldPath(std::size_t field, FieldPlace place) {
  static const auto paths = [] {
    std::array<PerField<JsonPath>, 2> parsed;
    for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
      parsed[0][i] = ParseJsonPath(kSaveFields[i].path);
      parsed[1][i] = {{std::string(kSaveFields[i].id), false}};
    }
    return parsed;
  }();
  return paths[place == FieldPlace::kSave ? 0 : 1][field];
}

// A field's value where the text holds it, of any kind.
struct FieldSpot {
  JsonSpan span;
  JsonKind kind;
  // The name decoded; any other value that is no object or array as its JSON text, so that a
  // player sees what the save holds where a number belongs ("null", "\"many\"").
  std::optional<std::string> shown;
};

std::optional<FieldSpot> FindField(JsonLookup& lookup, std::size_t field, FieldPlace place) {
  const std::optional<FoundValue> found = lookup.TryFind(FieldPath(field, place));
  if (!found) return std::nullopt;
  FieldSpot spot{found->span, KindAt(lookup.Text(), found->span), std::nullopt};
  if (spot.kind == JsonKind::kObject || spot.kind == JsonKind::kArray) return spot;
  std::string utf8 = lookup.Utf8(found->span);
  if (kSaveFields[field].kind == FieldKind::kText && spot.kind == JsonKind::kText) {
    spot.shown = TextValue(utf8);
  } else {
    spot.shown = std::move(utf8);
  }
  return spot;
}

// Refuses an edit before anything is built: a name that is no UTF-8, a number that is no
// JSON number or beyond what the game holds, or a value of the field's kind where the save
// holds another.
void CheckEdit(const FieldSpot& spot, const SaveField& field, const std::string& edit) {
  if (field.kind == FieldKind::kText) {
    if (!IsValidUtf8(edit)) throw Failure("Not a valid UTF-8 text for " + std::string(field.label));
    if (spot.kind != JsonKind::kText) {
      throw Failure("Cannot change " + std::string(field.label) +
                    ": the save does not hold a text there");
    }
    return;
  }
  CheckJsonNumber(field, edit);
  CheckGameCanHold(field, edit);
  if (spot.kind != JsonKind::kNumber) {
    throw Failure("Cannot change " + std::string(field.label) +
                  ": the save does not hold a plain number there");
  }
}

// A number as the game's JavaScript would write it ("1e5" becomes "100000"), so that the save
// holds what the game's next save would; anything else, and a number beyond a double's range
// (refused by the checks, naming the text typed), as given.
std::string AsTheGameWrites(const SaveField& field, const std::string& edit) {
  if (field.kind != FieldKind::kNumber || !IsJsonNumber(edit)) return edit;
  const double value = JsonNumberValue(edit);
  return std::isfinite(value) ? JsNumberText(value) : edit;
}

}  // namespace

FieldValues ScanFields(EncodedText text, FieldPlace place) {
  JsonLookup lookup(text);
  return ScanFields(lookup, place);
}

FieldValues ScanFields(JsonLookup& lookup, FieldPlace place) {
  FieldValues values;
  for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
    if (std::optional<FieldSpot> spot = FindField(lookup, i, place))
      values[i] = std::move(spot->shown);
  }
  return values;
}

bool HoldsCash(EncodedText text) {
  JsonLookup lookup(text);
  return HoldsCash(lookup);
}

bool HoldsCash(JsonLookup& lookup) {
  return lookup.TryFind(FieldPath(kCashField, FieldPlace::kSave)).has_value();
}

EditedText EditFields(EncodedText text, const FieldEdits& edits, FieldPlace place,
                      const std::optional<std::string>& nameJson) {
  JsonLookup lookup(text);
  return EditFields(lookup, edits, place, nameJson);
}

std::optional<std::string> NameJsonWhereLossy(EncodedText save, const FieldValues& values) {
  const std::optional<std::string>& name = values[kNameField];
  if (!name || name->find("\xEF\xBF\xBD") == std::string::npos) return std::nullopt;
  JsonLookup lookup(save);
  const std::optional<FoundValue> found = lookup.TryFind(FieldPath(kNameField, FieldPlace::kSave));
  if (!found || KindAt(save, found->span) != JsonKind::kText) return std::nullopt;
  std::string json = lookup.Utf8(found->span);
  // A U+FFFD the save holds as it is, and no escape, loses nothing.
  if (json.find("\\u") == std::string::npos) return std::nullopt;
  return json;
}

EditedText EditFields(JsonLookup& lookup, const FieldEdits& edits, FieldPlace place,
                      const std::optional<std::string>& nameJson) {
  SaveEdit edit(lookup);
  EditedText result = EditFields(edit, edits, place, nameJson);
  result.bytes = edit.Result();
  return result;
}

EditedText EditFields(SaveEdit& edit, const FieldEdits& edits, FieldPlace place,
                      const std::optional<std::string>& nameJson) {
  JsonLookup& lookup = edit.Lookup();
  EditedText result;
  for (std::size_t i = 0; i < kSaveFields.size(); ++i) {
    const SaveField& field = kSaveFields[i];
    const std::optional<FieldSpot> spot = FindField(lookup, i, place);
    if (!spot) continue;
    result.values[i] = spot->shown;
    if (!edits[i]) continue;
    if (i == kNameField && nameJson && place == FieldPlace::kHeader) {
      // The header takes the save's own JSON text of the name, escapes and all.
      edit.SetAt(spot->span, *nameJson, field.label);
      continue;
    }
    const std::string wanted = AsTheGameWrites(field, *edits[i]);
    // A value given as shown, or one the game would write as shown, stays as it is written.
    if (spot->shown && (*spot->shown == *edits[i] || *spot->shown == wanted)) continue;
    if (place == FieldPlace::kSave) CheckEdit(*spot, field, *edits[i]);
    const std::string json =
        field.kind == FieldKind::kText ? '"' + EscapeJsonString(wanted) + '"' : wanted;
    edit.SetAt(spot->span, json, field.label);
    result.changes.push_back({i, spot->shown.value_or(""), wanted});
    // Only this value's bytes change, so the new text shows what was written (a name decodes
    // back to itself).
    result.values[i] = wanted;
  }
  return result;
}

}  // namespace quillmarch
