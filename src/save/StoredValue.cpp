#include "save/StoredValue.h"

#include "common/Failure.h"
#include "encoding/ConvertText.h"

namespace quillmarch {

StoredValue::StoredValue(std::string_view bytes) : stored_(bytes) {
  if (bytes.size() == 1 || bytes[1] == '\0') {
    if (bytes.size() % 2 != 0) throw Failure("incomplete character or shift sequence");
  } else {
    converted_ = ConvertText(bytes, "Windows-1251", "UTF-8");
  }
}

std::string StoredValue::ToUtf8() const {
  return converted_ ? *converted_ : ConvertText(stored_, "UTF-16LE", "UTF-8");
}

std::string StoredValue::FromUtf8(std::string_view utf8) {
  return ConvertText(utf8, "UTF-8", "UTF-16LE");
}

std::optional<std::string> GeneralText(const std::optional<std::string>& bytes) {
  if (!bytes || bytes->empty()) return std::nullopt;
  return StoredValue(*bytes).ToUtf8();
}

std::optional<std::string> EditStoredGeneral(
    const std::optional<std::string>& bytes,
    const std::function<std::optional<std::string>(const std::string&)>& edit,
    const std::string& refusal) {
  const std::optional<std::string> text = GeneralText(bytes);
  if (!text) return std::nullopt;
  const std::optional<std::string> edited = edit(*text);
  if (!edited) return std::nullopt;
  // Written back only when its UTF-8 form holds every character of the stored one.
  if (StoredValue::FromUtf8(*text) != *bytes) throw Failure(refusal);
  return StoredValue::FromUtf8(*edited);
}

}  // namespace quillmarch
