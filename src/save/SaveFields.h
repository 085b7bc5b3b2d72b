#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmarch {

enum class FieldKind { kNumber, kText };

// One of the six values the editor shows and changes. What each may hold is its rule's, in
// the one table of value rules (ValueRules.h), found by its path.
struct SaveField {
  std::string_view id;     // the save's own member name: "cash", "name", ...
  std::string_view label;  // how messages name the field
  std::string_view path;   // where the save holds it, in the dotted form of a JSON path
  FieldKind kind;
};

inline constexpr std::array<SaveField, 6> kSaveFields{{
    {"cash", "cash", "company.cash", FieldKind::kNumber},
    {"name", "company name", "company.name", FieldKind::kText},
    {"fans", "fans", "company.fans", FieldKind::kNumber},
    {"researchPoints", "research points", "company.researchPoints", FieldKind::kNumber},
    // The two factors are the founder's: the first of the staff.
    {"speedF", "speed factor", "company.staff[0].speedF", FieldKind::kNumber},
    {"researchF", "research factor", "company.staff[0].researchF", FieldKind::kNumber},
}};

// Indexes into the field table.
enum FieldIndex : std::size_t {
  kCashField,
  kNameField,
  kFansField,
  kResearchPointsField,
  kSpeedFactorField,
  kResearchFactorField
};

// One entry per field, in the field table's order.
template <typename T>
using PerField = std::array<T, kSaveFields.size()>;

// What a save holds, as the window shows it: a number's own text, the company name decoded.
// A field that is not in the save has none.
using FieldValues = PerField<std::optional<std::string>>;
// The values asked for; a field without one is left as it is.
using FieldEdits = PerField<std::optional<std::string>>;

// One value a Write changed.
struct FieldChange {
  std::size_t field;  // index into the field table
  std::string oldValue;
  std::string newValue;
  friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

}  // namespace quillmarch
