#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/SaveFields.h"
#include "save/SaveText.h"
#include "save/Slot.h"

namespace quillmarch {

// A slot's header is what the load screen shows of its save: a small JSON object with the
// company's name, cash and fans as in the save, and the time of saving in "date". The game
// keeps it under the plain key "n" and, on Steam, as member "n" of the `general` map, whose
// values are JSON texts held as JSON strings.

// The header given the save's name, cash and fans; every other byte stays. None when the
// header already shows them (or holds none of them).
// `nameJson`: the save's name as JSON text where decoding loses a character
// (NameJsonWhereLossy).
std::optional<std::string> HeaderShowingSave(
    EncodedText header, const FieldValues& save,
    const std::optional<std::string>& nameJson = std::nullopt);

// The `general` text with the header of `entry` set to `header` (UTF-8 JSON text, kept in
// `general` as a JSON string), or to null where `header` is none, as the game empties a slot;
// a member that is not there is added after the last. None when nothing changes or the text is
// no JSON object.
std::optional<std::string> GeneralWithHeader(std::string_view general, SlotEntry entry,
                                             const std::optional<std::string>& header);
// The `general` text without any member for `entry`; none where it has none.
std::optional<std::string> GeneralWithoutHeader(std::string_view general, SlotEntry entry);

// The header of a slot's save or snapshot held in a `general` text (UTF-8); none when it holds
// none.
std::optional<std::string> GeneralHeader(std::string_view general, SlotEntry entry);
// The `general` text with the header of `slot` given the save's name, cash and fans, escaped
// as JSON.stringify escapes it; every other byte stays. None when nothing changes.
std::optional<std::string> GeneralShowingSave(
    std::string_view general, Slot slot, const FieldValues& save,
    const std::optional<std::string>& nameJson = std::nullopt);

// `into` (a `general` text) with the value of its member for `entry` replaced, byte for byte,
// by that member's value in `from`, or that member added at its end where `into` lacks it.
// None when `from` lacks the member, `into` is no object, or nothing changes.
std::optional<std::string> CopyGeneralHeader(std::string_view into, std::string_view from,
                                             SlotEntry entry);

// What a header shows on the load screen: the company's name, cash and fans (as the header
// writes them), the game week, and when it was saved.
struct HeaderFacts {
  std::optional<std::string> name;
  std::optional<std::string> cash;
  std::optional<std::string> fans;
  std::optional<double> currentWeek;
  std::optional<std::string> date;
};
HeaderFacts ReadHeaderFacts(std::string_view header);
// The fields a header shows otherwise than its save holds them (kNameField, kCashField,
// kFansField, in that order; numbers compared as the game reads them): the game leaves a
// header lagging its save. A member either lacks shows no difference.
std::vector<std::size_t> FieldsHeaderLags(const HeaderFacts& header, const FieldValues& save);

// The game's calendar: 4 weeks a month, 12 months a year, from year 1, month 1, week 1.
struct GameDate {
  long long year;
  long long month;
  long long week;
  friend bool operator==(const GameDate&, const GameDate&) = default;
};
GameDate GameDateOf(double currentWeek);

// A `general` map's "version" (UTF-8 text); 0 where it has none.
double GeneralVersion(std::string_view general);

// A header's "date"; none when it has none.
std::optional<std::string> HeaderDate(std::string_view header);

}  // namespace quillmarch
