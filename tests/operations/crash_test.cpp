// Every change of the command line killed at each of its file-changing system calls (strace
// injects SIGKILL at the Nth call), or made to fail there (EIO, ENOSPC: a failing or full
// disk), then the next command run: every copy of the slot is all as before the change or all
// as after it, and no temporary file, journal or half-made backup is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SteamTree.h"
#include "operations/Backups.h"
#include "operations/SlotPackage.h"
#include "operations/WriteSlot.h"

extern char** environ;

namespace quillmarch {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::SteamTree;

// The program found on PATH; "" where there is none.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', at), folders.size());
    const fs::path candidate = fs::path(folders.substr(at, end - at)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = end + 1;
  }
  return "";
}

// Runs a program with only HOME set (the tree's), its output thrown away; its wait status.
// LeakSanitizer cannot work under ptrace and would fail a sanitized build's run under strace:
// it is off for every run, the untraced ones too, so that all run alike.
int RunProgram(const std::vector<std::string>& arguments, const fs::path& home) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::string homeVariable = "HOME=" + home.string();
  std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0";
  char* envp[] = {homeVariable.data(), sanitizer.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// What the game reads of the tree: every row of the store, every cloud file.
std::map<std::string, std::string> Entries(const SteamTree& tree) { return tree.Entries(); }

// The files a finished command must not leave: temporary files, journals (SQLite's too),
// half-made backups.
std::vector<std::string> Leftovers(const SteamTree& tree) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(tree.dir().path())) {
    const std::string name = entry.path().filename().string();
    const bool temporary = name.ends_with(".quillmarch-new");
    const bool journal = name == kJournalFile;
    const bool halfMade = name.starts_with(".") && name.ends_with(".partial");
    const bool storeJournal = name.ends_with(".localstorage-journal") && fs::file_size(entry) > 0;
    if (temporary || journal || halfMade || storeJournal) left.push_back(entry.path().string());
  }
  return left;
}

struct CrashCase {
  const char* name;
  // What the tree holds before the command: a Write, an export file, as the case needs.
  void (*prepare)(const SteamTree& tree);
  std::vector<std::string> (*command)(const SteamTree& tree);
  friend void PrintTo(const CrashCase& crash, std::ostream* os) { *os << crash.name; }
};

std::string ExportFile(const SteamTree& tree) {
  return (tree.dir().path() / "company.gdtsave").string();
}

const CrashCase kCases[] = {
    {"Write", [](const SteamTree&) {},
     [](const SteamTree&) {
       return std::vector<std::string>{"write", "--cash", "5"};
     }},
    {"Staff", [](const SteamTree&) {},
     [](const SteamTree&) {
       return std::vector<std::string>{"write", "--staff", "0", "--speed", "300"};
     }},
    {"Set", [](const SteamTree&) {},
     [](const SteamTree&) {
       return std::vector<std::string>{"set", "company.researchPoints=7", "company.name=\"Set\""};
     }},
    {"Unlock",
     [](const SteamTree& tree) {
       // A company with the lists the game reads, which unlock changes.
       SaveEdits edits;
       const JsonSpan company = test::FindValue(test::kLoadableSave, ParseJsonPath("company")).span;
       edits.values.push_back(
           {"company", test::kLoadableSave.substr(company.begin, company.end - company.begin)});
       edits.unloadable = true;
       WriteSlot(tree.Location(), Slot::k1, edits, tree.Backups());
     },
     [](const SteamTree&) {
       return std::vector<std::string>{"unlock", "--topic", "Zombies", "--research", "AI"};
     }},
    {"Copy", [](const SteamTree&) {},
     [](const SteamTree&) {
       return std::vector<std::string>{"copy", "--slot", "1", "--to", "4"};
     }},
    {"Import",
     [](const SteamTree& tree) { ExportSlot(tree.Location(), Slot::k1, ExportFile(tree)); },
     [](const SteamTree& tree) {
       // The tree's save is a company alone, no save the load check passes.
       return std::vector<std::string>{"import", ExportFile(tree), "--slot", "2", "--force"};
     }},
    {"Restore",
     [](const SteamTree& tree) {
       WriteSlot(tree.Location(), Slot::k1, test::CashAndName("5", "Crashed"), tree.Backups());
     },
     [](const SteamTree&) { return std::vector<std::string>{"restore"}; }},
    // A restore that empties a slot again removes the rows and files the copy made.
    {"RestoreOfACopy",
     [](const SteamTree& tree) {
       PlaceSlot(tree.Location(), Slot::k4, PackSlot(tree.Location(), Slot::k1), false,
                 tree.Backups());
     },
     [](const SteamTree&) { return std::vector<std::string>{"restore"}; }},
};

