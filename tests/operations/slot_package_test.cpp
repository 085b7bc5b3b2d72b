// A slot packed as the game shares one, and its export file.
#include <gtest/gtest.h>

#include "SteamTree.h"
#include "operations/SlotPackage.h"
#include "save/SlotHeader.h"
#include "save/SlotMove.h"
#include "system/Files.h"

namespace quillmarch::test {
namespace {

std::string HeaderNamed(std::string_view name) {
  return Replaced(Header(kDate), R"("name":"Studio")", "\"name\":\"" + std::string(name) + "\"");
}

std::string SaveOf(std::string_view uid, std::string_view cash) {
  return R"({"slot":1,"company":{"uid":")" + std::string(uid) + R"(","name":"Studio","cash":)" +
         std::string(cash) + "}}";
}

// The save and snapshots the game loads (the cloud's where it holds one), the header its load
// screen shows, and only the snapshots of the same company.
TEST(PackSlot, TheGamesViewOfTheSlotAndItsCompanysSnapshots) {
  const SteamTree tree({{"slot_1", Utf16(SaveOf("u1", "1"))},
                        {"general", Utf16(General(HeaderNamed("Local"), 5))},
                        {"slot_1L1", Utf16(SaveOf("u1", "11"))},
                        {"slot_1L2", Utf16(SaveOf("other", "12"))},
                        {"slot_1L4", std::string()}},
                       {{"slot_1", SaveOf("u1", "2")},
                        {"slot_1L3", SaveOf("u1", "13")},
                        {"general", General(HeaderNamed("Cloud"), 6)}});
  const SlotExport packed = PackSlot(tree.Location(), Slot::k1);
  EXPECT_EQ(packed.main.save, SaveOf("u1", "2"));
  ASSERT_TRUE(packed.main.header);
  EXPECT_EQ(ReadHeaderFacts(*packed.main.header).name, "Cloud");
  ASSERT_TRUE(packed.snapshots[0]);
  EXPECT_EQ(packed.snapshots[0]->save, SaveOf("u1", "11"));
  EXPECT_FALSE(packed.snapshots[1]);  // another company's
  ASSERT_TRUE(packed.snapshots[2]);
  EXPECT_EQ(packed.snapshots[2]->save, SaveOf("u1", "13"));
  EXPECT_FALSE(packed.snapshots[3]);  // empty

  // The file gives every text back as it was stored.
  const TempDir out;
  const std::string file = out.File("out.gdtsave");
  const ExportResult exported = ExportSlot(tree.Location(), Slot::k1, file);
  EXPECT_EQ(exported.company, "Cloud");
  EXPECT_EQ(exported.snapshots, 2);
  const SlotExport read = ReadExport(*ReadWholeFile(file), file);
  EXPECT_EQ(read.main.save, packed.main.save);
  EXPECT_EQ(read.main.header, packed.main.header);
  EXPECT_EQ(read.snapshots[2]->save, packed.snapshots[2]->save);

  // A file that is there already stays as it is.
  const std::string before = *ReadWholeFile(file);
  EXPECT_EQ(
      FailureOf([&] { ExportSlot(tree.Location(), Slot::k1, file); }),
      "The file \"" + file + "\" exists already: name another with --out. Nothing was changed.");
  EXPECT_EQ(*ReadWholeFile(file), before);
  EXPECT_EQ(FailureOf([&] { ExportSlot(tree.Location(), Slot::k2, file + "2"); }),
            "Slot 2 holds no save.");
}

struct NameCase {
  const char* company;
  const char* file;
};

class ExportFileNameTest : public testing::TestWithParam<NameCase> {};

// The company's name makes the file's, never a path: separators, dots and other marks become
// '_', and a name cut short ends at a character's start.
TEST_P(ExportFileNameTest, FromTheCompanysName) {
  SlotExport slot;
  slot.slot = Slot::k3;
  slot.main.header = R"({"name":")" + std::string(GetParam().company) + R"("})";
  EXPECT_EQ(ExportFileName(slot), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportFileNameTest,
    testing::Values(NameCase{"Farto Games", "Farto Games-slot3.gdtsave"},
                    NameCase{"../../etc/passwd", "______etc_passwd-slot3.gdtsave"},
                    NameCase{"Студия Ёж", "Студия Ёж-slot3.gdtsave"},
                    NameCase{"  ", "save-slot3.gdtsave"},
                    NameCase{"a\\\\b:c*?", "a_b_c__-slot3.gdtsave"},
                    NameCase{"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ",  // 31 x 2 bytes: cut to 30
                             "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ-slot3.gdtsave"}));

}  // namespace
}  // namespace quillmarch::test
