/*
 * A save's JSON becomes a tree read one level at a time, beside lists of named values and unlocks,
 * and what the player enters becomes the edits to write. The tree keeps the text, a lookup over it
 * and the nodes read so far in one shared state; ids index nodes that are only ever appended, so
 * they stay good as it grows. AllValuesOf gives the starting point, FormOf the untouched form,
 * EditsOf the differences between that start and a form, and SaveEditsOf the checked edits.
 */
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

ValueTree::ValueTree(std::string save) : state_(std::make_shared<State>()) {
  state_->save = std::move(save);
  // Built over the text in the shared state, since the parameter has been moved from.
  JsonLookup& lookup = state_->lookup.emplace(EncodedText{state_->save, TextEncoding::kUtf8});
  std::vector<JsonNode> root = JsonTreeOf(lookup, {}, 0);
  // The first Add gives id 0, which has to be kRoot. The root is entered as its own parent, a
  // filler that Parent never gives out.
  Add(std::move(root.front()), kRoot);
}

// Nodes and parents grow in step, so one id reads both. Const, because only the shared state
// changes.
std::size_t ValueTree::Add(JsonNode node, std::size_t parent) const {
  state_->nodes.push_back(std::move(node));
  state_->parents.push_back(parent);
  return state_->nodes.size() - 1;
}

std::optional<std::size_t> ValueTree::Parent(std::size_t id) const {
  if (id == kRoot || !Holds(id)) return std::nullopt;
  return state_->parents[id];
}

// Tells whether Children has run for `id`, not whether it found any: a plain value once asked is
// listed with an empty list.
bool ValueTree::Listed(std::size_t id) const { return state_->children.contains(id); }

// The first call reads one level and gives the new nodes their ids; later calls return the same
// list, so a row never gets a second id.
const std::vector<std::size_t>& ValueTree::Children(std::size_t id) const {
  const auto listed = state_->children.find(id);
  if (listed != state_->children.end()) return listed->second;
  std::vector<std::size_t> ids;
  if (IsContainer(Node(id))) {
    // Found by its span: a shadowed container's members too.
    std::vector<JsonNode> below = JsonTreeBelow(*state_->lookup, Node(id), 1);
    // Starts at 1 because the first entry stands for the container itself, which already has its
    // id.
    for (std::size_t i = 1; i < below.size(); ++i) ids.push_back(Add(std::move(below[i]), id));
  }
  // AppendKept walks this reference while deeper calls insert further lists, so the map must be
  // one whose elements stay put on insertion, as in std::map and std::unordered_map.
  return state_->children.emplace(id, std::move(ids)).first->second;
}

std::optional<std::size_t> ValueTree::Find(std::string_view path) const {
  if (!state_) return std::nullopt;
  std::optional<FoundValue> found;
  try {
    found = state_->lookup->TryFind(ParseJsonPath(path));
  } catch (const Failure&) {
    return std::nullopt;  // no path at all
  }
  if (!found) return std::nullopt;
  // Down from the save, into the one container on the way that holds the value's span; the
  // member that counts, as JSON.parse reads it, holds the path.
  std::size_t id = kRoot;
  // In {"a":{"b":5}} the value of b begins at 10. The root begins at 0, so the walk goes into a,
  // whose span from 5 to 12 holds it, and stops at the child that begins at 10. Each container
  // passed gets its children listed on the way.
  while (Node(id).span.begin != found->span.begin) {
    std::optional<std::size_t> next;
    for (const std::size_t child : Children(id)) {
      const JsonSpan span = Node(child).span;
      if (!Node(child).shadowed && span.begin <= found->span.begin && found->span.end <= span.end)
        next = child;
    }
    // Without a child to go down into, the loop would never end.
    if (!next) return std::nullopt;
    id = *next;
  }
  return id;
}