class CrashTest : public testing::TestWithParam<CrashCase> {
 protected:
  // A tree as the case's command meets it.
  std::unique_ptr<SteamTree> Fresh() const {
    auto tree = SteamTree::Usual();
    GetParam().prepare(*tree);
    return tree;
  }
  // The command line of the case's command on `tree`.
  std::vector<std::string> Arguments(const SteamTree& tree) const {
    std::vector<std::string> all{QUILLMARCH_CLI};
    for (std::string& argument : GetParam().command(tree)) all.push_back(std::move(argument));
    return all;
  }
  // The case's command on `tree` run under strace, which traces `call`, does `inject` to it
  // ("signal=KILL:when=3") and writes its trace to `trace`; the command's wait status.
  int RunTraced(const std::string& strace, const std::string& call, const std::string& inject,
                const std::string& trace, const SteamTree& tree) const {
    std::vector<std::string> traced{strace,
                                    "-f",
                                    "-qq",
                                    "-o",
                                    trace,
                                    "-e",
                                    "trace=" + call,
                                    "-e",
                                    "inject=" + call + ":" + inject};
    for (std::string& argument : Arguments(tree)) traced.push_back(std::move(argument));
    return RunProgram(traced, tree.dir().path() / "home");
  }
  // The two states a cut or failed command may leave once the next command has run: what
  // the tree held before the command, and after it ran whole.
  void RunWhole() {
    const auto tree = Fresh();
    before_ = Entries(*tree);
    const int status = RunProgram(Arguments(*tree), tree->dir().path() / "home");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the command itself fails";
    after_ = Entries(*tree);
    ASSERT_NE(before_, after_);
  }
  // The next command run on `tree`: every copy is all old or all new, and nothing is left.
  void ExpectOldOrNew(const SteamTree& tree, const std::string& where) const {
    RunProgram({QUILLMARCH_CLI, "slots"}, tree.dir().path() / "home");
    const std::map<std::string, std::string> now = Entries(tree);
    EXPECT_TRUE(now == before_ || now == after_) << where << " leaves the copies mixed";
    EXPECT_EQ(Leftovers(tree), std::vector<std::string>{}) << where;
  }

  std::map<std::string, std::string> before_;
  std::map<std::string, std::string> after_;
};

TEST_P(CrashTest, KilledAtEveryFileChangeLeavesEveryCopyOldOrNew) {
  const std::string strace = OnPath("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: the crash test does not run";
  const CrashCase& crash = GetParam();
  ASSERT_NO_FATAL_FAILURE(RunWhole());
  int killed = 0;
  for (const char* call : {"rename", "unlink", "fsync", "fdatasync", "write", "pwrite64"}) {
    for (int n = 1;; ++n) {
      const auto tree = Fresh();
      const int status =
          RunTraced(strace, call, "signal=KILL:when=" + std::to_string(n), "/dev/null", *tree);
      const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      ASSERT_TRUE(finished || WIFSIGNALED(status) ||
                  (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL))
          << call << " " << n << ": status " << status;
      // The next command finishes or puts back what the killed one left.
      ExpectOldOrNew(*tree,
                     std::string(crash.name) + " killed at " + call + " " + std::to_string(n));
      if (finished) break;
      ++killed;
      if (testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(killed, 0);
  std::cout << crash.name << ": killed at " << killed << " system calls\n";
}

// What strace makes a call do: fail with `error` at its `when`th call ("3"), or at every call
// from then on ("3+"), so that putting back meets the same failure.
struct Injection {
  const char* call;
  const char* error;
  bool fromThenOn;
};

constexpr Injection kInjections[] = {
    {"write", "EIO", false},       {"write", "ENOSPC", false}, {"pwrite64", "EIO", false},
    {"pwrite64", "ENOSPC", false}, {"fsync", "EIO", false},    {"fdatasync", "EIO", false},
    {"rename", "EIO", false},      {"unlink", "EIO", false},   {"fsync", "EIO", true},
    {"rename", "EACCES", true},    {"write", "ENOSPC", true},
};

TEST_P(CrashTest, FailedAtEveryFileChangeLeavesEveryCopyOldOrNew) {
  const std::string strace = OnPath("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: the fault test does not run";
  const CrashCase& crash = GetParam();
  ASSERT_NO_FATAL_FAILURE(RunWhole());
  int failed = 0;
  for (const Injection& injection : kInjections) {
    const std::string call = injection.call;
    for (int n = 1;; ++n) {
      const auto tree = Fresh();
      const fs::path trace = tree->dir().path() / "trace";
      const int status =
          RunTraced(strace, call,
                    "error=" + std::string(injection.error) + ":when=" + std::to_string(n) +
                        (injection.fromThenOn ? "+" : ""),
                    trace.string(), *tree);
      const std::string where = std::string(crash.name) + " with " + call + " " +
                                std::to_string(n) + (injection.fromThenOn ? "+" : "") +
                                " failing (" + injection.error + ")";
      // A failure is reported, never a crash.
      ASSERT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1))
          << where << ": status " << status;
      const bool injected = ReadFileBytes(trace.string()).find("(INJECTED)") != std::string::npos;
      fs::remove(trace);
      // The next command finishes or puts back what the failed one left.
      ExpectOldOrNew(*tree, where);
      if (!injected) break;  // no such call: every one was tried
      failed += WEXITSTATUS(status) == 1 ? 1 : 0;
      if (testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(failed, 0);
  std::cout << crash.name << ": failed at " << failed << " system calls\n";
}

INSTANTIATE_TEST_SUITE_P(Commands, CrashTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CrashCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace quillmarch
