/*
 * Kills child processes at random moments and finds out whether a read-only file refuses writes
 * here. Windows has no fork, so each run is a command line that Child starts, and `check` judges
 * it by what the command left behind. The first runs go to their end and set the time scale; the
 * later ones are killed, waited for and checked.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "Processes.h"
#include "system/Files.h"

namespace quillmarch::test {

// Windows has no rights to drop: the work runs here, and a file's read-only mark refuses it.
std::string RunUnprivileged(const std::function<std::string()>& work) { return work(); }

namespace {

// A started child process, ended (if it still runs) and closed when the object goes.
class Child {
 public:
  explicit Child(const std::string& commandLine) {
    // CreateProcessW may write into the command line it is given, so it needs a buffer that can
    // change.
    std::wstring line = PathFromUtf8(commandLine).wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process_))
      throw std::runtime_error("cannot start " + commandLine);
  }
  ~Child() {
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Wait() { WaitForSingleObject(process_.hProcess, INFINITE); }
  void Kill() {
    TerminateProcess(process_.hProcess, 1);
    // TerminateProcess only starts the end; after the wait the process is gone and no longer holds
    // files that `check` opens.
    Wait();
  }

 private:
  PROCESS_INFORMATION process_{};
};

}  // namespace

void KillCommandAtRandomMoments(int runs, int wholeRuns, unsigned seed,
                                const std::function<std::string(int)>& commandLine,
                                const std::function<void(int)>& check) {
  std::chrono::microseconds whole{0};
  for (int n = 1; n <= wholeRuns; ++n) {
    const auto start = std::chrono::steady_clock::now();
    Child(commandLine(n)).Wait();
    whole = std::max(whole, std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - start));
  }
  std::mt19937 random(seed);
  // Up to twice the slowest whole run: at 5000 microseconds the delays go from 0 to 10000, so some
  // kills may fall after the work is done.
  std::uniform_int_distribution<long long> moment(0, whole.count() * 2);
  for (int n = wholeRuns + 1; n <= runs; ++n) {
    Child child(commandLine(n));
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    child.Kill();
    check(n);
    if (testing::Test::HasFatalFailure()) return;
  }
}

std::optional<std::string> PermissionsDoNotHold() {
  namespace fs = std::filesystem;
  const fs::path probe = fs::temp_directory_path() / "quillmarch-read-only-probe";
  std::ofstream(probe) << "x";
  fs::permissions(probe, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const bool refused = !std::ofstream(probe, std::ios::app);
  // Windows deletes no file marked read-only, so the mark goes before the remove.
  fs::permissions(probe, fs::perms::owner_write, fs::perm_options::add);
  std::error_code ignored;
  fs::remove(probe, ignored);
  if (refused) return std::nullopt;
  return "a read-only file takes writes here (Wine runs as root): the fault cannot be made";
}

}  // namespace quillmarch::test
