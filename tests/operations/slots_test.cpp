// What each slot holds, read from the copies the game loads.
#include "operations/Slots.h"

#include <gtest/gtest.h>

#include "SteamTree.h"
#include "TestSupport.h"

namespace quillmarch {
namespace {

using test::Header;
using test::kSave;
using test::SteamTree;
using test::Utf16;

// The name and date are pasted in unescaped, so neither may hold a character that JSON escapes.
// `std::to_string` gives a double six decimals: week 4 is written as 4.000000.
std::string HeaderNamed(std::string_view name, double week, std::string_view date) {
  return R"({"name":")" + std::string(name) + R"(","cash":5,"fans":6,"currentWeek":)" +
         std::to_string(week) + R"(,"date":")" + std::string(date) + R"("})";
}

// A header sits in `general` as a string that itself holds JSON, so its quotes must be escaped
// before it goes in.
std::string GeneralWith(std::string_view slot, const std::string& header, int version) {
  return R"({"version":)" + std::to_string(version) + R"(,")" + std::string(slot) + R"(":")" +
         EscapeJsonString(header) + R"("})";
}

// Rows "1" and "2" both say Plain, so a tip that shows Plain would mean a slot's own header row
// had won over `general`.
TEST(SlotSummaries, EachSlotFromTheCopyTheGameLoads) {
  const std::string plain = HeaderNamed("Plain", 0, "d1");
  const std::string inStore = HeaderNamed("Store general", 4, "d2");
  const std::string inCloud = HeaderNamed("Cloud general", 1274.8, "d3");
  const auto tree = std::make_unique<SteamTree>(
      std::vector<StoreRow>{
          {"slot_1", Utf16(kSave)},
          {"1", Utf16(plain)},
          {"slot_2", Utf16(kSave)},
          {"2", Utf16(plain)},
          {"slot_3", Utf16(kSave)},
          {"slot_auto", std::string()},
          {"general", Utf16(R"({"version":7,"2":")" + EscapeJsonString(inStore) + R"(","auto":")" +
                            EscapeJsonString(plain) + R"("})")}},
      std::map<std::string, std::string>{{"general", GeneralWith("1", inCloud, 8)}});
  // The tips count 4 weeks to a month and 48 to a year. Week 1274.8: 26 full years (1248) leave 26
  // weeks, six full months leave 2, hence year 27, month 7, week 3.
  const std::vector<SlotSummary> slots = SummariseSlots(tree->Location());
  ASSERT_EQ(slots.size(), 6U);
  std::vector<std::string> tips;
  for (const SlotSummary& slot : slots) tips.push_back(SlotTip(slot));
  EXPECT_EQ(tips, (std::vector<std::string>{
                      // The cloud's general is newer: its header counts.
                      "Cloud general\nCash: 5\nFans: 6\nYear 27, month 7, week 3\nSaved d3",
                      // A header only in the store's general.
                      "Store general\nCash: 5\nFans: 6\nYear 1, month 2, week 1\nSaved d2",
                      // No header anywhere: the save's own values.
                      "Studio\nCash: 70000\nFans: 1250", "No save", "No save",
                      // A header for a slot whose save is empty.
                      "No save"}));
  // `file` follows the header, not the save: slot 1's save lies in the store alone, yet the
  // cloud's `general` is named.
  EXPECT_EQ(test::Slashed(slots[0].file),
            test::Slashed(*tree->Location().cloudFolder + "/general"));
  EXPECT_EQ(slots[1].file, tree->Location().storePath);
}

}  // namespace
}  // namespace quillmarch
