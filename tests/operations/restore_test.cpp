// Restore on Steam trees: entries deleted since, damaged backups, backups taken from another
// folder, and a slot that now holds another company's save.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "SteamTree.h"
#include "common/Fingerprint.h"
#include "common/Sha256.h"
#include "operations/Journal.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/WriteSlot.h"

namespace quillmarch::test {
namespace {

// Only the cash field is set, so a write with these edits asks for no other change. The tests
// write "5" over the 70000 of the usual save, which lets one read of the cash tell the written
// state from the restored one.
FieldEdits CashOf(std::string cash) {
  FieldEdits edits;
  edits[kCashField] = std::move(cash);
  return edits;
}

// Works through SQLite directly and not through Store, as a change made behind the editor's back.
// The condition is pasted into the statement as it stands, so the caller brings its own quotes
// around keys. With no transaction opened, the delete is committed by the time sqlite3_exec
// returns.
void DeleteRows(const std::string& store, const std::string& where) {
  sqlite3* db = nullptr;
  sqlite3_open(store.c_str(), &db);
  sqlite3_exec(db, ("DELETE FROM ItemTable WHERE " + where).c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Gives the path of a file inside the backup's folder: one of its copies, by the name the manifest
// lists, or the manifest itself.
std::string BackupCopy(const Backup& backup, std::string_view name) {
  return (fs::path(backup.folder) / name).string();
}

TEST(Restore, MakesEntriesDeletedSinceAgainAndSaysWhatItPutBack) {
  const auto tree = SteamTree::Usual();
  // Taken before the write, so the comparison after the restore covers the edit and the deletions
  // alike.
  const std::map<std::string, std::string> original = tree->Entries();
  const WriteResult written = WriteSlot(tree->Location(), Slot::k1, CashOf("5"), tree->Backups());
  // The save, its plain header and the cloud save are all gone now, so the restore has to insert
  // rows and create a file; updating what is there would not be enough.
  DeleteRows(tree->Location().storePath, "key IN ('slot_1', '1')");
  fs::remove(fs::path(*tree->Location().cloudFolder) / "slot_1");

  const RestoreResult restored = RestoreBackup(tree->Backups(), {written.backup->id});
  EXPECT_EQ(tree->Entries(), original);
  EXPECT_EQ(restored.changedFiles.size(), 3U);  // the store, the cloud save and `general`
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k1).values[kCashField], "70000");
}

TEST(Restore, RefusesADamagedBackupNamingTheFile) {
  const auto tree = SteamTree::Usual();
  const WriteResult written = WriteSlot(tree->Location(), Slot::k1, CashOf("5"), tree->Backups());
  // Taken after the write: a refused restore must leave the edited slot, cash 5, and not the
  // original one.
  const std::map<std::string, std::string> before = tree->Entries();
  // The SHA-256 of each sound copy, as backups of versions 3 to 5 give them.
  std::map<std::string, std::string> sha256;
  // Must run while the copies are still sound. The map goes from the digest the manifest holds now
  // to the SHA-256 of the same bytes, so that the manifest can be rewritten further down by plain
  // text replacement.
  for (const BackupFile& file : written.backup->files) {
    Sha256 digest;
    digest.Add(ReadFileBytes(BackupCopy(*written.backup, file.name)));
    sha256[file.digest] = digest.HexDigest();
  }
  const std::string cloudCopy = BackupCopy(*written.backup, "cloud-slot_1");
  // One byte more is enough to break both the digest and the JSON. The temporary stream closes at
  // the end of the statement, so the byte is on disk before the restore reads the copy.
  std::ofstream(cloudCopy, std::ios::binary | std::ios::app) << "x";

  const std::string failure =
      FailureOf([&] { RestoreBackup(tree->Backups(), {written.backup->id}); });
  EXPECT_TRUE(failure.starts_with("The backup's copy \"" + cloudCopy + "\"")) << failure;
  EXPECT_TRUE(failure.ends_with("Nothing was changed.")) << failure;
  EXPECT_EQ(tree->Entries(), before);

  // A backup from before the digests is checked as the game would read it: as JSON.
  const std::string manifest = BackupCopy(*written.backup, "manifest.txt");
  std::string text = ReadFileBytes(manifest);
  const std::string whole = text;
  // Version 2 has neither the closing "end" line nor a digest column, so both go along with the
  // number. The loop takes out each digest with its tab, which moves the fields after it one
  // column to the left.
  text = Replaced(Replaced(text, "quillmarch backup 6", "quillmarch backup 2"), "\nend\n", "\n");
  for (const BackupFile& file : written.backup->files)
    text = Replaced(text, file.digest + "\t", "");
  std::ofstream(manifest, std::ios::binary | std::ios::trunc) << text;
  EXPECT_EQ(FailureOf([&] { RestoreBackup(tree->Backups(), {written.backup->id}); }),
            "The backup's copy \"" + cloudCopy +
                "\" is damaged: the slot's entries in it are not JSON. Nothing was changed.");
  EXPECT_EQ(tree->Entries(), before);

  // Backups of versions 3 to 5 give each copy's SHA-256, and are checked by it.
  std::string version5 = Replaced(whole, "quillmarch backup 6", "quillmarch backup 5");
  // Starts from the whole manifest, not the version 2 text, because the digest column and the
  // "end" line have to stay; just the digests' values are exchanged.
  for (const auto& [fingerprint, digest] : sha256)
    version5 = Replaced(version5, fingerprint + "\t", digest + "\t");
  std::ofstream(manifest, std::ios::binary | std::ios::trunc) << version5;
  // The " of " after the name tells this refusal from the JSON one above, which goes on with "is
  // damaged", so the test sees that the digest was what caught the byte.
  EXPECT_TRUE(FailureOf([&] {
                RestoreBackup(tree->Backups(), {written.backup->id});
              }).starts_with("The backup's copy \"" + cloudCopy + "\" of "));
  EXPECT_EQ(tree->Entries(), before);
  // Dropping the last byte takes the added "x" off again. The manifest is still the version 5 one,
  // so the restore that follows also shows that sound copies pass the SHA-256 check.
  const std::string damaged = ReadFileBytes(cloudCopy);
  std::ofstream(cloudCopy, std::ios::binary | std::ios::trunc)
      << damaged.substr(0, damaged.size() - 1);
  RestoreBackup(tree->Backups(), {written.backup->id});
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k1).values[kCashField], "70000");
}

