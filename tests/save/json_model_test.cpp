// The path scanner against an independent JSON reader (the fuzz targets' own), on every save
// of the game's store, as stored and in the shapes other tools write (indented, CRLF line
// ends, a member repeated): every value at every depth is found where the reader sees it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "../fuzz/Json.h"
#include "TestSupport.h"
#include "operations/SlotCopies.h"
#include "save/JsonPath.h"
#include "save/Slot.h"
#include "save/StoredValue.h"
#include "store/Store.h"

namespace quillmarch {
namespace {

using fuzz::Json;

// `json` written again: compact, or indented with `lineEnd` between the lines.
void Write(const Json& json, const std::string& lineEnd, std::size_t depth, std::string& out) {
  const bool indented = !lineEnd.empty();
  const auto newLine = [&](std::size_t level) {
    if (indented) out += lineEnd + std::string(2 * level, ' ');
  };
  switch (json.kind) {
    case Json::Kind::kNull:
      out += "null";
      return;
    case Json::Kind::kBool:
    case Json::Kind::kNumber:
      out += json.text;
      return;
    case Json::Kind::kString:
      out += '"' + EscapeJsonString(json.text) + '"';
      return;
    case Json::Kind::kArray:
    case Json::Kind::kObject:
      break;
  }
  const bool object = json.kind == Json::Kind::kObject;
  out += object ? '{' : '[';
  for (std::size_t i = 0; i < json.items.size(); ++i) {
    if (i > 0) out += ',';
    newLine(depth + 1);
    if (object) out += '"' + EscapeJsonString(json.keys[i]) + (indented ? "\": " : "\":");
    Write(json.items[i], lineEnd, depth + 1, out);
  }
  if (!json.items.empty()) newLine(depth);
  out += object ? '}' : ']';
}

// Every value under `json`, whose text is `text`, is found by its one step from there, and
// reads as the reader read it; the last of a repeated name counts. Returns the values seen.
std::size_t CheckEveryValue(const Json& json, std::string_view text) {
  std::size_t seen = 1;
  for (std::size_t i = 0; i < json.items.size(); ++i) {
    const bool object = json.kind == Json::Kind::kObject;
    if (object) {
      bool later = false;
      for (std::size_t j = i + 1; j < json.keys.size(); ++j) later |= json.keys[j] == json.keys[i];
      if (later) continue;  // JSON.parse keeps the last
    }
    const JsonPath step = {{object ? json.keys[i] : std::to_string(i), !object}};
    const JsonSpan span = test::FindValue(text, step).span;
    const std::string_view found = text.substr(span.begin, span.end - span.begin);
    const std::optional<Json> read = fuzz::ParseJson(found);
    if (!read || !(*read == json.items[i])) {
      ADD_FAILURE() << "the value of " << step[0].name
                    << " is not where the reader sees it: " << std::string(found.substr(0, 80));
      return seen;
    }
    seen += CheckEveryValue(json.items[i], found);
  }
  return seen;
}

TEST(JsonModelTest, FindsEveryValueOfEverySaveAsAnIndependentReaderReadsIt) {
  const test::TempDir dir;
  QUILLMARCH_SHARED_STORE_OR_SKIP(dir, path);
  Store store = OpenStoreToRead(*path);
  int saves = 0;
  for (const Slot slot : kSlots) {
    for (int level = 0; level <= kSnapshotLevels; ++level) {
      const std::string key = EntryKey({slot, level});
      std::string save;
      store.ForEachValue(key, [&](std::string_view bytes) { save = StoredValue(bytes).ToUtf8(); });
      if (save.empty()) continue;
      const std::optional<Json> json = fuzz::ParseJson(save);
      ASSERT_TRUE(json) << key;
      // As stored, re-indented with LF and with CRLF, and with the company named twice (the
      // first one a decoy, as a save edited by hand may hold).
      std::string lf;
      Write(*json, "\n", 0, lf);
      std::string crlf;
      Write(*json, "\r\n", 0, crlf);
      const std::string repeated = "{\"company\":{\"name\":\"Decoy\"}," + save.substr(1);
      for (const std::string_view text : {std::string_view(save), std::string_view(lf),
                                          std::string_view(crlf), std::string_view(repeated)}) {
        const std::optional<Json> again = fuzz::ParseJson(text);
        ASSERT_TRUE(again) << key;
        EXPECT_GT(CheckEveryValue(*again, text), 400U) << key;  // the whole save walked
      }
      ++saves;
    }
  }
  EXPECT_EQ(saves, 6);  // slots 1 and auto, and slot 1's four snapshots
}

}  // namespace
}  // namespace quillmarch
