#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "save/SaveText.h"

namespace quillmarch {

// One stored value as a text to work on. The game writes UTF-16LE, whose second byte is 0 for
// any text that starts with ASCII; it is worked on where it lies. Anything else is 8-bit
// Windows-1251 text, converted whole.
class StoredValue {
 public:
  // Throws Failure for UTF-16LE text cut within a character.
  explicit StoredValue(std::string_view bytes);

  bool IsEightBit() const { return converted_.has_value(); }
  EncodedText Text() const {
    if (converted_) return {*converted_, TextEncoding::kUtf8};
    return {stored_, TextEncoding::kUtf16Le};
  }
  std::string ToUtf8() const;
  // The text in the game's own encoding (UTF-16LE), from its UTF-8 form.
  static std::string FromUtf8(std::string_view utf8);

 private:
  std::string_view stored_;
  std::optional<std::string> converted_;
};

// A stored `general` map's text as UTF-8; none for a missing or empty value.
std::optional<std::string> GeneralText(const std::optional<std::string>& bytes);

// A stored `general` map (as stored) given a new UTF-8 text: `edit` receives the present one
// and gives the new one, or none when it stays. The result is in the game's encoding. Throws
// Failure(`refusal`) rather than drop characters the stored text holds and UTF-8 cannot.
std::optional<std::string> EditStoredGeneral(
    const std::optional<std::string>& bytes,
    const std::function<std::optional<std::string>(const std::string&)>& edit,
    const std::string& refusal);

}  // namespace quillmarch
