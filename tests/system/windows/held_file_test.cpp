// A file another program holds for a moment (an antivirus, an indexer, the Steam client): the
// change waits for it as SQLite does, and a file held for good fails, naming it.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "common/Failure.h"
#include "system/Files.h"
#include "system/GameProcess.h"

// After the editor's own headers: <windows.h> makes ReplaceFile a name of ReplaceFileW, which
// the editor's ReplaceFile must not become.
#include "system/windows/Retry.h"
#undef ReplaceFile

namespace quillmarch {
namespace {

// Opens the file with no sharing at all, as a scanner may.
HANDLE Hold(const std::string& path) {
  return CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

class HeldFile : public testing::Test {
 protected:
  void TearDown() override {
    TransientRetryObserver() = nullptr;
    if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
  }
  // A file of the folder holding `bytes`, held by another program; its path.
  std::string HeldFileOf(std::string_view name, std::string_view bytes) {
    const std::string path = dir_.File(name);
    ReplaceFile(path, bytes);
    held_ = Hold(path);
    EXPECT_NE(held_, INVALID_HANDLE_VALUE);
    return path;
  }
  // The holder lets go when the code says it tries again for the `at`th time.
  void LetGoAt(int at) {
    TransientRetryObserver() = [this, at](int tries) {
      retries_ = tries;
      if (tries == at && held_ != INVALID_HANDLE_VALUE) {
        CloseHandle(held_);
        held_ = INVALID_HANDLE_VALUE;
      }
    };
  }

  test::TempDir dir_;
  HANDLE held_ = INVALID_HANDLE_VALUE;
  int retries_ = 0;
};

TEST_F(HeldFile, IsReplacedOnceItsHolderLetsGo) {
  const std::string path = HeldFileOf("slot_1", "old");
  LetGoAt(2);
  ReplaceFile(path, "new");
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(retries_, 2);
}

TEST_F(HeldFile, HeldForGoodFailsNamingTheFile) {
  const std::string path = HeldFileOf("slot_1", "old");
  LetGoAt(kTransientTries + 1);  // never
  const std::string failure = test::FailureOf([&] { ReplaceFile(path, "new"); });
  EXPECT_NE(failure.find("Cannot write \"" + path + "\""), std::string::npos) << failure;
  EXPECT_EQ(retries_, kTransientTries);
  CloseHandle(held_);
  held_ = INVALID_HANDLE_VALUE;
  EXPECT_EQ(ReadWholeFile(path), "old");
}

TEST_F(HeldFile, TheGameClosedCheckWaitsForAMomentsHolder) {
  const std::string path = HeldFileOf("store.localstorage", "store");
  LetGoAt(1);
  EXPECT_NO_THROW(CheckGameClosed(path));
  held_ = Hold(path);
  LetGoAt(kTransientTries + 1);
  EXPECT_NE(test::FailureOf([&] {
              CheckGameClosed(path);
            }).find("The game or another program holds the game's save store open"),
            std::string::npos);
}

}  // namespace
}  // namespace quillmarch