namespace {

// Each container's rows, closed.
void AppendRows(const ValueTree& tree, const std::vector<std::size_t>& ids,
                std::vector<ShownRow>& rows) {
  for (const std::size_t id : ids) {
    const JsonNode& node = tree.Node(id);
    rows.push_back({id, node.depth, ValueTree::IsContainer(node)});
  }
}

// The rows kept under `id` (kept itself): each match, and each row above one, in order.
void AppendKept(const ValueTree& tree, std::size_t id, const std::vector<JsonSpan>& matches,
                std::vector<ShownRow>& rows) {
  rows.push_back({id, tree.Node(id).depth, false});
  // `matches` must be sorted by where they begin for the binary search. With matches at 10 and 40,
  // a child spanning 20 to 50 finds 40 and is kept; one spanning 50 to 60 finds none and is
  // dropped with all below it, without its children being read.
  for (const std::size_t child : tree.Children(id)) {
    const JsonSpan span = tree.Node(child).span;
    // The first match that starts at or after the child's start.
    const auto first = std::lower_bound(
        matches.begin(), matches.end(), span.begin,
        [](const JsonSpan& match, std::size_t begin) { return match.begin < begin; });
    if (first == matches.end() || first->begin >= span.end) continue;
    AppendKept(tree, child, matches, rows);
  }
}

}  // namespace

std::vector<ShownRow> ShownRows(const ValueTree& tree, std::string_view needle) {
  std::vector<ShownRow> rows;
  if (!tree.Holds(ValueTree::kRoot)) return rows;
  // An empty needle gives the save and its first level only.
  if (needle.empty()) {
    rows.push_back({ValueTree::kRoot, 0, false});
    AppendRows(tree, tree.Children(ValueTree::kRoot), rows);
    return rows;
  }
  // The command line's `search`, walked over the text without keeping its rows; the rows made
  // are those on the way to a match.
  std::vector<JsonSpan> matches;
  for (const JsonNode& node : SearchJson(tree.Text(), needle)) matches.push_back(node.span);
  // AppendKept adds the root without testing it, so a search that found nothing must end here to
  // give no rows.
  if (matches.empty()) return rows;
  AppendKept(tree, ValueTree::kRoot, matches, rows);
  return rows;
}

std::vector<ShownRow> OpenedRows(const ValueTree& tree, std::size_t id) {
  std::vector<ShownRow> rows;
  AppendRows(tree, tree.Children(id), rows);
  return rows;
}

// From the root down to the direct parent, without `id` itself; empty for the root.
std::vector<std::size_t> RowsAbove(const ValueTree& tree, std::size_t id) {
  std::vector<std::size_t> above;
  for (std::optional<std::size_t> at = tree.Parent(id); at; at = tree.Parent(*at))
    above.insert(above.begin(), *at);
  return above;
}

TreeRow RowOf(const JsonNode& node) {
  TreeRow row;
  if (node.path.empty())
    row.name = "(the save)";
  else if (node.indexes.back())
    row.name = "[" + node.path.back().name + "]";
  else
    row.name = node.path.back().name;
  // A size of 1 gives "1 member", 0 and 3 give "0 members" and "3 members".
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
      // Labels "A", "" and "B" show as "A, B".
      for (const std::string& label : node.labels) {
        if (label.empty()) continue;
        row.value += (row.value.empty() ? "" : ", ") + label;
      }
      break;
    }
    case JsonKind::kText:
      row.kind = KindName(node.kind);
      row.value = node.shown;
      // `json` still has its quotes: "ab" is 4 characters long, so 2 are taken from position 1,
      // and then the escapes are decoded.
      row.editText = DecodeJsonString(std::string_view(node.json).substr(1, node.json.size() - 2));
      row.editable = true;
      break;
    default:
      row.kind = KindName(node.kind);
      row.value = node.shown;
      // Numbers and the other plain values are edited as their JSON text, with no decoding.
      row.editText = node.json;
      row.editable = true;
  }
  return row;
}

std::string TypedShown(const JsonNode& node, const std::string& typed) {
  if (node.kind != JsonKind::kText) return typed;
  // Typed abc shows as "abc", and a complete JSON string stays as typed. A lone quote is too short
  // to be one and gets wrapped like any other text; the size test also keeps front() off an empty
  // string.
  const bool quoted = typed.size() >= 2 && typed.front() == '"' && IsJsonText(typed);
  return quoted ? typed : '"' + typed + '"';
}

