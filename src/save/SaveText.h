#pragma once

#include <optional>
#include <string>
#include <vector>

#include "save/EncodedText.h"
#include "save/JsonPath.h"
#include "save/SaveEdit.h"
#include "save/SaveFields.h"

namespace quillmarch {

// Where a text holds the six fields: a save at each field's path, a slot's header (which
// mirrors the name, cash and fans) as members of its own object named by the field's id.
enum class FieldPlace { kSave, kHeader };

// Each field's value at its place, through the one JSON model (the last of a repeated member
// counts, as JSON.parse takes it): a number as written, the name decoded, any other value of
// another kind as its JSON text. A field that is not there, holds an object or an array, or
// lies past where the text stops being JSON, has none.
FieldValues ScanFields(EncodedText text, FieldPlace place = FieldPlace::kSave);
// The same through a lookup that also serves other paths of one save.
FieldValues ScanFields(JsonLookup& lookup, FieldPlace place = FieldPlace::kSave);

// Whether the save holds a cash member at all: without it, it is no save the editor knows.
bool HoldsCash(EncodedText text);
bool HoldsCash(JsonLookup& lookup);

struct EditedText {
  std::optional<std::string> bytes;  // in the text's own encoding; none when nothing changes
  std::vector<FieldChange> changes;
  FieldValues values;  // what ScanFields shows of the new text
};

// Gives each edited field that the text holds its new value: only the value's own bytes
// change, the name escaped as JSON.stringify escapes it, a number written as the game's
// JavaScript writes it. An edit equal to the value shown changes nothing, and a field the
// text lacks is never added. In a save, throws Failure before anything is built for a number
// that is no JSON number or beyond what the game can hold, for a name that is no UTF-8, and
// for a value of another kind there (an object, a text where a number belongs). A header
// takes the save's values as they are.
// `nameJson`, for a header: the save's name as its JSON text, given where decoding it would
// lose a character (NameJsonWhereLossy), so that the header holds what the save holds.
EditedText EditFields(EncodedText text, const FieldEdits& edits,
                      FieldPlace place = FieldPlace::kSave,
                      const std::optional<std::string>& nameJson = std::nullopt);
EditedText EditFields(JsonLookup& lookup, const FieldEdits& edits,
                      FieldPlace place = FieldPlace::kSave,
                      const std::optional<std::string>& nameJson = std::nullopt);
// The same gathered into `edit` with the other edits of one change: `bytes` stays none, the
// edit's Result is the text.
EditedText EditFields(SaveEdit& edit, const FieldEdits& edits, FieldPlace place = FieldPlace::kSave,
                      const std::optional<std::string>& nameJson = std::nullopt);

// The company name's JSON text in `save`, where its decoded value (`values`, ScanFields of it)
// lost a character: a lone surrogate written as an escape, which no UTF-8 text holds, decodes
// to U+FFFD. None where the decoded name is the save's name.
std::optional<std::string> NameJsonWhereLossy(EncodedText save, const FieldValues& values);

}  // namespace quillmarch
