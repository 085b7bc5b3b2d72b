#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quillmarch::cli {

// Every `--json` of the command line: compact JSON (no spaces), the commas and the escapes
// put in one place. The outermost object or array ends its line.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The next member's name, inside an object.
  JsonWriter& Key(std::string_view name);

  JsonWriter& String(std::string_view text);
  // A text, or null where there is none.
  JsonWriter& StringOrNull(const std::optional<std::string>& text);
  JsonWriter& Number(long long number);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // JSON text as it is: a value of the save, kept exactly as stored.
  JsonWriter& Raw(std::string_view json);
  // Texts as an array.
  JsonWriter& Strings(const std::vector<std::string>& texts);

 private:
  // The comma before a value that follows another in its container; none after a key.
  void Separate();
  void End(char close);

  std::ostream& out_;
  std::vector<bool> first_;  // one per open container: nothing written in it yet
  bool afterKey_ = false;
};

}  // namespace quillmarch::cli