TEST(Restore, DamagedBackupsAreListedWithTheReasonAndNeverChosen) {
  const auto tree = SteamTree::Usual();
  const WriteResult written = WriteSlot(tree->Location(), Slot::k1, CashOf("5"), tree->Backups());
  // The name is dated far ahead, so this backup is listed first, before the one just taken. A
  // plain restore that simply took the first entry would pick it.
  const fs::path broken = fs::path(tree->Backups()) / "20991231T000000.000Z-slot_1";
  fs::create_directories(broken);
  std::ofstream(broken / "manifest.txt", std::ios::binary)
      << "quillmarch backup 3\nslot\t1\nnonsense\n";

  // A manifest cut short: what it lists may be only part of what was backed up.
  const std::string manifest = written.backup->folder + "/manifest.txt";
  const std::string whole = ReadFileBytes(manifest);
  // Cuts from the first line that starts with "cloud", which drops the cloud files and the closing
  // "end" line. The lines that remain can be read, so the reason given is the cut and not a bad
  // line.
  std::ofstream(manifest, std::ios::binary | std::ios::trunc)
      << whole.substr(0, whole.find("\ncloud"));
  EXPECT_EQ(ListBackups(tree->Backups())[1].damage, "its manifest.txt is cut short");
  // The manifest is made whole again so that one sound backup exists for the plain restore below.
  std::ofstream(manifest, std::ios::binary | std::ios::trunc) << whole;

  const std::vector<Backup> backups = ListBackups(tree->Backups());
  ASSERT_EQ(backups.size(), 2U);
  EXPECT_EQ(backups[0].damage, "line 3 of its manifest.txt cannot be read");
  EXPECT_FALSE(backups[1].damage);
  // Without an ID the damaged newest backup is passed over for the next sound one. Named by its
  // ID, as below, it is refused, and no other is taken in its place.
  EXPECT_EQ(RestoreBackup(tree->Backups(), {}).restored.id, written.backup->id);
  EXPECT_EQ(FailureOf([&] { RestoreBackup(tree->Backups(), {backups[0].id}); }),
            "The backup \"" + backups[0].folder +
                "\" is damaged: line 3 of its manifest.txt cannot be read. Nothing was changed.");
}

// A backup that lost its store's copy says so, naming the file it lacks; a plain restore whose
// every backup a Write took is damaged says that, naming the newest and what is wrong.
TEST(Restore, ALostCopyOrEveryBackupDamagedIsSaid) {
  const auto tree = SteamTree::Usual();
  const WriteResult written = WriteSlot(tree->Location(), Slot::k1, CashOf("5"), tree->Backups());
  const std::map<std::string, std::string> before = tree->Entries();
  const BackupFile& store = *StoreFileOf(*written.backup);
  const std::string copy = BackupCopy(*written.backup, store.name);
  // Kept so that the copy can be put back: the second half needs the manifest to be the one thing
  // wrong.
  const std::string bytes = ReadFileBytes(copy);
  fs::remove(copy);
  EXPECT_EQ(FailureOf([&] { RestoreBackup(tree->Backups(), {written.backup->id}); }),
            "The backup \"" + written.backup->folder + "\" has lost its copy of \"" +
                store.originalPath + "\" (\"" + copy +
                "\" is not there), so it cannot be restored. Nothing was changed.");
  std::ofstream(copy, std::ios::binary) << bytes;

  const std::string manifest = written.backup->folder + "/manifest.txt";
  const std::string whole = ReadFileBytes(manifest);
  std::ofstream(manifest, std::ios::binary | std::ios::trunc)
      << whole.substr(0, whole.find("\ncloud"));
  // The tree has a single backup, so with its manifest cut there is nothing older to fall back on.
  EXPECT_EQ(FailureOf([&] { RestoreBackup(tree->Backups(), {}); }),
            "The newest backup a Write took, \"" + written.backup->folder +
                "\", is damaged: its manifest.txt is cut short; no backup a Write took is sound. "
                "Name another with its ID (quillmarch-cli backups lists them). Nothing was "
                "changed.");
  EXPECT_EQ(tree->Entries(), before);
}

