// Writes that meet other processes, full disks and kills must leave the save whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Processes.h"
#include "TestSupport.h"
#include "encoding/ConvertText.h"
#include "operations/Journal.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/SlotPackage.h"
#include "operations/WriteSlot.h"
#include "store/Store.h"

namespace quillmarch {
namespace {

using test::At;
using test::FailureOf;
using test::ReadFileBytes;
using test::TempDir;
using test::Utf16;

// A save of about 200 KB, so that a write takes long enough to be killed halfway.
std::string SaveWithCash(std::string_view cash) {
  std::string staff;
  for (int i = 0; i < 1500; ++i) {
    if (i > 0) staff += ',';
    staff += R"({"id":)" + std::to_string(i) +
             R"(,"name":"Staff member","speedF":0.5,"researchF":0.25,"salary":12000})";
  }
  return R"({"company":{"name":"Kill Test","cash":)" + std::string(cash) +
         R"(,"fans":10,"staff":[)" + staff + "]}}";
}

// Edits that change the cash of a save made by SaveWithCash.
FieldEdits CashEdit(int cash) {
  FieldEdits edits;
  edits[kCashField] = std::to_string(cash);
  return edits;
}

// Another process holding the store: the game, or the browser.
class OtherProcess {
 public:
  enum class Lock { kRead, kWrite, kExclusive };

  // `name`: the process's name, as /proc gives it; the test program's own without one.
  OtherProcess(const std::string& path, Lock lock, const char* name = nullptr) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      if (name != nullptr) prctl(PR_SET_NAME, name);
      sqlite3* db = nullptr;
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
      const char* sql = lock == Lock::kRead    ? "BEGIN; SELECT count(*) FROM ItemTable;"
                        : lock == Lock::kWrite ? "BEGIN IMMEDIATE;"
                                               : "BEGIN EXCLUSIVE;";
      const char status = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : 0;
      (void)!write(ready[1], &status, 1);
      char ignored = 0;
      (void)!read(release[0], &ignored, 1);  // until the test lets go
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char status = 0;
    locked_ = read(ready[0], &status, 1) == 1 && status == 1;
    close(ready[0]);
  }
  ~OtherProcess() {
    close(release_);
    waitpid(pid_, nullptr, 0);
  }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

struct LockCase {
  const char* name;
  OtherProcess::Lock lock;
  const char* readFailure;  // empty: Read works
  friend void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
};

class LockedStoreTest : public testing::TestWithParam<LockCase> {};

// A Write refuses any store another process holds open: the game would overwrite the edit.
TEST_P(LockedStoreTest, ReportsAndChangesNothing) {
  const LockCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("store.localstorage");
  CreateStore(path, {{"slot_1", Utf16(SaveWithCash("1"))}});
  const std::string before = ReadFileBytes(path);
  {
    OtherProcess game(path, c.lock, "Game Dev Tycoon");
    ASSERT_TRUE(game.locked());
    const std::string read = FailureOf([&] { ReadSlot(At(path), Slot::k1); });
    if (*c.readFailure)
      EXPECT_TRUE(read.ends_with(c.readFailure)) << read;
    else
      EXPECT_EQ(read, "no failure");
    const std::string write =
        FailureOf([&] { WriteSlot(At(path), Slot::k1, CashEdit(2), dir.File("backups")); });
    EXPECT_EQ(write.rfind("The game is running: process ", 0), 0U) << write;
    EXPECT_NE(write.find("Close the game first"), std::string::npos) << write;
  }
  {
    // Any other program is named for what it is, not called the game.
    OtherProcess browser(path, c.lock, "sqlitebrowser");
    ASSERT_TRUE(browser.locked());
    const std::string write =
        FailureOf([&] { WriteSlot(At(path), Slot::k1, CashEdit(2), dir.File("backups")); });
    EXPECT_EQ(write.rfind("Another program, process ", 0), 0U) << write;
    EXPECT_NE(write.find(" (sqlitebrowser), holds the game's save store open"), std::string::npos)
        << write;
  }
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("backups")));
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockedStoreTest,
    testing::Values(LockCase{"ReadLock", OtherProcess::Lock::kRead, ""},
                    LockCase{"WriteLock", OtherProcess::Lock::kWrite, ""},
                    LockCase{"ExclusiveLock", OtherProcess::Lock::kExclusive,
                             "is in use by another program; close the game first\nSQLite: PRAGMA "
                             "SYNCHRONOUS=NORMAL;: database is locked"}),
    [](const testing::TestParamInfo<LockCase>& p) { return std::string(p.param.name); });

// The editor's own programs hold the store only while a command runs: no game to close.
TEST(LockedStore, AnotherQuillmarchIsNamedAsSuch) {
  TempDir dir;
  const std::string path = dir.File("store.localstorage");
  CreateStore(path, {{"slot_1", Utf16(SaveWithCash("1"))}});
  const std::string before = ReadFileBytes(path);
  {
    OtherProcess other(path, OtherProcess::Lock::kRead, "quillmarch-cli");
    ASSERT_TRUE(other.locked());
    const std::string write =
        FailureOf([&] { WriteSlot(At(path), Slot::k1, CashEdit(2), dir.File("backups")); });
    EXPECT_EQ(write.rfind("Another Quillmarch (process ", 0), 0U) << write;
    EXPECT_NE(write.find(") is using the store. Wait until it is done, then try again."),
              std::string::npos)
        << write;
  }
  EXPECT_EQ(ReadFileBytes(path), before);
}

