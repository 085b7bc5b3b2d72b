// A slot packed as the game shares one, and its export file.
#include <gtest/gtest.h>

#include <fstream>

#include "SteamTree.h"
#include "encoding/ConvertText.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/SlotCopies.h"
#include "operations/SlotDiff.h"
#include "operations/SlotPackage.h"
#include "operations/Slots.h"
#include "operations/WriteSlot.h"
#include "save/SlotHeader.h"
#include "save/SlotMove.h"
#include "system/Files.h"

namespace quillmarch::test {
namespace {

std::string HeaderNamed(std::string_view name) {
  return Replaced(Header(kDate), R"("name":"Studio")", "\"name\":\"" + std::string(name) + "\"");
}

std::string SaveOf(std::string_view uid, std::string_view cash, std::string_view name = "Studio") {
  return Loadable(R"({"slot":1,"company":{"uid":")" + std::string(uid) + R"(","name":")" +
                  std::string(name) + R"(","cash":)" + std::string(cash) + "}}");
}

// The save and snapshots the game loads (the cloud's where it holds one), the header its load
// screen shows, and only the snapshots of the same company.
TEST(PackSlot, TheGamesViewOfTheSlotAndItsCompanysSnapshots) {
  const SteamTree tree({{"slot_1", Utf16(SaveOf("u1", "1"))},
                        {"general", Utf16(General(HeaderNamed("Cloud"), 5))},
                        {"slot_1L1", Utf16(SaveOf("u1", "11"))},
                        {"slot_1L2", Utf16(SaveOf("other", "12"))},
                        {"slot_1L4", std::string()}},
                       {{"slot_1", SaveOf("u1", "70000", "Cloud")},
                        {"slot_1L3", SaveOf("u1", "13")},
                        {"general", General(HeaderNamed("Cloud"), 6)}});
  const SlotExport packed = PackSlot(tree.Location(), Slot::k1);
  EXPECT_EQ(packed.main.save, SaveOf("u1", "70000", "Cloud"));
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
  EXPECT_THROW(ExportSlot(tree.Location(), Slot::k1, file), ExportFileExists);
  EXPECT_EQ(FailureOf([&] { ExportSlot(tree.Location(), Slot::k1, file); }),
            "The file \"" + file + "\" exists already");
  EXPECT_EQ(*ReadWholeFile(file), before);
  EXPECT_EQ(FailureOf([&] { ExportSlot(tree.Location(), Slot::k2, file + "2"); }),
            "Slot 2 holds no save.");
}

// A save as the game writes one into slot 1: the slot in both places, its company's uid.
std::string GameSave(std::string_view name) {
  return Loadable(R"({"slot":1,"company":{"uid":"u1","slot":1,"name":")" + std::string(name) +
                  R"(","cash":70000,"fans":10,"staff":[]}})");
}

std::string InFour(std::string text) {
  text = Replaced(text, R"({"slot":1,)", R"({"slot":4,)");
  return Replaced(text, R"("slot":1,"name")", R"("slot":4,"name")");
}

// The Steam home's slot 1 with its snapshot of level 1, and a slot 4 that is empty everywhere.
std::unique_ptr<SteamTree> TreeWithSlotOne() {
  const std::string header = Replaced(HeaderNamed("Alpha"), "{", R"({"slot":1,)");
  return std::make_unique<SteamTree>(
      std::vector<StoreRow>{{"slot_1", Utf16(GameSave("Alpha"))},
                            {"1", Utf16(header)},
                            {"slot_1L1", Utf16(GameSave("Alpha"))},
                            {"general", Utf16(General(header, 7))}},
      std::map<std::string, std::string>{{"slot_1", GameSave("Alpha")},
                                         {"slot_1L1", GameSave("Alpha")},
                                         {"general", General(header, 8)}});
}

