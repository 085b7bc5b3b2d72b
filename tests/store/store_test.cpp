/*
 * Drives Store against real SQLite files in a temporary folder, both when it works and when
 * opening, reading or writing fails. Most tests create the file with MakeStore, open a Store on it
 * and read back through ValuesOf. Faults are made from outside: a second connection takes a lock
 * or drops the table, or bytes in the file are overwritten. Whether that happens before or after
 * the Store opens decides which statement the expected message names.
 */
#include "store/Store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "Processes.h"
#include "TestSupport.h"

namespace quillmarch {
namespace {

using test::FailureOf;
using test::TempDir;

// Failure messages quote the statement, so these must match the store's SQL to the letter. LIKE
// ignores ASCII case and takes the underscore as any one character, so slot_1 also matches SLOT_1
// and slotX1.
const std::string kQuery = "select value from ItemTable where key like \"slot_1\" order by rowid";
const std::string kUpdate = "UPDATE ItemTable SET value = ? WHERE key like \"slot_1\"";

std::vector<std::string> ValuesOf(Store& store, std::string_view key) {
  std::vector<std::string> values;
  store.ForEachValue(key, [&](std::string_view value) { values.emplace_back(value); });
  return values;
}

// A second connection to the store, as the game or the browser would hold it.
class OtherConnection {
 public:
  explicit OtherConnection(const std::string& path) {
    // Without SQLITE_OPEN_CREATE a missing file is not created, so the store must exist first.
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  }
  // Closing rolls back a transaction still open, which releases the lock a test took with BEGIN.
  ~OtherConnection() { sqlite3_close(db_); }
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;
  void Exec(const char* sql) {
    ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }

 private:
  sqlite3* db_ = nullptr;
};

class StoreTest : public testing::Test {
 protected:
  void MakeStore(const std::vector<StoreRow>& rows) { CreateStore(path_, rows); }

