#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/SaveFields.h"

namespace quillmarch {

enum class TextEncoding { kUtf8, kUtf16Le };

// A save's JSON text as it lies: its bytes and their encoding. UTF-16LE text is scanned and
// edited code unit by code unit where it lies, so that a big save is neither converted nor
// copied more than once; only the values shown or written are converted.
struct EncodedText {
  std::string_view bytes;
  TextEncoding encoding = TextEncoding::kUtf8;
};

// Each field's first occurrence from the company object on. Fields before the company belong
// to other records (the research project has a "name" too).
FieldValues ScanFields(EncodedText text);

// Whether the text holds the cash key at all: without it, it is no save the editor knows.
bool HoldsCash(EncodedText text);

struct EditedText {
  std::optional<std::string> bytes;  // in the text's own encoding; none when nothing changes
  std::vector<FieldChange> changes;
};

// Gives each edited field its new value: the first occurrence and every other one from the
// company on whose key (in any letter case) and whole value match it. The key is respelt as
// the field table writes it, the name escaped as JSON.stringify escapes it, and every other
// byte stays. An edit equal to the value shown changes nothing. Before anything is built,
// throws Failure for a number that is no JSON number or that would take the place of
// something that is no plain, whole number (an object, an array, a string, a cut value).
EditedText EditFields(EncodedText text, const FieldEdits& edits);

// One field of a UTF-8 text: its value as shown, or none.
std::optional<std::string> ScanFieldValue(std::string_view text, const SaveField& field);
// One field of a UTF-8 text replaced as EditFields does, but without its checks.
std::string ReplaceField(std::string_view text, const SaveField& field, std::string_view value);

}  // namespace quillmarch
