// Faults a Write meets on Steam-build trees, made with POSIX means: permission bits (as an
// unprivileged user), a small private file system, and kills at random moments.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <set>

#include "Processes.h"
#include "SteamTree.h"
#include "common/Failure.h"
#include "operations/Journal.h"
#include "operations/Restore.h"
#include "operations/SlotPackage.h"
#include "operations/WriteSlot.h"

namespace quillmarch {
namespace {

namespace fs = std::filesystem;
using test::CashAndName;
using test::FailureOf;
using test::ReadFileBytes;
using test::SteamTree;
using test::Utf16;

// Every folder and file of the tree writable by anyone: only what a test then closes refuses.
void OpenToEveryone(const SteamTree& tree) {
  fs::permissions(tree.dir().path(), fs::perms::all);
  for (const auto& entry : fs::recursive_directory_iterator(tree.dir().path()))
    fs::permissions(entry.path(), fs::perms::all);
}

// The message of a Write to slot 1 by a user without root's rights; "no failure" if none.
std::string WriteUnprivileged(const SteamTree& tree) {
  const StoreLocation location = tree.Location();
  const std::string backups = tree.Backups();
  return test::RunUnprivileged([&] {
    return FailureOf([&] { WriteSlot(location, Slot::k1, CashAndName("1", "New"), backups); });
  });
}

TEST(SteamCopies, ReadOnlyCloudFolderIsRefusedBeforeAnythingChanges) {
  const auto tree = SteamTree::Usual();
  // Only the cloud folder refuses new files: the store and the backups take them.
  OpenToEveryone(*tree);
  const fs::path cloud = *tree->Location().cloudFolder;
  fs::permissions(cloud, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  const std::map<std::string, std::string> before = tree->Files();
  const std::string backups = tree->Backups();
  const std::string message = WriteUnprivileged(*tree);
  EXPECT_EQ(message, test::NothingChanged("Cannot write in the folder \"" + cloud.string() +
                                          "\": it is read-only"));
  EXPECT_EQ(tree->Files(), before);
  EXPECT_TRUE(ListBackups(backups).empty());
}

TEST(SteamCopies, ReadOnlyCloudFileIsRefusedBeforeAnythingChanges) {
  const auto tree = SteamTree::Usual();
  OpenToEveryone(*tree);
  const fs::path general = fs::path(*tree->Location().cloudFolder) / "general";
  fs::permissions(general, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::map<std::string, std::string> before = tree->Files();
  const std::string message = WriteUnprivileged(*tree);
  EXPECT_EQ(message,
            test::NothingChanged("Cannot write \"" + general.string() + "\": it is read-only"));
  EXPECT_EQ(tree->Files(), before);
}

// Runs `work` in a child whose cloud folder is a small file system with no room left; gives
// "skip" where no such private mount can be made here.
std::string WithFullCloudFolder(const SteamTree& tree, const std::function<std::string()>& work) {
  const StoreLocation location = tree.Location();
  return test::RunInChild([&]() -> std::string {
    // A small file system over the cloud folder, seen by this process only.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
      return "skip";
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(*location.cloudFolder))
      files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    if (mount("tmpfs", location.cloudFolder->c_str(), "tmpfs", 0, "size=64k") != 0) return "skip";
    for (const auto& [name, bytes] : files)
      std::ofstream(fs::path(*location.cloudFolder) / name, std::ios::binary) << bytes;
    {
      std::ofstream filler(fs::path(*location.cloudFolder) / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
             filler.flush()) {
      }
    }
    return work();
  });
}

// A cloud folder with no room left: the store is put back and the backup goes.
TEST(SteamCopies, FullCloudFolderLeavesEveryFileAndNoBackup) {
  const auto tree = SteamTree::Usual();
  const StoreLocation location = tree->Location();
  const std::string backups = tree->Backups();
  const std::string outcome = WithFullCloudFolder(*tree, [&] {
    const std::map<std::string, std::string> before = tree->Files();
    const std::string message =
        FailureOf([&] { WriteSlot(location, Slot::k1, CashAndName("1", "New"), backups); });
    return message + "\n" + (tree->Files() == before ? "unchanged" : "changed") + "\n" +
           std::to_string(ListBackups(backups).size());
  });
  if (outcome == "skip") GTEST_SKIP() << "no private mount of a small file system here";
  // The message names the player's file; the detail the call, its code and the temporary file.
  const std::string file = *location.cloudFolder + "/slot_1";
  EXPECT_EQ(outcome, "Cannot write \"" + file +
                         "\": No space left on device. Nothing was changed.\n(28) write(" + file +
                         ".quillmarch-new) - No space left on device\nunchanged\n0");
}

// A copy into a slot on a full disk: the files it made are removed again, the store is put
// back, and no backup stays.
TEST(SteamCopies, CopyOnAFullDiskLeavesEveryFileAndNoBackup) {
  const auto tree = SteamTree::Usual();
  const StoreLocation location = tree->Location();
  const std::string backups = tree->Backups();
  const std::string outcome = WithFullCloudFolder(*tree, [&] {
    const std::map<std::string, std::string> before = tree->Files();
    const std::string message = FailureOf(
        [&] { PlaceSlot(location, Slot::k4, PackSlot(location, Slot::k1), false, backups); });
    return message + "\n" + (tree->Files() == before ? "unchanged" : "changed") + "\n" +
           std::to_string(ListBackups(backups).size());
  });
  if (outcome == "skip") GTEST_SKIP() << "no private mount of a small file system here";
  // The message names the player's file; the detail the call, its code and the temporary file.
  const std::string file = *location.cloudFolder + "/slot_4";
  EXPECT_EQ(outcome, "Cannot write \"" + file +
                         "\": No space left on device. Nothing was changed.\n(28) write(" + file +
                         ".quillmarch-new) - No space left on device\nunchanged\n0");
}

// SIGKILL at any moment of a Write, then what the next command does first: the store and the
// cloud file hold the same save, the old or the new one, never half of either.
TEST(SteamCopies, WriteKilledAtRandomMomentsLeavesTheSlotOldOrNew) {
  std::string staff;
  for (int i = 0; i < 1500; ++i)
    staff += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"speedF":0.5})";
  const auto save = [&](int cash) {
    return R"({"company":{"name":"Kill","cash":)" + std::to_string(cash) + R"(,"staff":[)" + staff +
           "]}}";
  };
  const auto tree =
      std::make_unique<SteamTree>(std::vector<StoreRow>{{"slot_1", Utf16(save(0))}},
                                  std::map<std::string, std::string>{{"slot_1", save(0)}});
  const StoreLocation location = tree->Location();
  const std::string backups = tree->Backups();
  const std::string cloudSlot = *location.cloudFolder + "/slot_1";
  std::string old = save(3);  // after the three whole runs
  std::set<std::string> seen;
  test::KillAtRandomMoments(
      80, 3, 20261216,
      [&](int cash) {
        WriteSlot(location, Slot::k1, CashAndName(std::to_string(cash), "Kill"), backups);
      },
      [&](int cash) {
        FinishInterruptedChanges(backups);
        const std::string storeNow = tree->StoreValue("slot_1");
        ASSERT_EQ(ReadFileBytes(cloudSlot), storeNow) << "run " << cash;
        ASSERT_TRUE(storeNow == old || storeNow == save(cash)) << "run " << cash;
        seen.insert(storeNow == old ? "old" : "new");
        old = storeNow;
      });
  // Kills that all landed before or all after the writes would prove nothing.
  EXPECT_EQ(seen.size(), 2U);
}

// A cloud file kept as a symbolic link (to another disk, a synced folder) is written through:
// its target takes the new save and the link stays a link, on a Write and on its restore.
TEST(SteamCopies, ACloudFileThatIsALinkIsWrittenThrough) {
  const auto tree = SteamTree::Usual();
  const StoreLocation location = tree->Location();
  const fs::path link = fs::path(*location.cloudFolder) / "slot_1";
  const fs::path target = tree->dir().path() / "elsewhere" / "slot_1";
  fs::create_directories(target.parent_path());
  fs::rename(link, target);
  fs::create_symlink(target, link);
  const std::string old = ReadFileBytes(target.string());

  const WriteResult written =
      WriteSlot(location, Slot::k1, CashAndName("1", "Linked"), tree->Backups());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(ReadFileBytes(target.string()).find("\"Linked\""), std::string::npos);
  EXPECT_FALSE(fs::exists(target.string() + ".quillmarch-new"));

  RestoreBackup(tree->Backups(), {written.backup->id});
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(target.string()), old);
}

}  // namespace
}  // namespace quillmarch
