/*
 * Writes JSON straight to the stream, keeping in first_ a stack of the open containers and in
 * afterKey_ whether a key awaits its value. Keys, values and opening brackets all pass through
 * Separate, which alone decides on commas. Callers must close containers in the order they nest.
 */
#include "cli/JsonWriter.h"

#include "save/Json.h"

namespace quillmarch::cli {

// For the members a and b, the first key clears the container's flag, its value leaves by the
// afterKey_ branch, and the second key finds the flag false and writes the comma.
void JsonWriter::Separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (first_.empty()) return;
  if (!first_.back()) out_ << ',';
  first_.back() = false;
}

void JsonWriter::End(char close) {
  out_ << close;
  first_.pop_back();
  if (first_.empty()) out_ << '\n';
}

JsonWriter& JsonWriter::BeginObject() {
  // Must precede the push, since the comma belongs to the enclosing container.
  Separate();
  out_ << '{';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  End('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Separate();
  out_ << '[';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  End(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  Separate();
  out_ << '"' << EscapeJsonString(name) << "\":";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  Separate();
  out_ << '"' << EscapeJsonString(text) << '"';
  return *this;
}

JsonWriter& JsonWriter::StringOrNull(const std::optional<std::string>& text) {
  return text ? String(*text) : Null();
}

JsonWriter& JsonWriter::Number(long long number) { return Raw(std::to_string(number)); }

JsonWriter& JsonWriter::Bool(bool value) { return Raw(value ? "true" : "false"); }

JsonWriter& JsonWriter::Null() { return Raw("null"); }

JsonWriter& JsonWriter::Raw(std::string_view json) {
  Separate();
  out_ << json;
  return *this;
}

JsonWriter& JsonWriter::Strings(const std::vector<std::string>& texts) {
  BeginArray();
  for (const std::string& text : texts) String(text);
  return EndArray();
}

}  // namespace quillmarch::cli
