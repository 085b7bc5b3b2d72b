#include "window/AllValues.h"

#include <algorithm>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/ValueEdit.h"
#include "save/ValueRules.h"

namespace quillmarch::window {
namespace {

// The JSON text at `path`; none where the save has no such value.
std::optional<std::string> ValueAt(JsonLookup& save, std::string_view path) {
  const std::optional<FoundValue> found = save.TryFind(ParseJsonPath(path));
  return found ? std::optional(save.Utf8(found->span)) : std::nullopt;
}

}  // namespace

std::string PathOf(const JsonNode& node) { return PathText(node.path, node.indexes); }

std::optional<std::size_t> RowAt(const std::vector<JsonNode>& tree, std::string_view path) {
  // A shadowed member has the path of the member that counts: the path names that one.
  for (std::size_t row = 0; row < tree.size(); ++row) {
    if (!tree[row].shadowed && PathOf(tree[row]) == path) return row;
  }
  return std::nullopt;
}

TreeRow RowOf(const JsonNode& node) {
  TreeRow row;
  if (node.path.empty())
    row.name = "(the save)";
  else if (node.indexes.back())
    row.name = "[" + node.path.back().name + "]";
  else
    row.name = node.path.back().name;
  const auto count = [&](std::string_view one) {
    return std::string(KindName(node.kind)) + ", " + std::to_string(node.size) + " " +
           std::string(one) + (node.size == 1 ? "" : "s");
  };
  if (node.shadowed) {
    // Never edited: the game reads the later member of the name.
    row.shadowed = true;
    row.kind = std::string(KindName(node.kind)) + ", " + std::string(kShadowedNote);
    row.value = node.kind == JsonKind::kObject || node.kind == JsonKind::kArray ? "" : node.shown;
    return row;
  }
  switch (node.kind) {
    case JsonKind::kObject:
      row.kind = count("member");
      break;
    case JsonKind::kArray: {
      row.kind = count("element");
      for (const std::string& label : node.labels) {
        if (label.empty()) continue;
        row.value += (row.value.empty() ? "" : ", ") + label;
      }
      break;
    }
    case JsonKind::kText:
      row.kind = KindName(node.kind);
      row.value = node.shown;
      row.editText = DecodeJsonString(std::string_view(node.json).substr(1, node.json.size() - 2));
      row.editable = true;
      break;
    default:
      row.kind = KindName(node.kind);
      row.value = node.shown;
      row.editText = node.json;
      row.editable = true;
  }
  return row;
}

bool PassesValueKeyFilter(const JsonNode& node, char32_t typed) {
  if (node.kind != JsonKind::kNumber || typed == U'\b' || typed == U'\x01' || typed == U'\x03')
    return true;
  // A value the rules cover takes what its rule writes numbers with, as the main window does.
  if (const ValueRule* rule = RuleAt(node.path)) return TakesTyped(*rule, typed);
  if ((typed >= U'0' && typed <= U'9') || typed == U'-') return true;
  // A whole number stays whole, as `set` keeps it.
  const bool whole = node.json.find_first_of(".eE") == std::string::npos;
  return !whole && (typed == U'.' || typed == U'e' || typed == U'E' || typed == U'+');
}

AllValues AllValuesOf(std::string_view save) {
  AllValues shown;
  shown.tree = JsonTreeOf(save, {}, kDeepestJson);
  JsonLookup lookup({save, TextEncoding::kUtf8});
  for (const NamedValue& named : kNamedValues) {
    AllValues::Named value{ValueAt(lookup, named.path), {}};
    // A member the game adds when it is used shows as 0 until then; a value without its place
    // shows why.
    if (!value.value && named.addNumber) value.value = "0";
    if (!value.value) value.refusal = named.missing;
    shown.named.push_back(std::move(value));
  }
  try {
    shown.choices = UnlockChoicesOf(save);
  } catch (const Failure&) {
    // A list the game reads is damaged (`check` names it): the lists stay empty, and the
    // tree still shows the save so that the value can be mended.
  }
  return shown;
}

std::vector<std::size_t> FilterTree(const std::vector<JsonNode>& tree, std::string_view needle) {
  std::vector<std::size_t> kept;
  // The rows above the one looked at, outermost first, each with whether it is kept. A row
  // above one that is not kept has nothing kept after it yet, so the order stays the text's.
  std::vector<std::pair<std::size_t, bool>> above;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const JsonNode& node = tree[i];
    above.resize(std::min(above.size(), node.depth));
    // The rule of the command line's `search`.
    const bool match = needle.empty() || NodeHolds(node, needle);
    if (match) {
      for (auto& [row, shown] : above) {
        if (!shown) kept.push_back(row);
        shown = true;
      }
      kept.push_back(i);
    }
    above.emplace_back(i, match);
  }
  return kept;
}

