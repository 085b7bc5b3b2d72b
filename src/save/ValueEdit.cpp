#include "save/ValueEdit.h"

#include <cmath>

#include "save/Text.h"

namespace quillmarch {
namespace {

bool IsWholeNumberText(std::string_view number) {
  return number.find_first_of(".eE") == std::string_view::npos;
}

std::string ANameFor(JsonKind kind) {
  switch (kind) {
    case JsonKind::kObject:
      return "an object";
    case JsonKind::kArray:
      return "an array";
    case JsonKind::kText:
      return "a text";
    case JsonKind::kNumber:
      return "a number";
    case JsonKind::kBoolean:
      return "true or false";
    case JsonKind::kNull:
      break;
  }
  return "null";
}

std::string NumberText(std::string_view number, std::string_view current, bool changeType,
                       std::string_view path, bool fraction) {
  const double value = JsonNumberValue(number);
  if (std::isinf(value))
    throw Failure(std::string(path) + ": " + std::string(number) +
                  " is beyond the numbers JavaScript holds");
  const bool whole =
      !fraction && KindOf(current) == JsonKind::kNumber && IsWholeNumberText(current);
  if (whole && !changeType && value != std::floor(value))
    throw KindChangeRefused(std::string(path) + " holds a whole number, and " +
                            std::string(number) + " is none");
  return JsNumberText(value);
}

}  // namespace

std::string NewValueText(std::string_view current, std::string_view given, bool changeType,
                         std::string_view path, bool fraction) {
  const JsonKind kind = KindOf(current);
  std::string json(TrimJsonSpace(given));
  const bool isJson = IsJsonText(json);
  // Where a text is there now, what is typed is that text unless it is one in JSON already.
  const bool plainText = kind == JsonKind::kText && (!isJson || KindOf(json) != JsonKind::kText) &&
                         !(changeType && isJson);
  if (plainText || (!isJson && changeType)) {
    std::string text = '"' + EscapeJsonString(given) + '"';
    if (!IsJsonText(text))
      throw Failure("Not a text for " + std::string(path) + ": it is not UTF-8 text");
    return text;
  }
  if (!isJson)
    throw Failure("Not a value for " + std::string(path) + ": \"" + std::string(given) + "\" (" +
                  ANameFor(kind) + " is wanted)");
  const JsonKind givenKind = KindOf(json);
  if (givenKind != kind && !changeType)
    throw KindChangeRefused(std::string(path) + " holds " + ANameFor(kind) + ", and " + json +
                            " is " + ANameFor(givenKind));
  if (givenKind == JsonKind::kNumber) return NumberText(json, current, changeType, path, fraction);
  if (givenKind == JsonKind::kObject || givenKind == JsonKind::kArray) return CompactJson(json);
  return json;
}

ValueEdit HypeEdit(std::string value) {
  return {"company.currentGame.hypePoints", std::move(value), false, true,
          "There is no game in development in this save: hype belongs to the game being made "
          "(the next game's hype can be set instead)"};
}

ValueEdit NextGameHypeEdit(std::string value) {
  return {"company.flags.nextGameHypeBonus", std::move(value), true, true, ""};
}

namespace {

// Where `edit` lies in `text`; for a number that may be added, where its object is, with the
// member added first (as 0, then set as any value is); `added` says so.
FoundValue Locate(std::string& text, const ValueEdit& edit, const JsonPath& path, bool& added) {
  added = false;
  try {
    return FindJsonValue(text, path);
  } catch (const Failure&) {
    if (!edit.addNumber && edit.missing.empty()) throw;
    if (!edit.addNumber) throw Failure(edit.missing);
    JsonPath parent = path;
    parent.pop_back();
    const FoundValue object = FindJsonValue(text, parent);
    const std::string_view objectText(text.data() + object.span.begin,
                                      object.span.end - object.span.begin);
    if (KindOf(objectText) != JsonKind::kObject) throw;
    const std::optional<std::string> withMember =
        WithMemberValue(objectText, path.back().name, "0", true);
    if (!withMember) throw;
    text.replace(object.span.begin, object.span.end - object.span.begin, *withMember);
    added = true;
    return FindJsonValue(text, path);
  }
}

}  // namespace

EditedValues SetValues(std::string_view save, const std::vector<ValueEdit>& edits,
                       bool changeType) {
  // A save that is no JSON text (damaged, cut short) is never edited further.
  if (!IsJsonText(save)) throw Failure("The save is not JSON text the game can read");
  EditedValues edited;
  std::string text(save);
  std::vector<std::string> pointers;  // each value set, by its JSON Pointer
  for (const ValueEdit& edit : edits) {
    const JsonPath path = ParseJsonPath(edit.path);
    if (path.empty()) throw Failure("Not a value's path: \"\" (the whole save is set by import)");
    bool added = false;
    const FoundValue found = Locate(text, edit, path, added);
    const std::string shown = PathText(path, found.indexes);
    const std::string pointer = PathText(path, std::vector<bool>(path.size(), false));
    for (const std::string& earlier : pointers) {
      if (earlier == pointer) throw Failure(shown + " is given twice");
    }
    pointers.push_back(pointer);
    const std::size_t length = found.span.end - found.span.begin;
    const std::string before = text.substr(found.span.begin, length);
    std::string after = NewValueText(before, edit.value, changeType, shown, edit.fraction);
    if (after == before && !added) continue;
    text.replace(found.span.begin, length, after);
    edited.changes.push_back({shown, added ? std::string() : before, std::move(after)});
  }
  if (!edited.changes.empty()) edited.text = std::move(text);
  return edited;
}

}  // namespace quillmarch
