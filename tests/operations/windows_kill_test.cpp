// A Write ended at any moment on Windows (TerminateProcess, as the task manager or a shutdown
// ends it) leaves the store whole, with the old save or the new one.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "Processes.h"
#include "TestSupport.h"
#include "encoding/ConvertText.h"
#include "operations/Journal.h"
#include "store/Store.h"
#include "system/Environment.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::Utf16;

std::string SaveWithCash(int cash) {
  std::string staff;
  for (int i = 0; i < 1500; ++i)
    staff += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"speedF":0.5})";
  return R"({"company":{"name":"Kill","cash":)" + std::to_string(cash) + R"(,"staff":[)" + staff +
         "]}}";
}

// The command line program beside this test program's folder: build/src/cli.
std::string CliPath() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return Utf8FromPath(fs::path(self).parent_path().parent_path() / "src" / "cli" /
                      "quillmarch-cli.exe");
}

TEST(CrashSafety, WriteEndedAtRandomMomentsLeavesTheOldOrTheNewSave) {
  TempDir dir;
  const std::string store = dir.File("store.localstorage");
  CreateStore(store, {{"slot_1", Utf16(SaveWithCash(0))}});
  // The backups go to the test's own folder.
  SetEnvironmentVariableW(L"LOCALAPPDATA", dir.path().wstring().c_str());
  const std::string cli = CliPath();
  int current = 3;  // after the three whole runs
  int keptOld = 0;
  int tookNew = 0;
  test::KillCommandAtRandomMoments(
      40, 3, 20261216,
      [&](int cash) {
        return "\"" + cli + "\" write --path \"" + store + "\" --cash " + std::to_string(cash);
      },
      [&](int cash) {
        // What the next command does first: a change cut short is put back (a store committed
        // before the kill but whose journal is still there included); then as the game reads it.
        FinishInterruptedChanges(Environment::Current());
        Store(store).LastRow("slot_1");
        const std::vector<StoreRow> rows = ReadAllRows(store);
        ASSERT_EQ(rows.size(), 1U);
        const std::string text = ConvertText(*rows[0].value, "UTF-16LE", "UTF-8");
        if (text == SaveWithCash(cash)) {
          current = cash;
          ++tookNew;
        } else {
          ASSERT_EQ(text, SaveWithCash(current)) << "run " << cash;
          ++keptOld;
        }
      });
  RecordProperty("kept_old", keptOld);
  RecordProperty("took_new", tookNew);
  EXPECT_GT(keptOld + tookNew, 0);
}

}  // namespace
}  // namespace quillmarch
