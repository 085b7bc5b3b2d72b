#include "save/JsonTree.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "common/Failure.h"

namespace quillmarch {
namespace {

// How much of a text a listing shows, in bytes, cut at a character's start.
constexpr std::size_t kShownText = 60;

std::string ShortText(std::string_view json) {
  std::string text = DecodeJsonString(json.substr(1, json.size() - 2));
  if (text.size() <= kShownText) return '"' + text + '"';
  std::size_t cut = kShownText;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
  return '"' + text.substr(0, cut) + "\"...";
}

EncodedText Part(EncodedText text, JsonSpan span) {
  return {text.bytes.substr(span.begin, span.end - span.begin), text.encoding};
}

// An element's label: the text or number of its member name, title or id, the first there.
std::string LabelOf(EncodedText text, JsonSpan element) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(Part(text, element));
  if (!members) return {};
  for (const std::string_view name : {"name", "title", "id"}) {
    const JsonMember* member = LastMemberNamed(*members, name);
    if (member == nullptr) continue;
    std::string value =
        Utf8Of(Part(text, {element.begin + member->valueBegin, element.begin + member->valueEnd}));
    if (member->isString) return DecodeJsonString(value);
    if (KindOf(value) == JsonKind::kNumber) return value;
  }
  return {};
}

// Calls `visit` for the value at `span` and, while `depth` allows, for each value below it.
// Only the values shown are taken as UTF-8: a listing of a big save's company converts no
// more than its members' own values.
class Walker {
 public:
  Walker(EncodedText text, std::function<void(JsonNode&&)> visit, bool labels)
      : text_(text), visit_(std::move(visit)), labels_(labels) {}

  void Walk(JsonSpan span, JsonNode node, std::size_t depth) {
    node.kind = KindAt(text_, span);
    if (node.depth > kDeepestJson) throw TooDeep(PathText(node.path, node.indexes));
    if (node.kind == JsonKind::kObject) {
      const std::optional<std::vector<JsonMember>> members = ObjectMembers(Part(text_, span));
      if (!members)
        throw Failure("The save is no valid JSON at " + PathText(node.path, node.indexes));
      node.size = members->size();
      const JsonNode parent = node;
      visit_(std::move(node));
      if (depth == 0) return;
      for (const JsonMember& member : *members) {
        const JsonSpan whole = WholeValue(member, text_.encoding);
        Walk({span.begin + whole.begin, span.begin + whole.end}, Child(parent, member.name, false),
             depth - 1);
      }
      return;
    }
    if (node.kind == JsonKind::kArray) {
      const std::optional<std::vector<JsonSpan>> elements = ArrayElements(Part(text_, span));
      if (!elements)
        throw Failure("The save is no valid JSON at " + PathText(node.path, node.indexes));
      node.size = elements->size();
      if (labels_) node.labels = LabelsOf(span, *elements);
      const JsonNode parent = node;
      visit_(std::move(node));
      if (depth == 0) return;
      for (std::size_t i = 0; i < elements->size(); ++i) {
        Walk({span.begin + (*elements)[i].begin, span.begin + (*elements)[i].end},
             Child(parent, std::to_string(i), true), depth - 1);
      }
      return;
    }
    node.json = Utf8Of(Part(text_, span));
    node.shown = node.kind == JsonKind::kText ? ShortText(node.json) : node.json;
    visit_(std::move(node));
  }

 private:
  std::vector<std::string> LabelsOf(JsonSpan array, const std::vector<JsonSpan>& elements) const {
    std::vector<std::string> labels;
    labels.reserve(elements.size());
    for (const JsonSpan& element : elements)
      labels.push_back(LabelOf(text_, {array.begin + element.begin, array.begin + element.end}));
    return labels;
  }

  static JsonNode Child(const JsonNode& parent, std::string name, bool index) {
    JsonNode child;
    child.path = parent.path;
    child.path.push_back({std::move(name), index});
    child.indexes = parent.indexes;
    child.indexes.push_back(index);
    child.depth = parent.depth + 1;
    return child;
  }

  EncodedText text_;
  std::function<void(JsonNode&&)> visit_;
  bool labels_;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Holds(std::string_view haystack, std::string_view needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                     [](char a, char b) { return Lower(a) == Lower(b); }) != haystack.end();
}

}  // namespace

bool NodeHolds(const JsonNode& node, std::string_view needle) {
  const bool named =
      !node.path.empty() && !node.indexes.back() && Holds(node.path.back().name, needle);
  return named ||
         (!node.json.empty() &&
          Holds(node.kind == JsonKind::kText
                    ? DecodeJsonString(std::string_view(node.json).substr(1, node.json.size() - 2))
                    : node.json,
                needle));
}

std::vector<JsonNode> JsonTreeOf(std::string_view text, const JsonPath& under, std::size_t depth) {
  return JsonTreeOf(EncodedText{text, TextEncoding::kUtf8}, under, depth);
}

std::vector<JsonNode> JsonTreeOf(EncodedText text, const JsonPath& under, std::size_t depth) {
  const FoundValue found = FindJsonValue(text, under);
  std::vector<JsonNode> nodes;
  JsonNode top;
  top.path = under;
  top.indexes = found.indexes;
  Walker(
      text, [&](JsonNode&& node) { nodes.push_back(std::move(node)); }, true)
      .Walk(found.span, std::move(top), depth);
  return nodes;
}

std::vector<JsonNode> SearchJson(std::string_view text, std::string_view needle) {
  return SearchJson(EncodedText{text, TextEncoding::kUtf8}, needle);
}

std::vector<JsonNode> SearchJson(EncodedText text, std::string_view needle) {
  const FoundValue found = FindJsonValue(text, {});
  std::vector<JsonNode> nodes;
  Walker walker(
      text,
      [&](JsonNode&& node) {
        if (NodeHolds(node, needle)) nodes.push_back(std::move(node));
      },
      false);
  walker.Walk(found.span, JsonNode{}, kDeepestJson + 1);
  return nodes;
}

}  // namespace quillmarch
