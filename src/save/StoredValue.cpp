/*
 * Tells UTF-16LE from 8-bit text by the second byte and turns either into UTF-8; text going back
 * is written as UTF-16LE. EditStoredGeneral decodes, lets the caller edit, and compares the
 * re-encoded original with the stored bytes before encoding the result.
 */
#include "save/StoredValue.h"

#include "common/Failure.h"
#include "encoding/ConvertText.h"
#include "encoding/Utf8.h"

namespace quillmarch {

StoredValue::StoredValue(std::string_view bytes) : stored_(bytes) {
  // The size test comes first because bytes[1] needs a second byte. Bytes 7B 00 pass as UTF-16LE,
  // 7B 7D go to the conversion, and a lone 7B is refused as half a character.
  if (bytes.size() == 1 || bytes[1] == '\0') {
    if (bytes.size() % 2 != 0) throw Failure("incomplete character or shift sequence");
  } else {
    converted_ = ConvertText(bytes, "Windows-1251", "UTF-8");
  }
}

std::string StoredValue::ToUtf8() const {
  if (converted_) return *converted_;
  std::string utf8;
  utf8.reserve(stored_.size() / 2);
  AppendUtf8OfUtf16Le(stored_, utf8);
  return utf8;
}

std::string StoredValue::FromUtf8(std::string_view utf8) { return Utf16LeOfUtf8(utf8); }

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
