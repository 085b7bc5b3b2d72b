/*
 * Checks that edits are worked out only for the place the boxes were last read from, and that they
 * hold only what differs from the values then remembered. The table-driven test varies the target
 * of a write against one fixed read and compares the refusal text word for word. The second test
 * walks one object through remember, edit, remember again and forget, so its steps depend on their
 * order.
 */
#include "window/LastRead.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace quillmarch::window {
namespace {

using test::FailureOf;

const CommandTarget kSlot1{
    SourceChoice::kMyPath, {"/saves/a.localstorage", std::nullopt}, Slot::k1};
const PerField<std::string> kShown{"70000", "Studio", "1250", "42", "0.55", "0.5"};

// The defaults come from kSlot1, so a case differs from the read target only in the arguments it
// gives: With(Slot::kAuto) keeps the path and source and changes the slot alone.
CommandTarget With(Slot slot, SourceChoice source = kSlot1.source,
                   StoreLocation location = kSlot1.location) {
  return {source, std::move(location), slot};
}

struct WriteCase {
  const char* name;
  bool read;              // a Read of kSlot1 came first
  CommandTarget written;  // where the Write goes
  const char* failure;    // empty: allowed
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
  // struct's raw bytes.
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class WriteAfterReadTest : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteAfterReadTest, WritesOnlyWhereTheBoxesWereRead) {
  const WriteCase& c = GetParam();
  LastRead lastRead;
  if (c.read) lastRead.Remember(kSlot1, kShown);
  // The boxes equal the remembered values, so the target alone decides whether this fails.
  const std::string failure = FailureOf([&] { lastRead.EditsFor(c.written, kShown); });
  EXPECT_EQ(failure, std::string(c.failure).empty() ? "no failure" : c.failure);
}

// A different slot is refused by slot name; a different source, path or cloud folder is refused by
// location, with the source in brackets. AnotherSource keeps the path, so only the brackets tell
// its two places apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAfterReadTest,
    testing::Values(
        WriteCase{"NoRead", false, With(Slot::kAuto),
                  "Press Read first: the boxes hold no values read from slot auto."},
        WriteCase{"AnotherSlot", true, With(Slot::kAuto),
                  "Press Read first: the boxes hold values read from slot 1, not from slot "
                  "auto."},
        WriteCase{"AnotherSource", true, With(Slot::k1, SourceChoice::kOffline),
                  "Press Read first: the boxes hold values read from \"/saves/a.localstorage\" "
                  "(My Path), not from \"/saves/a.localstorage\" (Offline)."},
        WriteCase{"AnotherPath", true,
                  With(Slot::k1, SourceChoice::kMyPath, {"/saves/b.localstorage", std::nullopt}),
                  "Press Read first: the boxes hold values read from \"/saves/a.localstorage\" "
                  "(My Path), not from \"/saves/b.localstorage\" (My Path)."},
        WriteCase{"AnotherCloudFolder", true,
                  With(Slot::k1, SourceChoice::kMyPath, {"/saves/a.localstorage", "/cloud"}),
                  "Press Read first: the boxes hold values read from \"/saves/a.localstorage\" "
                  "(My Path), not from \"/saves/a.localstorage\" and \"/cloud\" (My Path)."},
        WriteCase{"TheSameSlot", true, kSlot1, ""}));

TEST(WriteAfterRead, SendsOnlyTheBoxesChangedSinceAndCountsAWriteAsRead) {
  LastRead lastRead;
  lastRead.Remember(kSlot1, kShown);
  // Unchanged boxes give empty edits, not a failure.
  EXPECT_EQ(lastRead.EditsFor(kSlot1, kShown), FieldEdits{});

  PerField<std::string> boxes = kShown;
  boxes[kCashField] = "999";
  FieldEdits expected;
  expected[kCashField] = "999";
  EXPECT_EQ(lastRead.EditsFor(kSlot1, boxes), expected);

  // After that Write the boxes count as read: a second edit sends only itself.
  lastRead.Remember(kSlot1, boxes);
  boxes[kFansField] = "7";
  // Cleared first, or the 999 already counted as read would still be expected beside the fans
  // edit.
  expected = {};
  expected[kFansField] = "7";
  EXPECT_EQ(lastRead.EditsFor(kSlot1, boxes), expected);

  lastRead.Forget();
  // The same target was accepted just above, so the refusal comes from Forget alone.
  EXPECT_NE(FailureOf([&] { lastRead.EditsFor(kSlot1, boxes); }), "no failure");
}

}  // namespace
}  // namespace quillmarch::window
