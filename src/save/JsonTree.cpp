/*
 * Turns a save's JSON into a flat list of nodes, either the values below a starting point or those
 * that hold a search text. The listing functions and the search all hand a starting span to
 * Walker, which goes depth first and passes a container to its visitor before the values inside
 * it, so the result keeps the text's order. Walker works with spans counted from the start of the
 * container at hand and adds that start back before it descends. The listings share the caller's
 * JsonLookup, so containers listed earlier are not scanned again, while the search lists its own.
 */
#include "save/JsonTree.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

#include "common/Failure.h"
#include "encoding/Utf8.h"

namespace quillmarch {
namespace {

// How much of a text a listing shows, in bytes, cut at a character's start.
constexpr std::size_t kShownText = 60;

// `json` must be a string with both its quotation marks, which are cut off before decoding. The
// marks put back only frame the decoded text: it is not escaped again, so the result is for
// showing and not for parsing.
std::string ShortText(std::string_view json) {
  std::string text = DecodeJsonString(json.substr(1, json.size() - 2));
  if (text.size() <= kShownText) return '"' + text + '"';
  // The byte at `cut` is the first one left out. While it is a UTF-8 continuation byte (10xxxxxx)
  // the cut would split a character, so it moves back: a three-byte character starting at byte 59
  // moves it from 60 to 59.
  std::size_t cut = kShownText;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
  return '"' + text.substr(0, cut) + "\"...";
}

// Offsets found in the part count from `span.begin`; a caller has to add it to get back to the
// whole text.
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
    // A text ends the search even where it is empty, while null, true/false or a container lets
    // the next name try: {"name":null,"id":7} is labelled 7.
    if (member->isString) return TextValue(value).value_or("");
    if (KindOf(value) == JsonKind::kNumber) return value;
  }
  return {};
}

// Calls `visit` for the value at `span` and, while `depth` allows, for each value below it.
// Only the values shown are taken as UTF-8: a listing of a big save's company converts no
// more than its members' own values.
class Walker {
 public:
  // Without a `lookup` each container is listed afresh. `labels` costs a listing of every array
  // element's members, so a caller that does not show them turns it off.
  Walker(EncodedText text, std::function<void(JsonNode&&)> visit, bool labels,
         const JsonLookup* lookup = nullptr)
      : text_(text), visit_(std::move(visit)), labels_(labels), lookup_(lookup) {}