// Copied into slot 4, the company is there in every copy the game reads, named slot 4, with
// its snapshot; slot 1 stays as it was; restore empties slot 4 again in every copy.
TEST(PlaceSlot, ACopyLoadsInTheNewSlotAndRestoreEmptiesItAgain) {
  const auto tree = TreeWithSlotOne();
  const StoreLocation location = tree->Location();
  const std::map<std::string, std::string> before = tree->Entries();
  const PlaceResult placed =
      PlaceSlot(location, Slot::k4, PackSlot(location, Slot::k1), false, tree->Backups());
  EXPECT_EQ(placed.company, "Alpha");
  EXPECT_FALSE(placed.replaced);
  ASSERT_TRUE(placed.backup);

  {
    // Closed again before the next command: on Windows an open store is a running game.
    Store store(location.storePath);
    const SlotCopies four(store, location, Slot::k4);
    EXPECT_EQ(four.Loaded(), SaveCopy::kCloud);
    EXPECT_FALSE(four.CopiesDisagree());
    EXPECT_EQ(four.LoadedSaveUtf8(), InFour(GameSave("Alpha")));
    EXPECT_EQ(tree->StoreValue("slot_4"), InFour(GameSave("Alpha")));
    ASSERT_TRUE(four.ShownHeader());
    EXPECT_EQ(ReadHeaderFacts(four.ShownHeader()->text).name, "Alpha");
    EXPECT_NE(four.ShownHeader()->text.find(R"("slot":4)"), std::string::npos);
    EXPECT_EQ(GeneralHeader(*four.StoreGeneral(), Slot::k4),
              GeneralHeader(*four.CloudGeneral(), Slot::k4));
    EXPECT_EQ(tree->Cloud("slot_4L1"), InFour(GameSave("Alpha")));
    EXPECT_TRUE(SlotCopies(store, location, SlotEntry{Slot::k4, 2}).Empty());
  }
  const std::map<std::string, std::string> after = tree->Entries();
  for (const auto& [entry, value] : before) {
    if (entry.find("slot_1") != std::string::npos) {
      EXPECT_EQ(after.at(entry), value) << entry;
    }
  }

  // Without --replace a slot that holds a save stays as it is, and no backup is taken.
  const std::map<std::string, std::string> copied = tree->Entries();
  EXPECT_EQ(FailureOf([&] {
              PlaceSlot(location, Slot::k4, PackSlot(location, Slot::k1), false, tree->Backups());
            }),
            test::NothingChanged("Slot 4 holds a save of \"Alpha\""));
  EXPECT_THROW(PlaceSlot(location, Slot::k4, PackSlot(location, Slot::k1), false, tree->Backups()),
               SlotHoldsASave);
  EXPECT_EQ(tree->Entries(), copied);
  EXPECT_EQ(ListBackups(tree->Backups()).size(), 1U);

  RestoreBackup(tree->Backups(), {placed.backup->id, false});
  // Exactly as before the copy: no row, `general` member or cloud file that was not there.
  EXPECT_EQ(tree->Entries(), before);
  Store store(location.storePath);
  for (int level = 0; level <= kSnapshotLevels; ++level) {
    const SlotCopies entry(store, location, SlotEntry{Slot::k4, level});
    EXPECT_TRUE(entry.Empty()) << level;
    EXPECT_FALSE(entry.ShownHeader()) << level;
  }
}