// Folders a and b each hold a store at the same relative path. The write runs in a and the restore
// in b, so a backup that kept the path as typed would overwrite b's store.
TEST(Restore, ABackupTakenWithARelativePathGoesBackToThatFile) {
  TempDir dir;
  // The current folder belongs to the whole process, so it is put back before the expectations.
  // FailureOf catches a failed restore as text, so that one does not skip the step.
  const fs::path here = fs::current_path();
  for (const char* folder : {"a/v1", "b/v1"}) {
    fs::create_directories(dir.path() / folder);
    CreateStore((dir.path() / folder / "s.db").string(), {{"slot_1", Utf16(kSave)}});
  }
  const std::string backups = dir.File("backups");
  fs::current_path(dir.path() / "a");
  const WriteResult written = WriteSlot(At("v1/s.db"), Slot::k1, CashOf("5"), backups);
  fs::current_path(dir.path() / "b");
  const std::string other = ReadFileBytes("v1/s.db");
  const std::string failure = FailureOf([&] { RestoreBackup(backups, {written.backup->id}); });
  fs::current_path(here);
  EXPECT_EQ(failure, "no failure");
  EXPECT_EQ(ReadSlot(At(dir.File("a/v1/s.db")), Slot::k1).values[kCashField], "70000");
  EXPECT_EQ(ReadFileBytes(dir.File("b/v1/s.db")), other);
}

TEST(Restore, ASlotThatNowHoldsAnotherCompanyIsNamedAsSuch) {
  const auto tree = SteamTree::Usual();
  const WriteResult written = WriteSlot(tree->Location(), Slot::k1, CashOf("5"), tree->Backups());
  // The player started another company and the game saved it in slot 1, with an older clock.
  const std::string older = "2018-01-11T10:00:00.000Z";
  // The date is older than the backup's, so a check for later play alone would let the restore
  // through; the different name has to stop it.
  const std::string other = Replaced(Header(older), R"("name":"Studio")", R"("name":"Other")");
  {
    // Only the headers change, in the plain key and both `general`s, while the save texts stay as
    // written. The scope closes the store before the restore opens it.
    Store store(tree->Location().storePath);
    store.UpdateValue("1", Utf16(other));
    store.UpdateValue("general", Utf16(General(other, 330)));
  }
  std::ofstream(fs::path(*tree->Location().cloudFolder) / "general", std::ios::binary)
      << General(other, 331);
  EXPECT_EQ(FailureOf([&] { RestoreBackup(tree->Backups(), {written.backup->id}); }),
            test::NothingChanged("Slot 1 now holds another save (\"Other\", saved " + older +
                                 ") than this backup (\"Studio\", saved " + kDate +
                                 "); restoring it would replace that save."));
}

}  // namespace
}  // namespace quillmarch::test

namespace quillmarch::test {
namespace {

// A backup names a cloud file the change was to make: read back, it is still absent, and
// putting the change back removes the file the change made, and the backup with it.
TEST(Backups, AFileThatWasNotThereIsRemovedWhenPutBack) {
  const TempDir dir;
  const std::string store = dir.File("store.localstorage");
  const std::string made = dir.File("slot_2");
  CreateStore(store, {{"slot_2", Utf16(kSave)}});
  // The last field marks the cloud file as absent, so it has no copy, and its copy name is empty.
  const Backup taken = CreateBackup(
      dir.File("backups"), Slot::k2, BackupReason::kWrite,
      {{BackupFile::Kind::kStore, "store", store, ""},
       {BackupFile::Kind::kCloud, "", made, "", true}},
      std::nullopt, [&](const Backup& backup) {
        // The journal names the store and the fingerprint the new file will have once the change
        // is made. It is left in place here, which is why the backup reads back as unfinished.
        return JournalText({backup.files[0].originalPath, {}, {{made, Fingerprint::Of("{}")}}});
      });
  const std::vector<Backup> listed = ListBackups(dir.File("backups"));
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_FALSE(listed[0].damage);
  ASSERT_EQ(listed[0].files.size(), 2U);
  EXPECT_TRUE(listed[0].files[1].absent);
  EXPECT_EQ(listed[0].files[1].originalPath, made);
  CheckBackupWhole(listed[0]);

  EXPECT_TRUE(listed[0].unfinished);

  // Exactly the bytes whose fingerprint the journal gives, as if the change had stopped after
  // making this file. The store was never changed, so putting back must leave its bytes alone.
  std::ofstream(made) << "{}";
  const std::string storeBytes = ReadFileBytes(store);
  EXPECT_EQ(PutBackChange(listed[0]), PutBackOutcome::kPutBack);
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_EQ(ReadFileBytes(store), storeBytes);
  EXPECT_FALSE(std::filesystem::exists(taken.folder));
}

}  // namespace
}  // namespace quillmarch::test
