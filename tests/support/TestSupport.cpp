#include "TestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "encoding/ConvertText.h"

namespace quillmarch::test {

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quillmarch-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Others may enter, so a test can look at the files without root's rights.
  std::filesystem::permissions(
      path_, std::filesystem::perms::others_exec | std::filesystem::perms::others_read,
      std::filesystem::perm_options::add);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string Utf16(std::string_view utf8) { return ConvertText(utf8, "UTF-8", "UTF-16LE"); }

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

std::string Unhex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  return bytes;
}

std::optional<std::string> SharedStorePath() {
  const std::filesystem::path path = std::filesystem::path(QUILLMARCH_SOURCE_DIR) / ".." /
                                     "shared" / "fixtures" / "steam-save.localstorage";
  if (!std::filesystem::exists(path)) return std::nullopt;
  return path.string();
}

std::optional<std::string> CopyOfSharedStore(const TempDir& dir) {
  const std::optional<std::string> shared = SharedStorePath();
  if (!shared) return std::nullopt;
  const std::string copy = dir.File("steam-save.localstorage");
  std::filesystem::copy_file(*shared, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  return copy;
}

Environment HomeAt(const std::filesystem::path& home) {
  std::filesystem::create_directories(home);
  Environment environment;
  environment.system = HostSystem::kLinux;
  environment.variables["HOME"] = home.string();
  return environment;
}

void PlantStore(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  if (const std::optional<std::string> shared = SharedStorePath()) {
    std::filesystem::copy_file(*shared, path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    return;
  }
  CreateStore(path.string(),
              {{"slot_1", Utf16(R"({"company":{"name":"Farto Games","cash":110267383.736875}})")}});
}

void KillAtRandomMoments(int runs, int wholeRuns, unsigned seed,
                         const std::function<void(int)>& write,
                         const std::function<void(int)>& check) {
  const auto inChild = [&](int n) {
    const pid_t child = fork();
    if (child == 0) {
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

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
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
  close(channel[1]);
  std::string result;
  char buffer[4096];
  ssize_t got = 0;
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
    if (setgid(65534) != 0 || setuid(65534) != 0)
      return std::string("could not drop root's rights");
    return work();
  });
}

}  // namespace quillmarch::test
