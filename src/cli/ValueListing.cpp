/*
 * Prints values found in a save, either as text lines or as one JSON value. A single value goes
 * straight from the lookup to the output, while a tree and a search both become a list of nodes
 * that PrintNodes writes, so the two share one form. They differ only in indentation, since search
 * hits are not nested under each other.
 */
#include "cli/ValueListing.h"

#include <string>
#include <vector>

#include "cli/JsonWriter.h"
#include "save/JsonTree.h"

namespace quillmarch {
using cli::JsonWriter;
namespace {

// Just 1 takes the singular: 0 gives "0 members".
std::string Plural(std::size_t count, std::string_view one) {
  return std::to_string(count) + ' ' + std::string(one) + (count == 1 ? "" : "s");
}

// "company.cash: 110267383.736875 (number)", "company.staff: 3 elements (array): Avery, ...".
void PrintLine(const JsonNode& node, std::size_t indent, std::ostream& out) {
  const std::string path = PathText(node.path, node.indexes);
  out << std::string(indent * 2, ' ') << (path.empty() ? "(the save)" : path) << ": ";
  // Goes inside the brackets after the kind, so each of the three line forms below has to add it.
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
  // Labels are printed when at least one has text. An empty one then shows as "-", so positions
  // still match the elements: "Avery" and "" give ": Avery, -".
  for (const std::string& label : node.labels) any = any || !label.empty();
  if (any) {
    for (std::size_t i = 0; i < node.labels.size(); ++i)
      out << (i == 0 ? ": " : ", ") << (node.labels[i].empty() ? "-" : node.labels[i]);
  }
  out << '\n';
}

void PrintNodeJson(const JsonNode& node, JsonWriter& json) {
  json.BeginObject()
      .Key("path")
      .String(PathText(node.path, node.indexes))
      .Key("kind")
      .String(KindName(node.kind));
  if (node.kind == JsonKind::kObject || node.kind == JsonKind::kArray) {
    json.Key("size").Number(static_cast<long long>(node.size));
  } else {
    // Raw keeps the save's own spelling of a number, where parsing and printing it again could
    // alter its digits. An object or array gives its size instead of its content.
    json.Key("value").Raw(node.json);
  }
  if (node.kind == JsonKind::kArray) json.Key("labels").Strings(node.labels);
  if (node.shadowed) json.Key("shadowed").Bool(true);
  json.EndObject();
}

void PrintNodes(const std::vector<JsonNode>& nodes, bool indent, bool json, std::ostream& out) {
  if (!json) {
    // A depth of 2 becomes four spaces, as PrintLine doubles it.
    for (const JsonNode& node : nodes) PrintLine(node, indent ? node.depth : 0, out);
    return;
  }
  JsonWriter writer(out);
  writer.BeginArray();
  for (const JsonNode& node : nodes) PrintNodeJson(node, writer);
  writer.EndArray();
}

}  // namespace

void PrintValue(JsonLookup& lookup, const JsonPath& path, bool json, std::ostream& out) {
  const FoundValue found = lookup.Find(path);
  // The kind in the JSON form is worked out from this text, not taken from the lookup.
  const std::string value = lookup.Utf8(found.span);
  if (!json) {
    out << value << '\n';
    return;
  }
  JsonWriter(out)
      .BeginObject()
      .Key("path")
      .String(PathText(path, found.indexes))
      .Key("kind")
      .String(KindName(KindOf(value)))
      .Key("value")
      .Raw(value)
      .EndObject();
}

void PrintTree(JsonLookup& save, const JsonPath& path, std::size_t depth, bool json,
               std::ostream& out) {
  PrintNodes(JsonTreeOf(save, path, depth), true, json, out);
}

void PrintSearch(EncodedText save, std::string_view needle, bool json, std::ostream& out) {
  PrintNodes(SearchJson(save, needle), false, json, out);
}

}  // namespace quillmarch
