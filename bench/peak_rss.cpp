// Runs a command and prints its peak resident size in KiB. A process started straight from a
// big one inherits that one's peak (Linux keeps it across exec), so the benchmark starts the
// command line through this small program.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: peak_rss COMMAND [ARG...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = dup2(STDERR_FILENO, STDOUT_FILENO);  // the command's output is not wanted
    (void)quiet;
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return 1;
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}
