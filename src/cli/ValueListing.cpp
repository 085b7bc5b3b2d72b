#include "cli/ValueListing.h"

#include <string>
#include <vector>

#include "save/JsonTree.h"

namespace quillmarch {
namespace {

std::string Quoted(std::string_view text) { return '"' + EscapeJsonString(text) + '"'; }

std::string Plural(std::size_t count, std::string_view one) {
  return std::to_string(count) + ' ' + std::string(one) + (count == 1 ? "" : "s");
}

// "company.cash: 110267383.736875 (number)", "company.staff: 3 elements (array): Avery, ...".
void PrintLine(const JsonNode& node, std::size_t indent, std::ostream& out) {
  const std::string path = PathText(node.path, node.indexes);
  out << std::string(indent * 2, ' ') << (path.empty() ? "(the save)" : path) << ": ";
  const std::string shadowed = node.shadowed ? "; " + std::string(kShadowedNote) : "";
  if (node.kind == JsonKind::kObject) {
    out << Plural(node.size, "member") << " (object" << shadowed << ")\n";
    return;
  }
  if (node.kind != JsonKind::kArray) {
    out << node.shown << " (" << KindName(node.kind) << shadowed << ")\n";
    return;
  }
  out << Plural(node.size, "element") << " (array" << shadowed << ")";
  bool any = false;
  for (const std::string& label : node.labels) any = any || !label.empty();
  if (any) {
    for (std::size_t i = 0; i < node.labels.size(); ++i)
      out << (i == 0 ? ": " : ", ") << (node.labels[i].empty() ? "-" : node.labels[i]);
  }
  out << '\n';
}

void PrintNodeJson(const JsonNode& node, std::ostream& out) {
  out << "{\"path\":" << Quoted(PathText(node.path, node.indexes))
      << ",\"kind\":" << Quoted(KindName(node.kind));
  if (node.kind == JsonKind::kObject || node.kind == JsonKind::kArray) {
    out << ",\"size\":" << node.size;
  } else {
    out << ",\"value\":" << node.json;
  }
  if (node.kind == JsonKind::kArray) {
    out << ",\"labels\":[";
    for (std::size_t i = 0; i < node.labels.size(); ++i)
      out << (i == 0 ? "" : ",") << Quoted(node.labels[i]);
    out << ']';
  }
  if (node.shadowed) out << ",\"shadowed\":true";
  out << '}';
}

void PrintNodes(const std::vector<JsonNode>& nodes, bool indent, bool json, std::ostream& out) {
  if (!json) {
    for (const JsonNode& node : nodes) PrintLine(node, indent ? node.depth : 0, out);
    return;
  }
  out << '[';
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) out << ',';
    PrintNodeJson(nodes[i], out);
  }
  out << "]\n";
}

}  // namespace

void PrintValue(JsonLookup& lookup, const JsonPath& path, bool json, std::ostream& out) {
  const FoundValue found = lookup.Find(path);
  const std::string value = lookup.Utf8(found.span);
  if (!json) {
    out << value << '\n';
    return;
  }
  out << "{\"path\":" << Quoted(PathText(path, found.indexes))
      << ",\"kind\":" << Quoted(KindName(KindOf(value))) << ",\"value\":" << value << "}\n";
}

void PrintTree(JsonLookup& save, const JsonPath& path, std::size_t depth, bool json,
               std::ostream& out) {
  PrintNodes(JsonTreeOf(save, path, depth), true, json, out);
}

void PrintSearch(EncodedText save, std::string_view needle, bool json, std::ostream& out) {
  PrintNodes(SearchJson(save, needle), false, json, out);
}

}  // namespace quillmarch