// A copy of a company with fewer snapshots empties the replaced company's snapshot headers
// too, in the plain key and both `general`s: none of its snapshots shows on the load screen.
TEST(PlaceSlot, TheReplacedCompanysSnapshotHeadersAreEmptied) {
  const std::string header = Replaced(HeaderNamed("Alpha"), "{", R"({"slot":1,)");
  const std::string old = Replaced(HeaderNamed("Old"), "{", R"({"slot":4,)");
  std::string general = General(header, 7);
  for (const int level : {0, 3})
    general = *GeneralWithHeader(general, SlotEntry{Slot::k4, level}, old);
  const SteamTree tree({{"slot_1", Utf16(GameSave("Alpha"))},
                        {"1", Utf16(header)},
                        {"slot_4", Utf16(InFour(GameSave("Old")))},
                        {"4", Utf16(old)},
                        {"slot_4L3", Utf16(InFour(GameSave("Old")))},
                        {"4L3", Utf16(old)},
                        {"general", Utf16(general)}},
                       {{"slot_1", GameSave("Alpha")}, {"general", general}});
  const StoreLocation location = tree.Location();
  PlaceSlot(location, Slot::k4, PackSlot(location, Slot::k1), true, tree.Backups());
  Store store(location.storePath);
  const SlotCopies level3(store, location, SlotEntry{Slot::k4, 3});
  EXPECT_TRUE(level3.Empty());
  EXPECT_FALSE(level3.ShownHeader());
  EXPECT_EQ(tree.StoreValue("4L3"), "null");
  EXPECT_EQ(GeneralHeader(*level3.StoreGeneral(), SlotEntry{Slot::k4, 3}), std::nullopt);
  EXPECT_EQ(GeneralHeader(*level3.CloudGeneral(), SlotEntry{Slot::k4, 3}), std::nullopt);
}

// A slot that was empty before a copy and that the game has saved since is not emptied again
// without force: that would throw the play away.
TEST(PlaceSlot, RestoreOfACopyIntoAnEmptySlotRefusesWhereTheGameSavedItSince) {
  const auto tree = TreeWithSlotOne();
  const StoreLocation location = tree->Location();
  const PlaceResult placed =
      PlaceSlot(location, Slot::k4, PackSlot(location, Slot::k1), false, tree->Backups());
  ASSERT_TRUE(placed.backup);
  {
    // The game saves slot 4: its header gets the date of that save.
    Store store(location.storePath);
    store.SetValue("4", Utf16(Replaced(Replaced(HeaderNamed("Alpha"), "{", R"({"slot":4,)"), kDate,
                                       "2025-01-02T03:04:05.678Z")));
  }
  const std::map<std::string, std::string> saved = tree->Entries();
  EXPECT_EQ(FailureOf([&] {
              RestoreBackup(tree->Backups(), {placed.backup->id, false});
            }),
            test::NothingChanged(
                "The game saved slot 4 on 2025-01-02T03:04:05.678Z (\"Alpha\"), after this backup, "
                "which holds the slot empty; restoring it would empty the slot and throw that play "
                "away."));
  EXPECT_EQ(tree->Entries(), saved);
  const RestoreResult forced = RestoreBackup(tree->Backups(), {placed.backup->id, true});
  ASSERT_FALSE(forced.changes.empty());
  EXPECT_EQ(forced.changes.front().newValue, "(none)");
  Store store(location.storePath);
  EXPECT_TRUE(SlotCopies(store, location, Slot::k4).Empty());
}

// A restore that undid a copy is undone by its own backup without --force, into an empty slot
// and over a replaced one alike: the restore dated the header, the game saved nothing. The
// diff against the backup of an empty slot shows the whole save as new.
TEST(PlaceSlot, ARestoresOwnBackupUndoesItWithoutForce) {
  const auto tree = TreeWithSlotOne();
  const StoreLocation location = tree->Location();
  for (const bool replace : {false, true}) {
    // The second time slot 4 holds the first copy: made another company's, it is replaced.
    if (replace) WriteSlot(location, Slot::k4, test::CashAndName("5", "Beta"), tree->Backups());
    const std::map<std::string, std::string> before = tree->Entries();
    const PlaceResult placed =
        PlaceSlot(location, Slot::k4, PackSlot(location, Slot::k1), replace, tree->Backups());
    ASSERT_TRUE(placed.backup);
    const SlotDiff filled = DiffSlot(location, Slot::k4, {}, tree->Backups());
    EXPECT_EQ(filled.againstEmpty, !replace);
    const std::map<std::string, std::string> copied = tree->Entries();
    const RestoreResult undone = RestoreBackup(tree->Backups(), {placed.backup->id, false});
    EXPECT_EQ(tree->Entries(), before) << replace;
    ASSERT_TRUE(undone.backup);
    RestoreBackup(tree->Backups(), {undone.backup->id, false});
    EXPECT_EQ(tree->Entries(), copied) << replace;
  }
}

