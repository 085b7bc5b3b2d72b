/*
 * Runs work in forked children, to kill it midway or to run it without root's rights.
 * KillAtRandomMoments times whole runs first, then kills later ones at moments drawn from that
 * time and has `check` look at what is left. As root, RunUnprivileged goes through RunInChild,
 * whose pipe brings back the result, as a child's memory changes never reach the parent.
 */
#include "Processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace quillmarch::test {

void KillAtRandomMoments(int runs, int wholeRuns, unsigned seed,
                         const std::function<void(int)>& write,
                         const std::function<void(int)>& check) {
  const auto inChild = [&](int n) {
    const pid_t child = fork();
    if (child == 0) {
      // An exception must not leave this block, or the child's copy of the test program would go
      // on running tests.
      try {
        write(n);
      } catch (...) {
      }
      _exit(0);
    }
    return child;
  };
  // How long a whole run takes, child start included: the slowest of the first ones.
  std::chrono::microseconds whole{0};
  for (int n = 1; n <= wholeRuns; ++n) {
    const auto start = std::chrono::steady_clock::now();
    waitpid(inChild(n), nullptr, 0);
    whole = std::max(whole, std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - start));
  }
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> moment(0, whole.count() * 2);
  for (int n = wholeRuns + 1; n <= runs; ++n) {
    const pid_t child = inChild(n);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    check(n);
    if (testing::Test::HasFatalFailure()) return;
  }
}

std::string RunInChild(const std::function<std::string()>& work) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const std::string result = work();
    const char* at = result.data();
    std::size_t left = result.size();
    while (left > 0) {
      const ssize_t written = write(channel[1], at, left);
      if (written <= 0) break;
      at += written;
      left -= static_cast<std::size_t>(written);
    }
    _exit(0);
  }
  // While the parent holds a write end, read never reports the end and the loop below would hang.
  close(channel[1]);
  std::string result;
  char buffer[4096];
  ssize_t got = 0;
  // Read before waitpid: a result larger than the pipe holds blocks the child until someone reads.
  while ((got = read(channel[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<std::size_t>(got));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return result;
}

std::string RunUnprivileged(const std::function<std::string()>& work) {
  if (geteuid() != 0) return work();
  return RunInChild([&] {
    // The group goes first, as setuid takes away the right to change it.
    if (setgid(65534) != 0 || setuid(65534) != 0)
      return std::string("could not drop root's rights");
    return work();
  });
}

std::optional<std::string> PermissionsDoNotHold() { return std::nullopt; }

}  // namespace quillmarch::test