AllValuesForm FormOf(const AllValues& shown) {
  AllValuesForm form;
  for (const AllValues::Named& named : shown.named) form.named.push_back(named.value.value_or(""));
  const auto held = [](const std::vector<UnlockChoice>& choices) {
    std::vector<bool> ticks;
    ticks.reserve(choices.size());
    for (const UnlockChoice& choice : choices) ticks.push_back(choice.held);
    return ticks;
  };
  form.research = held(shown.choices.research);
  form.platforms = held(shown.choices.platforms);
  form.topics = held(shown.choices.topics);
  return form;
}

AllValuesEdits EditsOf(const AllValues& shown, const AllValuesForm& form) {
  AllValuesEdits edits;
  for (const auto& [row, text] : form.typed) {
    if (row >= shown.tree.size()) continue;
    const TreeRow start = RowOf(shown.tree[row]);
    if (start.editable && text != start.editText)
      edits.values.push_back({PathOf(shown.tree[row]), text});
  }
  edits.named.resize(shown.named.size());
  for (std::size_t i = 0; i < shown.named.size() && i < form.named.size(); ++i) {
    if (shown.named[i].value && form.named[i] != *shown.named[i].value)
      edits.named[i] = form.named[i];
  }
  const auto ticked = [](const std::vector<UnlockChoice>& choices, const std::vector<bool>& ticks,
                         std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < choices.size() && i < ticks.size(); ++i) {
      if (ticks[i] && !choices[i].held) ids.push_back(choices[i].id);
    }
  };
  ticked(shown.choices.research, form.research, edits.research);
  ticked(shown.choices.platforms, form.platforms, edits.platforms);
  ticked(shown.choices.topics, form.topics, edits.topics);
  return edits;
}

bool PassesNamedKeyFilter(std::size_t named, char32_t typed) {
  const ValueRule* rule =
      named < kNamedValues.size() ? RuleAt(ParseJsonPath(kNamedValues[named].path)) : nullptr;
  return typed == U'\b' || typed == U'\x01' || typed == U'\x03' ||
         (rule != nullptr && TakesTyped(*rule, typed));
}

std::string RefusalControlOf(const NamedValue& named) {
  std::string name(named.control);
  if (name.ends_with("Edit")) name.resize(name.size() - 4);
  return name + "Refusal";
}

SaveEdits SaveEditsOf(const AllValues& shown, const AllValuesEdits& edits,
                      std::optional<RefusedValue>& refused) {
  SaveEdits save;
  for (const AllValuesEdits::Typed& typed : edits.values) {
    const std::optional<std::size_t> row = RowAt(shown.tree, typed.path);
    try {
      if (!row || shown.tree[*row].kind == JsonKind::kObject ||
          shown.tree[*row].kind == JsonKind::kArray)
        throw Failure(typed.path + " is no value the dialog edits");
      NewValueText(shown.tree[*row].json, typed.text, false, typed.path);
    } catch (const Failure& failure) {
      refused = RefusedValue{typed.path, failure.Message()};
      throw;
    }
    save.values.push_back({typed.path, typed.text});
  }
  for (std::size_t i = 0; i < edits.named.size() && i < kNamedValues.size(); ++i) {
    if (edits.named[i]) save.values.push_back(NamedEdit(kNamedValues[i], *edits.named[i]));
  }
  save.unlock.research = edits.research;
  save.unlock.platforms = edits.platforms;
  save.unlock.topics = edits.topics;
  return save;
}

}  // namespace quillmarch::window
