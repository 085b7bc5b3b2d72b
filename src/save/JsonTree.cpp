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

// An element's label: the text or number of its member name, title or id, the first there.
std::string LabelOf(std::string_view element) {
  const std::optional<std::vector<JsonMember>> members = ObjectMembers(element);
  if (!members) return {};
  for (const std::string_view name : {"name", "title", "id"}) {
    const JsonMember* member = LastMemberNamed(*members, name);
    if (member == nullptr) continue;
    const std::string_view value =
        element.substr(member->valueBegin, member->valueEnd - member->valueBegin);
    if (member->isString) return DecodeJsonString(value);
    if (KindOf(value) == JsonKind::kNumber) return std::string(value);
  }
  return {};
}

// Calls `visit` for the value at `span` and, while `depth` allows, for each value below it.
class Walker {
 public:
  Walker(std::string_view text, std::function<void(JsonNode&&)> visit, bool labels)
      : text_(text), visit_(std::move(visit)), labels_(labels) {}

  void Walk(JsonSpan span, JsonNode node, std::size_t depth) {
    const std::string_view value = text_.substr(span.begin, span.end - span.begin);
    node.kind = KindOf(value);
    if (node.depth > kDeepestJson) throw TooDeep(PathText(node.path, node.indexes));
    if (node.kind == JsonKind::kObject) {
      const std::optional<std::vector<JsonMember>> members = ObjectMembers(value);
      if (!members)
        throw Failure("The save is no valid JSON at " + PathText(node.path, node.indexes));
      node.size = members->size();
      const JsonNode parent = node;
      visit_(std::move(node));
      if (depth == 0) return;
      for (const JsonMember& member : *members) {
        const std::size_t quote = member.isString ? 1 : 0;
        Walk({span.begin + member.valueBegin - quote, span.begin + member.valueEnd + quote},
             Child(parent, member.name, false), depth - 1);
      }
      return;
    }
    if (node.kind == JsonKind::kArray) {
      const std::optional<std::vector<JsonSpan>> elements = ArrayElements(value);
      if (!elements)
        throw Failure("The save is no valid JSON at " + PathText(node.path, node.indexes));
      node.size = elements->size();
      if (labels_) {
        for (const JsonSpan& element : *elements)
          node.labels.push_back(LabelOf(value.substr(element.begin, element.end - element.begin)));
      }
      const JsonNode parent = node;
      visit_(std::move(node));
      if (depth == 0) return;
      for (std::size_t i = 0; i < elements->size(); ++i) {
        Walk({span.begin + (*elements)[i].begin, span.begin + (*elements)[i].end},
             Child(parent, std::to_string(i), true), depth - 1);
      }
      return;
    }
    node.json = std::string(value);
    node.shown = node.kind == JsonKind::kText ? ShortText(value) : node.json;
    visit_(std::move(node));
  }

 private:
  static JsonNode Child(const JsonNode& parent, std::string name, bool index) {
    JsonNode child;
    child.path = parent.path;
    child.path.push_back({std::move(name), index});
    child.indexes = parent.indexes;
    child.indexes.push_back(index);
    child.depth = parent.depth + 1;
    return child;
  }

  std::string_view text_;
  std::function<void(JsonNode&&)> visit_;
  bool labels_;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Holds(std::string_view haystack, std::string_view needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                     [](char a, char b) { return Lower(a) == Lower(b); }) != haystack.end();
}

}  // namespace

std::vector<JsonNode> JsonTreeOf(std::string_view text, const JsonPath& under, std::size_t depth) {
  return JsonTreeOf(EncodedText{text, TextEncoding::kUtf8}, under, depth);
}

std::vector<JsonNode> JsonTreeOf(EncodedText text, const JsonPath& under, std::size_t depth) {
  JsonLookup lookup(text);
  const FoundValue found = lookup.Find(under);
  // Only the value listed is taken as UTF-8: a part of a big save costs no more than itself.
  const std::string value = lookup.Utf8(found.span);
  std::vector<JsonNode> nodes;
  JsonNode top;
  top.path = under;
  top.indexes = found.indexes;
  Walker(
      value, [&](JsonNode&& node) { nodes.push_back(std::move(node)); }, true)
      .Walk({0, value.size()}, std::move(top), depth);
  return nodes;
}

std::vector<JsonNode> SearchJson(std::string_view text, std::string_view needle) {
  const FoundValue found = FindJsonValue(text, {});
  std::vector<JsonNode> nodes;
  Walker walker(
      text,
      [&](JsonNode&& node) {
        const bool named =
            !node.path.empty() && !node.indexes.back() && Holds(node.path.back().name, needle);
        const bool valued =
            !node.json.empty() && Holds(node.kind == JsonKind::kText
                                            ? DecodeJsonString(std::string_view(node.json).substr(
                                                  1, node.json.size() - 2))
                                            : node.json,
                                        needle);
        if (named || valued) nodes.push_back(std::move(node));
      },
      false);
  walker.Walk(found.span, JsonNode{}, kDeepestJson + 1);
  return nodes;
}

}  // namespace quillmarch
