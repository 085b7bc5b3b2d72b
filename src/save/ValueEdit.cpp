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

// The save being edited: a view of the stored text until the first change, then the edited
// copy, made with that change in one pass (a big save is copied once, not copied and moved).
class TextBeingEdited {
 public:
  explicit TextBeingEdited(EncodedText save) : save_(save) {}

  EncodedText Text() const { return text_ ? EncodedText{*text_, save_.encoding} : save_; }
  bool Changed() const { return text_.has_value(); }
  std::string Take() { return std::move(*text_); }

  std::string Utf8(JsonSpan span) const {
    return Utf8Of({Text().bytes.substr(span.begin, span.end - span.begin), save_.encoding});
  }
  // Puts `utf8` (in the text's encoding) in place of the bytes at `span`.
  void Replace(JsonSpan span, std::string_view utf8) {
    const std::string bytes = Encoded(utf8, save_.encoding);
    if (text_) {
      text_->replace(span.begin, span.end - span.begin, bytes);
      return;
    }
    std::string text;
    text.reserve(save_.bytes.size() - (span.end - span.begin) + bytes.size());
    text.append(save_.bytes.substr(0, span.begin))
        .append(bytes)
        .append(save_.bytes.substr(span.end));
    text_ = std::move(text);
  }

 private:
  EncodedText save_;
  std::optional<std::string> text_;
};

// Where `edit` lies in `text`; for a number that may be added, where its object is, with the
// member added first (as 0, then set as any value is); `added` says so.
FoundValue Locate(TextBeingEdited& text, const ValueEdit& edit, const JsonPath& path, bool& added) {
  added = false;
  try {
    return FindJsonValue(text.Text(), path);
  } catch (const Failure&) {
    if (!edit.addNumber && edit.missing.empty()) throw;
    if (!edit.addNumber) throw Failure(edit.missing);
    JsonPath parent = path;
    parent.pop_back();
    const FoundValue object = FindJsonValue(text.Text(), parent);
    const std::string objectText = text.Utf8(object.span);
    if (KindOf(objectText) != JsonKind::kObject) throw;
    const std::optional<std::string> withMember =
        WithMemberValue(objectText, path.back().name, "0", true);
    if (!withMember) throw;
    text.Replace(object.span, *withMember);
    added = true;
    return FindJsonValue(text.Text(), path);
  }
}

}  // namespace

EditedValues SetValues(EncodedText save, const std::vector<ValueEdit>& edits, bool changeType,
                       GrammarChecked checked) {
  // A save that is no JSON text (damaged, cut short) is never edited further.
  if (checked == GrammarChecked::kNo && !IsJsonText(save))
    throw Failure("The save is not JSON text the game can read");
  EditedValues edited;
  TextBeingEdited text(save);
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
    const std::string before = text.Utf8(found.span);
    std::string after = NewValueText(before, edit.value, changeType, shown);
    if (after == before && !added) continue;
    text.Replace(found.span, after);
    edited.changes.push_back({shown, added ? std::string() : before, std::move(after)});
  }
  if (!edited.changes.empty()) edited.text = text.Take();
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