// Runs `work` in a child process after `prepare`, and hands back what it returned.
std::string InChild(const std::function<void()>& prepare,
                    const std::function<std::string()>& work) {
  return test::RunUnprivileged([&] {
    prepare();
    return work();
  });
}

TEST(StoreFaults, FullDiskFailsTheWriteAndChangesNothing) {
  TempDir dir;
  // Writable for anyone: only the disk is full here.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const std::string path = dir.File("store.localstorage");
  CreateStore(path, {{"slot_1", Utf16(SaveWithCash("1"))}});
  std::filesystem::permissions(path, std::filesystem::perms::all);
  const std::string before = ReadFileBytes(path);
  // No file may grow, as on a full disk: the backup cannot be written, so nothing else is.
  const std::string message = InChild(
      [] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{0, 0};
        setrlimit(RLIMIT_FSIZE, &limit);
      },
      [&] {
        return FailureOf([&] { WriteSlot(At(path), Slot::k1, CashEdit(2), dir.File("backups")); });
      });
  EXPECT_EQ(
      message.rfind("Cannot take the backup in \"" + dir.File("backups") + "\": Cannot write", 0),
      0U)
      << message;
  EXPECT_NE(message.find("File too large. Nothing was changed."), std::string::npos) << message;
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(StoreFaults, FolderThatTakesNoJournalFailsTheWriteAndChangesNothing) {
  TempDir dir;
  const std::filesystem::path folder = dir.path() / "locked-folder";
  std::filesystem::create_directory(folder);
  const std::string path = (folder / "store.localstorage").string();
  CreateStore(path, {{"slot_1", Utf16(SaveWithCash("1"))}});
  std::filesystem::permissions(path, std::filesystem::perms::all);
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
  const std::string before = ReadFileBytes(path);
  // Backups go where anyone may write; only the store's folder refuses.
  const std::filesystem::path backups = dir.path() / "backups";
  std::filesystem::create_directory(backups);
  std::filesystem::permissions(backups, std::filesystem::perms::all);
  const std::string message = test::RunUnprivileged([&] {
    return FailureOf([&] { WriteSlot(At(path), Slot::k1, CashEdit(2), backups.string()); });
  });
  // Refused before the backup: SQLite's journal is a new file in the store's folder.
  EXPECT_EQ(message, test::NothingChanged("Cannot write in the folder \"" + folder.string() +
                                          "\": it is read-only"));
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_TRUE(std::filesystem::is_empty(backups));
}

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::string result = "no answer";
  sqlite3_exec(
      db, "PRAGMA integrity_check;",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] != nullptr ? values[0] : "NULL";
        return 0;
      },
      &result, nullptr);
  sqlite3_close(db);
  return result;
}

TEST(CrashSafety, WriteKilledAtRandomMomentsLeavesTheOldOrTheNewSaveWhole) {
  TempDir dir;
  const std::string path = dir.File("store.localstorage");
  CreateStore(path, {{"slot_1", Utf16(SaveWithCash("0"))}});
  int current = 5;  // after the five whole runs
  int keptOld = 0;
  int tookNew = 0;
  test::KillAtRandomMoments(
      200, 5, 20261215,
      [&](int cash) { WriteSlot(At(path), Slot::k1, CashEdit(cash), dir.File("backups")); },
      [&](int cash) {
        ASSERT_EQ(IntegrityCheck(path), "ok") << "run " << cash;
        // What the next command does first: a change cut short is put back.
        FinishInterruptedChanges(dir.File("backups"));
        const std::vector<StoreRow> rows = ReadAllRows(path);
        ASSERT_EQ(rows.size(), 1U);
        const std::string text = ConvertText(*rows[0].value, "UTF-16LE", "UTF-8");
        if (text == SaveWithCash(std::to_string(cash))) {
          current = cash;
          ++tookNew;
        } else {
          ASSERT_EQ(text, SaveWithCash(std::to_string(current))) << "run " << cash;
          ++keptOld;
        }
      });
  RecordProperty("kept_old", keptOld);
  RecordProperty("took_new", tookNew);
  // Kills that all landed before or all after the write would prove nothing.
  EXPECT_GT(keptOld, 0);
  EXPECT_GT(tookNew, 0);
}

// An export file (for import and diff --against-file alike) is read whole only where it is a
// plain file of a size a save can have: a folder, a FIFO (which would wait for a writer for
// ever) and a device (/dev/zero never ends) are refused before a byte is read, and so is a file
// bigger than any save, each naming the file.
TEST(PlainFiles, OnlyAPlainFileOfASaveSizeIsReadWhole) {
  const TempDir dir;
  const std::string fifo = dir.File("pipe.gdtsave");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = dir.File("huge.gdtsave");
  std::ofstream{huge}.close();
  std::filesystem::resize_file(huge, (std::uintmax_t{1} << 30) + 1);  // sparse: no disk used
  const std::string notFile =
      "is no plain file (a FIFO, a device or a socket): only a file is read";
  const struct {
    std::string file;
    std::string refusal;
  } kCases[] = {
      {dir.path().string(), "\"" + dir.path().string() + "\" is a folder, not a file"},
      {fifo, "\"" + fifo + "\" " + notFile},
      {"/dev/zero", "\"/dev/zero\" " + notFile},
      {huge, "\"" + huge + "\" holds 1073741825 bytes, more than the 1073741824 this editor reads"},
      {dir.File("missing"), "Cannot read \"" + dir.File("missing") + "\": there is no such file"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(FailureOf([&] { ReadExportFile(c.file); }), c.refusal + ". Nothing was changed.");
}

}  // namespace
}  // namespace quillmarch