  // The caller fills the node's path, indexes, depth and shadowed flag; the rest is set here.
  // `depth` counts down the levels still to go, while `node.depth` counts up from where the
  // listing started.
  void Walk(JsonSpan span, JsonNode node, std::size_t depth) {
    node.kind = KindAt(text_, span);
    node.span = span;
    // Checked before the value's own children are listed, so the recursion is bounded whatever
    // `depth` was asked for.
    if (node.depth > kDeepestJson) throw TooDeep(PathText(node.path, node.indexes));
    if (node.kind == JsonKind::kObject) {
      const std::optional<std::vector<JsonMember>> members = MembersAt(span);
      if (!members)
        throw Failure("The save is no valid JSON at " + PathText(node.path, node.indexes));
      // The last member of a name counts, as JSON.parse reads the object.
      std::unordered_map<std::string_view, std::size_t> last;
      // A later index overwrites an earlier one: {"a":1,"b":2,"a":3} leaves 2 for "a" and 1 for
      // "b". The size is then 2, yet three children are visited, the first of them shadowed.
      for (std::size_t i = 0; i < members->size(); ++i) last[(*members)[i].name] = i;
      node.size = last.size();
      // The visitor takes `node` by move, so the children's path, flags and depth have to come
      // from a copy.
      const JsonNode parent = node;
      visit_(std::move(node));
      // Also keeps `depth - 1` below from wrapping round to a huge unsigned number.
      if (depth == 0) return;
      for (std::size_t i = 0; i < members->size(); ++i) {
        const JsonMember& member = (*members)[i];
        const JsonSpan whole = member.Value();
        JsonNode child = Child(parent, member.name, false);
        // Everything inside a shadowed member is shadowed too, even where its own name is the last
        // one in its object.
        child.shadowed = parent.shadowed || last[member.name] != i;
        Walk({span.begin + whole.begin, span.begin + whole.end}, std::move(child), depth - 1);
      }
      return;
    }
    if (node.kind == JsonKind::kArray) {
      const std::optional<std::vector<JsonSpan>> elements = ElementsAt(span);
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
  // A container's members or elements, their spans from its start: listed by the document's
  // walk where it listed them (a save's top levels), else here.
  std::optional<std::vector<JsonMember>> MembersAt(JsonSpan span) const {
    // The lookup's spans lie in the whole text, but Walk adds `span.begin` itself, so a copy is
    // shifted: in an object at byte 100, a value at 108 becomes 8. The lookup's own list stays as
    // it is for other callers.
    const std::vector<JsonMember>* listed = lookup_ ? lookup_->ListedMembers(span) : nullptr;
    if (listed == nullptr) return ObjectMembers(Part(text_, span));
    std::vector<JsonMember> members = *listed;
    for (JsonMember& member : members) {
      member.nameBegin -= span.begin;
      member.valueBegin -= span.begin;
      member.valueEnd -= span.begin;
    }
    return members;
  }
  std::optional<std::vector<JsonSpan>> ElementsAt(JsonSpan span) const {
    const std::vector<JsonSpan>* listed = lookup_ ? lookup_->ListedElements(span) : nullptr;
    if (listed == nullptr) return ArrayElements(Part(text_, span));
    std::vector<JsonSpan> elements = *listed;
    for (JsonSpan& element : elements) {
      element.begin -= span.begin;
      element.end -= span.begin;
    }
    return elements;
  }

  // An element without a label still gets an empty one, so that label i belongs to element i.
  std::vector<std::string> LabelsOf(JsonSpan array, const std::vector<JsonSpan>& elements) const {
    std::vector<std::string> labels;
    labels.reserve(elements.size());
    for (const JsonSpan& element : elements)
      labels.push_back(LabelOf(text_, {array.begin + element.begin, array.begin + element.end}));
    return labels;
  }

  // `index` is stored twice: in the step, which then meets only an array, and in `indexes`, which
  // PathText reads. Both lists grow together and stay of one length.
  static JsonNode Child(const JsonNode& parent, std::string name, bool index) {
    JsonNode child;
    child.shadowed = parent.shadowed;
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
  const JsonLookup* lookup_;
};

// The small letter of a capital one of the Latin, Greek and Cyrillic scripts; any other
// character as it is.
char32_t SmallLetter(char32_t c) {
  // In these ranges the small letter lies 0x20 above its capital: U+0410 gives U+0430. The
  // multiplication sign U+00D7 and the unassigned U+03A2 lie inside them but are no capitals.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
      (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  // Greek capitals with a tonos, each with its small letter.
  static constexpr std::pair<char32_t, char32_t> kTonos[] = {
      {0x386, 0x3AC}, {0x388, 0x3AD}, {0x389, 0x3AE}, {0x38A, 0x3AF},
      {0x38C, 0x3CC}, {0x38E, 0x3CD}, {0x38F, 0x3CE}};
  for (const auto& [capital, small] : kTonos) {
    if (c == capital) return small;
  }
  if (c == 0x178) return 0xFF;
  // Latin Extended-A pairs its letters capital first, but for a stretch that pairs them small
  // first, and U+0130 and U+0138 that have no pair here.
  const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  // Capitals are even in most of the block and odd in the two stretches above: U+0100 gives
  // U+0101, U+0141 gives U+0142. A small letter fails the parity test and is returned as it is.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F && (c % 2 == 1) == oddCapitals)
    return c + 1;
  // Cyrillic's later letters pair capital first from U+0460 to U+04FF.
  if (c >= 0x460 && c <= 0x4FF && c % 2 == 0 && !(c >= 0x482 && c <= 0x489) && c != 0x4C0 &&
      !(c >= 0x4C1 && c <= 0x4CE))
    return c + 1;
  return c;
}

// Both sides are folded anew at each call. An empty needle is found in any text.
bool Holds(std::string_view haystack, std::string_view needle) {
  return CaseFolded(haystack).find(CaseFolded(needle)) != std::string::npos;
}

}  // namespace

std::string CaseFolded(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Sequence sequence = DecodeUtf8At(text, at);
    if (sequence.kind != Utf8Sequence::Kind::kCharacter) {
      // A byte that starts no valid character is copied alone, so the loop moves on and broken
      // UTF-8 can still be compared.
      folded += text[at++];
      continue;
    }
    AppendUtf8(folded, SmallLetter(sequence.codePoint));
    at += sequence.length;
  }
  return folded;
}

// `indexes` must be as long as the path, since its last flag tells a member's name from an
// element's number. A container has no `json` and can match by its name only. A text is decoded in
// full here, because `shown` may have lost the part that matches.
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
  JsonLookup lookup(text);
  return JsonTreeOf(lookup, under, depth);
}

// Depth counts from 0 at `under`, however long that path is.
std::vector<JsonNode> JsonTreeOf(JsonLookup& lookup, const JsonPath& under, std::size_t depth) {
  const EncodedText text = lookup.Text();
  const FoundValue found = lookup.Find(under);
  std::vector<JsonNode> nodes;
  JsonNode top;
  top.path = under;
  // The flags come from the lookup and not from the steps, as a step written as a name may have
  // met an array.
  top.indexes = found.indexes;
  Walker(
      text, [&](JsonNode&& node) { nodes.push_back(std::move(node)); }, true, &lookup)
      .Walk(found.span, std::move(top), depth);
  return nodes;
}

// `node.span` must lie in this lookup's text. Depth goes on from the node's own, so opening a tree
// level by level still meets the limit of kDeepestJson.
std::vector<JsonNode> JsonTreeBelow(JsonLookup& lookup, const JsonNode& node, std::size_t depth) {
  std::vector<JsonNode> nodes;
  JsonNode top;
  top.path = node.path;
  top.indexes = node.indexes;
  top.depth = node.depth;
  top.shadowed = node.shadowed;
  Walker(
      lookup.Text(), [&](JsonNode&& below) { nodes.push_back(std::move(below)); }, true, &lookup)
      .Walk(node.span, std::move(top), depth);
  return nodes;
}

std::vector<JsonNode> SearchJson(std::string_view text, std::string_view needle) {
  return SearchJson(EncodedText{text, TextEncoding::kUtf8}, needle);
}

std::vector<JsonNode> SearchJson(EncodedText text, std::string_view needle) {
  JsonLookup lookup(text);
  const FoundValue found = lookup.Find({});
  std::vector<JsonNode> nodes;
  // Labels are off, as NodeHolds does not look at them.
  Walker walker(
      text,
      [&](JsonNode&& node) {
        if (NodeHolds(node, needle)) nodes.push_back(std::move(node));
      },
      false);
  // One level more than the limit, so that a text nested too deep throws: with kDeepestJson alone,
  // the walk would stop at level 256 and leave out what lies below without a word.
  walker.Walk(found.span, JsonNode{}, kDeepestJson + 1);
  return nodes;
}

}  // namespace quillmarch