bool PassesValueKeyFilter(const JsonNode& node, char32_t typed) {
  // Only numbers are filtered. Backspace, Ctrl+A and Ctrl+C reach the filter as characters 8, 1
  // and 3 and must pass for editing to work.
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
  shown.tree = ValueTree(std::string(save));
  JsonLookup lookup({save, TextEncoding::kUtf8});
  // One entry per named value in table order; EditsOf keeps that order, and SaveEditsOf pairs
  // entry i with kNamedValues[i].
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

AllValuesForm FormOf(const AllValues& shown) {
  AllValuesForm form;
  // A value the save lacks shows as empty text; EditsOf skips such entries, so that text never
  // becomes an edit.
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
    if (!shown.tree.Holds(row)) continue;
    const TreeRow start = RowOf(shown.tree.Node(row));
    // Compared with the starting text, so a value changed and then typed back gives no edit.
    if (start.editable && text != start.editText)
      edits.values.push_back({PathOf(shown.tree.Node(row)), text});
  }
  // One place per named value even when nothing changed: an empty place means no edit, and the
  // position says which value it is.
  edits.named.resize(shown.named.size());
  for (std::size_t i = 0; i < shown.named.size() && i < form.named.size(); ++i) {
    if (shown.named[i].value && form.named[i] != *shown.named[i].value)
      edits.named[i] = form.named[i];
  }
  const auto ticked = [](const std::vector<UnlockChoice>& choices, const std::vector<bool>& ticks,
                         std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < choices.size() && i < ticks.size(); ++i) {
      // Ticks can only add: unticking something already held yields nothing.
      if (ticks[i] && !choices[i].held) ids.push_back(choices[i].id);
    }
  };
  ticked(shown.choices.research, form.research, edits.research);
  ticked(shown.choices.platforms, form.platforms, edits.platforms);
  ticked(shown.choices.topics, form.topics, edits.topics);
  return edits;
}

bool PassesNamedKeyFilter(std::size_t named, char32_t typed) {
  // An index past the table has no rule, so only the editing keys pass.
  const ValueRule* rule =
      named < kNamedValues.size() ? RuleAt(ParseJsonPath(kNamedValues[named].path)) : nullptr;
  return typed == U'\b' || typed == U'\x01' || typed == U'\x03' ||
         (rule != nullptr && TakesTyped(*rule, typed));
}

std::string RefusalControlOf(const NamedValue& named) {
  std::string name(named.control);
  // "cashEdit" becomes "cashRefusal"; a name without the ending just gets the word added.
  if (name.ends_with("Edit")) name.resize(name.size() - 4);
  return name + "Refusal";
}

SaveEdits SaveEditsOf(const AllValues& shown, const AllValuesEdits& edits,
                      std::optional<RefusedValue>& refused) {
  SaveEdits save;
  for (const AllValuesEdits::Typed& typed : edits.values) {
    // Edits carry paths, not row ids, so each is looked up again in the tree.
    const std::optional<std::size_t> row = shown.tree.Find(typed.path);
    try {
      // Thrown inside the try, so a path that is missing or leads to a container is recorded in
      // `refused` just like a bad value.
      if (!row || ValueTree::IsContainer(shown.tree.Node(*row)))
        throw Failure(typed.path + " is no value the dialog edits");
      // Called only for the Failure it throws on text that can't replace the value; its result is
      // dropped and the typed text is what gets passed on.
      NewValueText(shown.tree.Node(*row).json, typed.text, false, typed.path);
    } catch (const Failure& failure) {
      // Set before rethrowing, so the caller learns which value was refused along with the
      // message. The first refusal ends the call, and no edits are returned.
      refused = RefusedValue{typed.path, failure.Message()};
      throw;
    }
    save.values.push_back({typed.path, typed.text});
  }
  for (std::size_t i = 0; i < edits.named.size() && i < kNamedValues.size(); ++i) {
    // Runs outside the try above, so a Failure from here leaves `refused` as it was.
    if (edits.named[i]) save.values.push_back(NamedEdit(kNamedValues[i], *edits.named[i]));
  }
  save.unlock.research = edits.research;
  save.unlock.platforms = edits.platforms;
  save.unlock.topics = edits.topics;
  return save;
}

}  // namespace quillmarch::window
