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

}  // namespace quillmarch
