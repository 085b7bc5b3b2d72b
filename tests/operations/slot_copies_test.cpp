// Which copy of a slot the game loads, and which header its load screen shows: each copy
// present, absent, empty or repeated, in the store and in the Steam Cloud.
#include <gtest/gtest.h>

#include "SteamTree.h"
#include "operations/ReadSlot.h"
#include "operations/SlotCopies.h"
#include "operations/Slots.h"

namespace quillmarch::test {
namespace {

const std::string kCloudSave = Replaced(kSave, R"("cash":70000)", R"("cash":1)");
const std::string kOtherDate = "2024-07-01T12:00:00.000Z";

std::string HeaderNamed(std::string_view name, std::string_view date = kDate) {
  return Replaced(Header(date), R"("name":"Studio")", "\"name\":\"" + std::string(name) + "\"");
}

struct CopiesCase {
  const char* name;
  std::vector<StoreRow> rows;
  std::map<std::string, std::string> cloud;
  SaveCopy loaded;
  const char* cash;       // of the save the game loads; none for an empty slot
  const char* shownName;  // of the header the load screen shows; none without one
  bool disagree = false;
  friend void PrintTo(const CopiesCase& c, std::ostream* os) { *os << c.name; }
};

class SlotCopiesTest : public testing::TestWithParam<CopiesCase> {};

TEST_P(SlotCopiesTest, TheGamesViewOfTheSlot) {
  const CopiesCase& c = GetParam();
  const SteamTree tree(c.rows, c.cloud);
  const StoreLocation location = tree.Location();
  Store store(location.storePath);
  const SlotCopies copies(store, location, Slot::k1);
  EXPECT_EQ(copies.Loaded(), c.loaded);
  EXPECT_EQ(copies.CopiesDisagree(), c.disagree);
  const std::optional<SlotCopies::Header> shown = copies.ShownHeader();
  EXPECT_EQ(shown ? ReadHeaderFacts(shown->text).name : std::nullopt,
            c.shownName ? std::optional<std::string>(c.shownName) : std::nullopt);

  const SlotSummary summary = SummariseSlots(location).at(0);
  EXPECT_EQ(summary.empty, c.loaded == SaveCopy::kNone);
  EXPECT_EQ(summary.copiesDisagree, c.disagree && c.loaded != SaveCopy::kNone);
  if (c.disagree) {
    EXPECT_NE(FailureOf([&] { ReadSlot(location, Slot::k1); }).find("disagree"), std::string::npos);
  } else if (c.cash == nullptr) {
    EXPECT_EQ(FailureOf([&] { ReadSlot(location, Slot::k1); }), "Slot 1 holds no save.");
  } else {
    EXPECT_EQ(ReadSlot(location, Slot::k1).values[kCashField], c.cash);
    EXPECT_EQ(ReadSlotStaff(location, Slot::k1).size(), 1U);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlotCopiesTest,
    testing::Values(
        CopiesCase{"CloudSaveIsLoaded",
                   {{"slot_1", Utf16(kSave)}, {"general", Utf16(General(Header(kDate), 1))}},
                   {{"slot_1", kCloudSave}, {"general", General(Header(kDate), 2)}},
                   SaveCopy::kCloud,
                   "1",
                   "Studio"},
        CopiesCase{"EmptyCloudFileFallsBackToTheStore",
                   {{"slot_1", Utf16(kSave)}},
                   {{"slot_1", ""}},
                   SaveCopy::kStore,
                   "70000",
                   nullptr},
        CopiesCase{"AbsentCloudFileFallsBackToTheStore",
                   {{"slot_1", Utf16(kSave)}, {"1", Utf16(HeaderNamed("Plain"))}},
                   {},
                   SaveCopy::kStore,
                   "70000",
                   "Plain"},
        CopiesCase{"NullHeaderHoldsNone",
                   {{"slot_1", Utf16(kSave)}, {"1", Utf16("null")}},
                   {},
                   SaveCopy::kStore,
                   "70000",
                   nullptr},
        CopiesCase{"EmptyLastRowHoldsNoSave",
                   {{"slot_1", Utf16(kSave)}, {"SLOT_1", std::string()}},
                   {},
                   SaveCopy::kNone,
                   nullptr,
                   nullptr},
        CopiesCase{"NullLastRowHoldsNoSave",
                   {{"slot_1", Utf16(kSave)}, {"SLOT_1", std::nullopt}},
                   {},
                   SaveCopy::kNone,
                   nullptr,
                   nullptr},
        CopiesCase{"RepeatedRowsTheLastCounts",
                   {{"slot_1", Utf16(kCloudSave)},
                    {"SLOT_1", Utf16(kSave)},
                    {"1", Utf16(HeaderNamed("First"))},
                    {"1", Utf16(HeaderNamed("Last"))}},
                   {},
                   SaveCopy::kStore,
                   "70000",
                   "Last"},
        CopiesCase{"CloudHeaderWhereTheStoreHasNone",
                   {{"slot_1", Utf16(kSave)}, {"general", Utf16(R"({"version":9})")}},
                   {{"general", General(HeaderNamed("Cloud"), 1)}},
                   SaveCopy::kStore,
                   "70000",
                   "Cloud"},
        CopiesCase{"DatesThatDifferMakeTheGameAsk",
                   {{"slot_1", Utf16(kSave)}, {"general", Utf16(General(Header(kDate), 1))}},
                   {{"slot_1", kCloudSave}, {"general", General(Header(kOtherDate), 2)}},
                   SaveCopy::kCloud,
                   "1",
                   "Studio",
                   true},
        CopiesCase{"HeadersOfAnotherCompanyAreDifferentSaves",
                   {{"slot_1", Utf16(kSave)}, {"general", Utf16(General(HeaderNamed("Mine"), 1))}},
                   {{"slot_1", kCloudSave}, {"general", General(HeaderNamed("Friend's"), 2)}},
                   SaveCopy::kCloud,
                   "1",
                   "Friend's",
                   true},
        CopiesCase{"EmptySlotWithALeftOverHeader",
                   {{"1", Utf16(HeaderNamed("Gone"))}},
                   {},
                   SaveCopy::kNone,
                   nullptr,
                   "Gone"}),
    [](const testing::TestParamInfo<CopiesCase>& p) { return std::string(p.param.name); });

// The load screen takes header n from the `general` whose version is higher: the store's and
// the cloud's agree in what they show, and differ here in the week only.
TEST(SlotCopiesHeader, TheHigherGeneralVersionGivesTheHeader) {
  const auto weekOf = [](double week) {
    return Replaced(Header(kDate), R"("currentWeek":12.5)",
                    "\"currentWeek\":" + std::to_string(static_cast<int>(week)));
  };
  for (const auto& [storeVersion, cloudWeek] : {std::pair{5, 20.0}, std::pair{7, 10.0}}) {
    const SteamTree tree({{"slot_1", Utf16(kSave)},
                          {"1", Utf16(weekOf(30))},
                          {"general", Utf16(General(weekOf(10), storeVersion))}},
                         {{"general", General(weekOf(20), 6)}});
    Store store(tree.Location().storePath);
    const SlotCopies copies(store, tree.Location(), Slot::k1);
    EXPECT_FALSE(copies.CopiesDisagree());
    ASSERT_TRUE(copies.ShownHeader());
    EXPECT_EQ(ReadHeaderFacts(copies.ShownHeader()->text).currentWeek, cloudWeek) << storeVersion;
  }
}

// A stored save of more than one piece is converted a piece at a time: pieces end in a
// character of two and of three UTF-8 bytes and inside a surrogate pair, and the text is that
// of the whole save converted at once.
TEST(SlotCopiesText, ABigStoredSaveConvertsAsAWhole) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::string text = kSave.substr(0, kSave.size() - 1) + R"(,"padding":")";
  for (const std::string_view character : {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"}) {
    // ASCII up to one unit before the next border, then the character.
    const std::size_t border = (Utf16(text).size() / kPiece + 1) * kPiece;
    text += std::string((border - Utf16(text).size()) / 2 - 1, 'a');
    text += character;
  }
  text += "\"}";
  const SteamTree tree({{"slot_1", Utf16(text)}}, {});
  Store store(tree.Location().storePath);
  const SlotCopies copies(store, tree.Location(), Slot::k1);
  EXPECT_EQ(copies.LoadedSaveUtf8(), text);
}

}  // namespace
}  // namespace quillmarch::test
