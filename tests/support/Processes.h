// Child processes for the tests of faults, with POSIX means (fork, setuid, SIGKILL).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillmarch::test {

// Runs `write(n)` in a child process for n = 1, 2, ... `runs`: the first `wholeRuns` to their
// end, to learn how long one takes here; each later one killed (SIGKILL) at a random moment
// up to twice that long, then `check(n)` in this process. Random from `seed`, so repeatable.
void KillAtRandomMoments(int runs, int wholeRuns, unsigned seed,
                         const std::function<void(int)>& write,
                         const std::function<void(int)>& check);

// As KillAtRandomMoments, with the program `commandLine(n)` names as the child (Windows,
// which has no fork): it is ended with TerminateProcess.
void KillCommandAtRandomMoments(int runs, int wholeRuns, unsigned seed,
                                const std::function<std::string(int)>& commandLine,
                                const std::function<void(int)>& check);

// Why a file's read-only mark does not refuse this process's writes here (Wine, which runs as
// root); none where it does, or where RunUnprivileged drops the rights that bypass it.
std::optional<std::string> PermissionsDoNotHold();

// Runs `work` in a child process; returns what it returned.
std::string RunInChild(const std::function<std::string()>& work);

// Runs `work` in a child process without root's rights (as "nobody" when run as root), so
// that file permissions hold; returns what it returned.
std::string RunUnprivileged(const std::function<std::string()>& work);

}  // namespace quillmarch::test
