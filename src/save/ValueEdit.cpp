#include "save/ValueEdit.h"

#include <algorithm>
#include <cmath>

#include "save/Json.h"
#include "save/Text.h"
#include "save/ValueRules.h"

namespace quillmarch {
namespace {

bool IsWholeNumberText(std::string_view number) {
  return number.find_first_of(".eE") == std::string_view::npos;
}

std::string NumberText(std::string_view number, std::string_view current, bool changeType,
                       std::string_view path, const ValueRule* rule, const std::string& label) {
  CheckNumberAgainst(rule, label, number);
  const double value = JsonNumberValue(number);
  // A value the rules cover is judged by its rule alone (hype keeps fractions, fans never do);
  // any other whole number stays whole.
  const bool whole =
      rule == nullptr && KindOf(current) == JsonKind::kNumber && IsWholeNumberText(current);
  if (whole && !changeType && value != std::floor(value))
    throw KindChangeRefused(std::string(path) + " holds a whole number, and " +
                            std::string(number) + " is none");
  return JsNumberText(value);
}

}  // namespace

std::string NewValueText(std::string_view current, std::string_view given, bool changeType,
                         std::string_view path) {
  // The value's rule, in the one table every door consults; a path of the player's that is
  // no path has none.
  JsonPath at;
  try {
    at = ParseJsonPath(path);
  } catch (const Failure&) {
    at.clear();
  }
  const ValueRule* rule = at.empty() ? nullptr : RuleAt(at);
  const std::string label = LabelAt(rule, at, path);
  const JsonKind kind = KindOf(current);
  std::string json(TrimJsonSpace(given));
  const bool isJson = IsJsonText(json);
  // Where a text is there now, what is typed is that text unless it is one in JSON already.
  const bool plainText = kind == JsonKind::kText && (!isJson || KindOf(json) != JsonKind::kText) &&
                         !(changeType && isJson);
  if (plainText || (!isJson && changeType)) {
    CheckKindAgainst(rule, label, JsonKind::kText);
    std::string text = '"' + EscapeJsonString(given) + '"';
    if (!IsJsonText(text))
      throw Failure("Not a text for " + std::string(path) + ": it is not UTF-8 text");
    return text;
  }
  if (!isJson)
    throw Failure("Not a value for " + std::string(path) + ": \"" + std::string(given) + "\" (" +
                  AKindName(kind) + " is wanted)");
  const JsonKind givenKind = KindOf(json);
  CheckKindAgainst(rule, label, givenKind);
  if (givenKind != kind && !changeType)
    throw KindChangeRefused(std::string(path) + " holds " + AKindName(kind) + ", and " + json +
                            " is " + AKindName(givenKind));
  if (givenKind == JsonKind::kNumber)
    return NumberText(json, current, changeType, path, rule, label);
  if (givenKind == JsonKind::kObject || givenKind == JsonKind::kArray) return CompactJson(json);
  return json;
}

ValueEdit NamedEdit(const NamedValue& named, std::string value) {
  return {std::string(named.path), std::move(value), named.addNumber, std::string(named.missing)};
}

namespace {

// Where `edit` lies in the text, as the lookup finds it. For a number that may be added, where
// its object is, with `added` set: the member is added there.
FoundValue Locate(JsonLookup& lookup, const ValueEdit& edit, const JsonPath& path, bool& added) {
  added = false;
  try {
    return lookup.Find(path);
  } catch (const Failure&) {
    if (!edit.addNumber && edit.missing.empty()) throw;
    if (!edit.addNumber) throw Failure(edit.missing);
    JsonPath parent = path;
    parent.pop_back();
    FoundValue object = lookup.Find(parent);
    if (KindAt(lookup.Text(), object.span) != JsonKind::kObject) throw;
    object.indexes.push_back(false);
    added = true;
    return object;
  }
}

}  // namespace

std::vector<ValueChange> SetValues(SaveEdit& edit, const std::vector<ValueEdit>& edits,
                                   bool changeType) {
  JsonLookup& lookup = edit.Lookup();
  std::vector<ValueChange> changes;
  std::vector<std::string> pointers;  // each value set, by its JSON Pointer
  for (const ValueEdit& value : edits) {
    const JsonPath path = ParseJsonPath(value.path);
    if (path.empty()) throw Failure("Not a value's path: \"\" (the whole save is set by import)");
    bool added = false;
    const FoundValue found = Locate(lookup, value, path, added);
    const std::string shown = PathText(path, found.indexes);
    const std::string pointer = PathText(path, std::vector<bool>(path.size(), false));
    for (const std::string& earlier : pointers) {
      if (earlier == pointer) throw Failure(shown + " is given twice");
    }
    pointers.push_back(pointer);
    if (added) {
      // A member the game reads where it is there, made as a number.
      std::string after = NewValueText("0", value.value, changeType, shown);
      JsonPath object = path;
      object.pop_back();
      edit.SetMember(object, path.back().name, after);
      changes.push_back({shown, std::string(), std::move(after)});
      continue;
    }
    const std::string before = lookup.Utf8(found.span);
    std::string after = NewValueText(before, value.value, changeType, shown);
    if (!edit.SetAt(found.span, after, shown)) continue;
    changes.push_back({shown, before, std::move(after)});
  }
  return changes;
}

EditedValues SetValues(EncodedText save, const std::vector<ValueEdit>& edits, bool changeType,
                       GrammarChecked checked) {
  // A save that is no JSON text (damaged, cut short) is never edited further.
  if (checked == GrammarChecked::kNo && !IsJsonText(save))
    throw Failure("The save is not JSON text the game can read");
  JsonLookup lookup(save);
  SaveEdit edit(lookup);
  EditedValues edited;
  edited.changes = SetValues(edit, edits, changeType);
  edited.text = edit.Result();
  return edited;
}

bool ReachesFields(const std::vector<ValueChange>& changes) {
  for (const ValueChange& change : changes) {
    const JsonPath set = ParseJsonPath(change.path);
    for (const SaveField& field : kSaveFields) {
      const JsonPath path = ParseJsonPath(field.path);
      if (set.size() <= path.size() &&
          std::equal(set.begin(), set.end(), path.begin(),
                     [](const auto& a, const auto& b) { return a.name == b.name; }))
        return true;
    }
  }
  return false;
}

EditedValues SetValues(std::string_view save, const std::vector<ValueEdit>& edits,
                       bool changeType) {
  return SetValues(EncodedText{save, TextEncoding::kUtf8}, edits, changeType);
}

}  // namespace quillmarch