// A company exported from a store of another build (no `general`, no cloud) comes into a
// Steam home's slot 3 with its own name, cash and fans on the load screen.
TEST(PlaceSlot, AnExportFromAnotherBuildShowsInASteamSlot) {
  const TempDir other;
  const std::string otherStore = other.File("file__0.localstorage");
  // As the game's own import left it: the slot's name, a text, in both places.
  const std::string beta = Loadable(
      R"({"slot":"2","company":{"uid":"b2","slot":"2","name":"Beta","cash":5,"fans":6,"staff":[]}})");
  CreateStore(otherStore, {{"slot_2", Utf16(beta)},
                           {"2", Utf16(R"({"name":"Beta","cash":5,"fans":6,"slot":"2"})")}});
  const std::string file = other.File("beta.gdtsave");
  ExportSlot({otherStore, std::nullopt}, Slot::k2, file);
  const SlotExport package = ReadExport(*ReadWholeFile(file), file);

  const auto tree = TreeWithSlotOne();
  const PlaceResult placed = PlaceSlot(tree->Location(), Slot::k3, package, false, tree->Backups());
  EXPECT_EQ(placed.company, "Beta");
  const SlotSummary three = SummariseSlots(tree->Location()).at(2);
  EXPECT_FALSE(three.empty);
  EXPECT_FALSE(three.copiesDisagree);
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k3).values[kNameField], "Beta");
  EXPECT_EQ(tree->StoreValue("slot_3"), Replaced(Replaced(beta, R"("slot":"2")", R"("slot":"3")"),
                                                 R"("slot":"2")", R"("slot":"3")"));
  EXPECT_EQ(tree->Cloud("slot_3"), tree->StoreValue("slot_3"));

  // A save that comes without a header gets one: the slot's old header ("Alpha") would show
  // another company on the load screen.
  SlotExport headerless = package;
  headerless.main.header.reset();
  const PlaceResult replaced =
      PlaceSlot(tree->Location(), Slot::k1, headerless, true, tree->Backups());
  const SlotSummary one = SummariseSlots(tree->Location()).at(0);
  EXPECT_EQ(one.facts.name, "Beta");
  EXPECT_EQ(one.facts.cash, "5");
  EXPECT_FALSE(one.copiesDisagree);
  // Its backup's restore needs no --force: the slot holds what the import left.
  ASSERT_TRUE(replaced.backup);
  RestoreBackup(tree->Backups(), {replaced.backup->id, false});
  EXPECT_EQ(SummariseSlots(tree->Location()).at(0).facts.name, "Alpha");
}

// An export saved again by an editor that adds a byte-order mark, or writes UTF-16, is read as
// the same file; UTF-16 that is cut in a character is named for what it is.
TEST(ReadExportFile, TakesAByteOrderMarkAndUtf16) {
  SlotExport slot;
  slot.slot = Slot::k1;
  slot.main = {std::nullopt, GameSave("Ünïcode")};
  const std::string text = ExportText(slot);
  const TempDir dir;
  const auto file = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir.File(name), std::ios::binary) << bytes;
    return dir.File(name);
  };
  const std::string little = ConvertText(text, "UTF-8", "UTF-16LE");
  std::string big = little;
  for (std::size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
  for (const std::string& bytes : {"\xEF\xBB\xBF" + text, "\xFF\xFE" + little, "\xFE\xFF" + big}) {
    EXPECT_EQ(ReadExportFile(file("marked.gdtsave", bytes)).main.save, GameSave("Ünïcode"));
  }
  const std::string cut =
      file("cut.gdtsave", "\xFF\xFE" + ConvertText(text, "UTF-8", "UTF-16LE") + "\x3D");
  EXPECT_EQ(FailureOf([&] { ReadExportFile(cut); }),
            "The file \"" + cut +
                "\" is UTF-16 text that is damaged: it cannot be read. Nothing "
                "was changed.");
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