  // Must stay above path_, whose initializer calls it: members are initialized in the order they
  // are declared.
  TempDir dir_;
  std::string path_ = dir_.File("store.localstorage");
};

TEST_F(StoreTest, MissingFolderFailsToOpen) {
  const std::string path = dir_.File("no-such-folder/file__0.localstorage");
  EXPECT_EQ(FailureOf([&] { Store store(path); }),
            "Cannot open the store \"" + path + "\"\nSQLite: open: unable to open database file");
}

TEST_F(StoreTest, MissingFileFailsToOpenAndIsNotCreated) {
  EXPECT_EQ(FailureOf([&] { Store store(path_); }),
            "Cannot open the store \"" + path_ + "\"\nSQLite: open: unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(StoreTest, FileThatIsNoDatabaseFailsOnTheFirstPragma) {
  { std::ofstream(path_) << std::string(4096, 'x'); }
  EXPECT_EQ(FailureOf([&] { Store store(path_); }),
            "\"" + path_ +
                "\" is not a save store: it is no SQLite database\nSQLite: PRAGMA "
                "SYNCHRONOUS=NORMAL;: file is not a database");
}

TEST_F(StoreTest, DatabaseWithoutTheTableFailsTheQuery) {
  MakeStore({});
  { OtherConnection(path_).Exec("DROP TABLE ItemTable;"); }
  Store store(path_);
  EXPECT_EQ(FailureOf([&] { ValuesOf(store, "slot_1"); }),
            "\"" + path_ + "\" is not a save store: it has no table ItemTable\nSQLite: " + kQuery +
                ": no such table: ItemTable");
}

TEST_F(StoreTest, EmptyPathOpensAPrivateDatabaseThatHasNoTable) {
  Store store("");
  EXPECT_EQ(FailureOf([&] { ValuesOf(store, "slot_1"); }),
            "\"\" is not a save store: it has no table ItemTable\nSQLite: " + kQuery +
                ": no such table: ItemTable");
}

TEST_F(StoreTest, DamagedPageMetWhileTheQueryStepsFailsTheQuery) {
  // A value longer than a page continues on overflow pages; the first one is page 4.
  MakeStore({{"slot_1", std::string(20000, 'v')}});
  {
    // Opening with in and out together keeps the rest of the file; out alone would empty it.
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(3 * 4096);  // its first four bytes name the next overflow page
    // Page 4 starts at byte 3 * 4096 = 12288. The new number, 4294967295, lies far past the end of
    // the file, so reading the value breaks while opening the store still works.
    file.write("\xff\xff\xff\xff", 4);
  }
  Store store(path_);
  EXPECT_EQ(FailureOf([&] { ValuesOf(store, "slot_1"); }),
            "The store \"" + path_ + "\" is damaged: SQLite cannot read it\nSQLite: " + kQuery +
                ": database disk image is malformed");
}

TEST_F(StoreTest, QueryKeepsEveryByteAndEveryMatchingRowInTheLibrarysOrder) {
  // The explicit length keeps the zero bytes; without it the string would end after the a.
  const std::string withNul("a\0b\0\0", 5);
  MakeStore({{"slot_1", withNul},
             {"other", std::string("x")},
             {"SLOT_1", std::string()},
             {"slotX1", std::nullopt},
             {"slot_10", std::string("no")}});
  Store store(path_);
  // SLOT_1 gives the first empty string and slotX1, whose value is null, the second. slot_10 stays
  // out because the pattern has no wildcard at its end.
  EXPECT_EQ(ValuesOf(store, "slot_1"), (std::vector<std::string>{withNul, "", ""}));
  EXPECT_EQ(ValuesOf(store, "slot_3").size(), 0U);
}

TEST_F(StoreTest, UpdateRewritesEveryMatchingRowAndNoOther) {
  MakeStore({{"slot_1", std::string("old")},
             {"Slot_1", std::string("old")},
             {"slot_2", std::string("keep")}});
  Store store(path_);
  const std::string value("n\0ew", 4);
  store.UpdateValue("slot_1", value);
  store.UpdateValue("slot_3", "nothing matches");
  EXPECT_EQ(ValuesOf(store, "slot_1"), (std::vector<std::string>{value, value}));
  EXPECT_EQ(ValuesOf(store, "slot_2"), std::vector<std::string>{"keep"});
}

// A value of a megabyte or more is written in place through a blob handle, a piece at a time:
// every way of writing one keeps every byte, the last piece's odd size included.
TEST_F(StoreTest, BigValuesAreWrittenWholeByEveryWay) {
  MakeStore({{"slot_1", std::string("old")},
             {"Slot_1", std::string("old")},
             {"slot_2", std::string("keep")}});
  std::string big((3U << 20U) + 7U, '\0');
  // The first term repeats every 256 bytes, so i / 4096 is added to make neighbouring blocks
  // differ: byte 0 is 0, byte 4096 is 1. A piece written at the wrong block can then show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7U + i / 4096U);
  // The same length as big but shifted by one byte, so the two values cannot be mistaken for each
  // other.
  const std::string other = big.substr(1) + "!";
  Store store(path_);
  {
    StoreTransaction transaction(store, StoreTransaction::Kind::kImmediate);
    store.UpdateValue("slot_1", big);
    store.SetValue("slot_4", big);
    store.ReplaceRows("slot_2", {{"slot_2", other}, {"SLOT_2", std::string("small")}});
    transaction.Commit();
  }
  EXPECT_EQ(ValuesOf(store, "slot_1"), (std::vector<std::string>{big, big}));
  EXPECT_EQ(ValuesOf(store, "slot_4"), std::vector<std::string>{big});
  EXPECT_EQ(ValuesOf(store, "slot_2"), (std::vector<std::string>{other, "small"}));
}

TEST_F(StoreTest, ReadOnlyFileReadsButRefusesTheUpdate) {
  if (const std::optional<std::string> why = test::PermissionsDoNotHold()) GTEST_SKIP() << *why;
  MakeStore({{"slot_1", std::string("old")}});
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  // Root passes over permission bits, so the work runs without its rights. The child hands back
  // one string, hence the value read and the failure are joined with a bar.
  const std::string outcome = test::RunUnprivileged([&] {
    Store store(path_);
    std::string result = ValuesOf(store, "slot_1").at(0);
    return result + "|" + FailureOf([&] { store.UpdateValue("slot_1", "new"); });
  });
  EXPECT_EQ(outcome, "old|Cannot write \"" + path_ + "\": it is read-only\nSQLite: " + kUpdate +
                         ": attempt to write a readonly database");
}

TEST_F(StoreTest, StoreLockedBeforeOpenFailsOnThePragma) {
  MakeStore({{"slot_1", std::string("old")}});
  OtherConnection game(path_);
  game.Exec("BEGIN EXCLUSIVE;");
  EXPECT_EQ(FailureOf([&] { Store store(path_); }),
            "The store \"" + path_ +
                "\" is in use by another program; close the game first\nSQLite: PRAGMA "
                "SYNCHRONOUS=NORMAL;: database is locked");
}

TEST_F(StoreTest, LockMetWhileTheQuerySteps) {
  MakeStore({{"slot_1", std::string("old")}});
  Store store(path_);
  OtherConnection game(path_);
  game.Exec("BEGIN EXCLUSIVE;");
  EXPECT_EQ(FailureOf([&] { ValuesOf(store, "slot_1"); }),
            "The store \"" + path_ +
                "\" is in use by another program; close the game first\nSQLite: " + kQuery +
                ": database is locked");
}

TEST_F(StoreTest, WriteLockHeldElsewhereFailsTheUpdateAndChangesNothing) {
  MakeStore({{"slot_1", std::string("old")}});
  {
    Store store(path_);
    ValuesOf(store, "slot_1");
    OtherConnection game(path_);
    // IMMEDIATE takes the write lock but still lets others read, so only the update is refused.
    game.Exec("BEGIN IMMEDIATE;");
    EXPECT_EQ(FailureOf([&] { store.UpdateValue("slot_1", "new"); }),
              "The store \"" + path_ +
                  "\" is in use by another program; close the game first\nSQLite: " + kUpdate +
                  ": database is locked");
  }
  // The block above has closed both connections, so this reads what the file really holds.
  Store store(path_);
  EXPECT_EQ(ValuesOf(store, "slot_1"), std::vector<std::string>{"old"});
}

TEST_F(StoreTest, TransactionWithoutCommitChangesNothing) {
  MakeStore({{"slot_1", std::string("old")}});
  Store store(path_);
  {
    // Leaving the block without Commit must undo the update, so the braces are part of the test.
    StoreTransaction transaction(store, StoreTransaction::Kind::kImmediate);
    store.UpdateValue("slot_1", "new");
  }
  EXPECT_EQ(ValuesOf(store, "slot_1"), std::vector<std::string>{"old"});
  {
    StoreTransaction transaction(store, StoreTransaction::Kind::kImmediate);
    store.UpdateValue("slot_1", "new");
    transaction.Commit();
  }
  EXPECT_EQ(ValuesOf(store, "slot_1"), std::vector<std::string>{"new"});
}

TEST_F(StoreTest, SlotKeyInDoubleQuotesIsTakenAsText) {
  // Builds with SQLITE_DQS=0 refuse double-quoted strings unless the connection allows them;
  // the store allows them on every connection.
  MakeStore({{"slot_1", std::string("v")}});
  Store store(path_);
  EXPECT_EQ(ValuesOf(store, "slot_1"), std::vector<std::string>{"v"});
}

}  // namespace
}  // namespace quillmarch
