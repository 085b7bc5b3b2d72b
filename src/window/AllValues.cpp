#include "window/AllValues.h"

#include <algorithm>

#include "common/Failure.h"
#include "save/ValueEdit.h"

namespace quillmarch::window {
namespace {

// The JSON text at `path`; none where the save has no such value.
std::optional<std::string> ValueAt(JsonLookup& save, std::string_view path) {
  const std::optional<FoundValue> found = save.TryFind(ParseJsonPath(path));
  return found ? std::optional(save.Utf8(found->span)) : std::nullopt;
}

}  // namespace

std::string PathOf(const JsonNode& node) { return PathText(node.path, node.indexes); }

AllValues AllValuesOf(std::string_view save) {
  AllValues shown;
  shown.tree = JsonTreeOf(save, {}, kDeepestJson);
  JsonLookup lookup({save, TextEncoding::kUtf8});
  const ValueEdit hype = HypeEdit("");
  shown.hype = ValueAt(lookup, hype.path);
  if (!shown.hype) shown.hypeRefusal = hype.missing;
  shown.nextGameHype = ValueAt(lookup, NextGameHypeEdit("").path).value_or("0");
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

SaveEdits SaveEditsOf(const AllValues& shown, const AllValuesEdits& edits,
                      std::optional<RefusedValue>& refused) {
  SaveEdits save;
  for (const AllValuesEdits::Typed& typed : edits.values) {
    const auto node = std::find_if(shown.tree.begin(), shown.tree.end(),
                                   [&](const JsonNode& n) { return PathOf(n) == typed.path; });
    try {
      if (node == shown.tree.end() || node->kind == JsonKind::kObject ||
          node->kind == JsonKind::kArray)
        throw Failure(typed.path + " is no value the dialog edits");
      NewValueText(node->json, typed.text, false, typed.path);
    } catch (const Failure& failure) {
      refused = RefusedValue{typed.path, failure.Message()};
      throw;
    }
    save.values.push_back({typed.path, typed.text});
  }
  if (edits.hype) save.values.push_back(HypeEdit(*edits.hype));
  if (edits.nextGameHype) save.values.push_back(NextGameHypeEdit(*edits.nextGameHype));
  save.unlock.research = edits.research;
  save.unlock.platforms = edits.platforms;
  save.unlock.topics = edits.topics;
  return save;
}

}  // namespace quillmarch::window
