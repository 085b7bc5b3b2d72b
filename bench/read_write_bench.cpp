// Read and Write of one slot at three sizes, each beside the bare SQLite work of the same
// command: no editor can do less. Prints, per size, the time, the ratio to the bare work, the
// time per MB, the peak memory of the command in this process (C++ heap plus SQLite's own) and
// the peak resident size of quillmarch-cli doing the same command.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>

#include "StoreWriter.h"
#include "encoding/ConvertText.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/WriteSlot.h"
#include "system/Memory.h"

// Heap use, counted here so that every benchmark can report its peak.
namespace {
std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};

void* Allocate(std::size_t size) {
  auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (block == nullptr) throw std::bad_alloc();
  *block = size;
  const std::size_t now = g_current += size;
  std::size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  auto* block =
      reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
  g_current -= *block;
  std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }

namespace {

using quillmarch::ConvertText;

constexpr double kMiB = 1024.0 * 1024.0;

// A real save's text: slot 1 of the game's store when it is at hand, else the demo save.
std::string BaseSave() {
  const std::filesystem::path source = QUILLMARCH_SOURCE_DIR;
  const std::filesystem::path shared =
      source / ".." / "shared" / "fixtures" / "steam-save.localstorage";
  if (std::filesystem::exists(shared)) {
    for (const quillmarch::StoreRow& row : quillmarch::ReadAllRows(shared.string())) {
      if (row.key == "slot_1") return ConvertText(*row.value, "UTF-16LE", "UTF-8");
    }
  }
  return quillmarch::ReadSaveJson((source / "assets" / "demo" / "demo-save.json").string());
}

// A valid save whose stored value is at least `bytes` long: the real save with copies of
// itself in an extra array member.
std::string SaveOfSize(std::size_t bytes) {
  const std::string base = BaseSave();
  std::string text = base.substr(0, base.size() - 1) + ",\"quillmarchPadding\":[";
  bool first = true;
  while (text.size() * 2 < bytes) {
    if (!first) text += ',';
    text += base;
    first = false;
  }
  return text + "]}";
}

struct BenchStore {
  std::string path;
  std::size_t valueSize;
  std::string cash;  // as the save holds it
};

// The stores and backups of this run; removed when it ends.
std::filesystem::path BenchFolder() {
  return std::filesystem::temp_directory_path() / ("quillmarch-bench-" + std::to_string(getpid()));
}

const BenchStore& StoreOfSize(std::size_t bytes) {
  static std::map<std::size_t, BenchStore> stores;
  auto found = stores.find(bytes);
  if (found != stores.end()) return found->second;
  const std::filesystem::path folder = BenchFolder();
  std::filesystem::create_directories(folder);
  const std::string path = (folder / (std::to_string(bytes) + ".localstorage")).string();
  const std::string value = ConvertText(SaveOfSize(bytes), "UTF-8", "UTF-16LE");
  std::filesystem::remove(path);
  quillmarch::CreateStore(path, {{"slot_1", value}});
  const std::string cash = *quillmarch::ReadSlot({path, std::nullopt}, quillmarch::Slot::k1)
                                .values[quillmarch::kCashField];
  return stores.emplace(bytes, BenchStore{path, value.size(), cash}).first->second;
}

// Where the benchmark's Writes keep their backups.
std::string BackupFolder() { return (BenchFolder() / "backups").string(); }

void StartMeasuring() {
  g_peak = g_current.load();
  sqlite3_memory_highwater(1);
}

// The peak resident size, in bytes, of quillmarch-cli running with `args`; 0 when it fails.
// Its backups go to the benchmark's own folder, not to the home folder.
double CliPeakResident(const std::vector<std::string>& args) {
  std::string command = "XDG_DATA_HOME='" + BackupFolder() + "' '" + QUILLMARCH_PEAK_RSS_PATH +
                        "' '" + QUILLMARCH_CLI_PATH + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  long kib = 0;
  if (std::fscanf(pipe, "%ld", &kib) != 1) kib = 0;
  pclose(pipe);
  return static_cast<double>(kib) * 1024.0;
}

void Report(benchmark::State& state, const BenchStore& store,
            const std::vector<std::string>& cliArgs) {
  const double peak =
      static_cast<double>(g_peak.load()) + static_cast<double>(sqlite3_memory_highwater(0));
  const auto value = static_cast<double>(store.valueSize);
  state.counters["value_MB"] = value / kMiB;
  state.counters["peak_MB"] = peak / kMiB;
  state.counters["peak_x"] = peak / value;
  if (!cliArgs.empty()) {
    const double resident = CliPeakResident(cliArgs);
    state.counters["rss_MB"] = resident / kMiB;
    state.counters["rss_x"] = resident / value;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(store.valueSize));
}

struct Connection {
  explicit Connection(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  }
  ~Connection() { sqlite3_close(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* db = nullptr;
};

// Bare SQLite: open the store, read the slot's blob whole, close.
std::size_t ReadBlobBare(sqlite3* db) {
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "select value from ItemTable where key like 'slot_1'", -1, &query,
                     nullptr);
  std::size_t size = 0;
  while (sqlite3_step(query) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_blob(query, 0));
    size = static_cast<std::size_t>(sqlite3_column_bytes(query, 0));
  }
  sqlite3_finalize(query);
  return size;
}

void BM_ReadBare(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  StartMeasuring();
  for (auto _ : state) {
    const Connection connection(store.path);
    benchmark::DoNotOptimize(ReadBlobBare(connection.db));
  }
  Report(state, store, {});
}

void BM_Read(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  StartMeasuring();
  for (auto _ : state)
    benchmark::DoNotOptimize(quillmarch::ReadSlot(location, quillmarch::Slot::k1));
  Report(state, store, {"read", "--path", store.path});
}

// Bare SQLite: the read, then one UPDATE that binds new bytes of the same size. The bytes
// differ from the stored ones on every page, so that SQLite writes every page, as it must
// for an edit that changes a value's length.
void BM_WriteBare(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  std::string first;
  {
    const Connection connection(store.path);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(connection.db, "select value from ItemTable where key like 'slot_1'", -1,
                       &query, nullptr);
    sqlite3_step(query);
    first.assign(static_cast<const char*>(sqlite3_column_blob(query, 0)),
                 static_cast<std::size_t>(sqlite3_column_bytes(query, 0)));
    sqlite3_finalize(query);
  }
  std::string second = first;
  for (std::size_t i = 0; i < second.size(); i += 1000) second[i] = static_cast<char>(~second[i]);
  StartMeasuring();
  bool flip = false;
  for (auto _ : state) {
    const Connection connection(store.path);
    ReadBlobBare(connection.db);
    const std::string& bytes = (flip = !flip) ? second : first;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(connection.db, "UPDATE ItemTable SET value = ? WHERE key like 'slot_1'", -1,
                       &update, nullptr);
    sqlite3_bind_blob64(update, 1, bytes.data(), bytes.size(), SQLITE_STATIC);
    sqlite3_step(update);
    sqlite3_finalize(update);
  }
  Report(state, store, {});
}

void BM_Write(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  quillmarch::FieldEdits edits;
  StartMeasuring();
  bool flip = false;
  for (auto _ : state) {
    // Every write changes the cash, so the occurrences are looked for over the whole text.
    edits[quillmarch::kCashField] = (flip = !flip) ? "123456789" : store.cash;
    quillmarch::WriteSlot(location, quillmarch::Slot::k1, edits, BackupFolder());
  }
  Report(state, store, {"write", "--path", store.path, "--cash", flip ? "999" : "123456789"});
  edits[quillmarch::kCashField] = store.cash;  // as the next run expects it
  quillmarch::WriteSlot(location, quillmarch::Slot::k1, edits, BackupFolder());
}

constexpr std::int64_t kSizes[] = {414198, 8 << 20, 64 << 20};

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t size : kSizes) benchmark->Arg(size);
  benchmark->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
}

BENCHMARK(BM_ReadBare)->Apply(Sizes);
BENCHMARK(BM_Read)->Apply(Sizes);
BENCHMARK(BM_WriteBare)->Apply(Sizes);
BENCHMARK(BM_Write)->Apply(Sizes);

// Keeps every run so that the summary can set each command beside its baseline.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) runs_[run.benchmark_name()] = run;
  }

  void PrintSummary() const {
    std::printf("\n%-8s %9s %10s %10s %7s %10s %9s %7s %8s %6s\n", "command", "value MB", "time ms",
                "bare ms", "ratio", "ms per MB", "peak MB", "peak x", "RSS MB", "RSS x");
    for (const char* command : {"Read", "Write"}) {
      for (const std::int64_t size : kSizes) {
        std::string suffix = "/";
        suffix += std::to_string(size);
        suffix += "/min_time:1.000/real_time";
        const auto run = Find("BM_" + std::string(command) + suffix);
        const auto base = Find("BM_" + std::string(command) + "Bare" + suffix);
        if (run == runs_.end() || base == runs_.end()) continue;
        const double ms = run->second.GetAdjustedRealTime();
        const double baseMs = base->second.GetAdjustedRealTime();
        const double mb = run->second.counters.at("value_MB");
        const auto& counters = run->second.counters;
        std::printf("%-8s %9.2f %10.2f %10.2f %7.2f %10.2f %9.1f %7.2f %8.1f %6.2f\n", command, mb,
                    ms, baseMs, ms / baseMs, ms / mb, counters.at("peak_MB").value,
                    counters.at("peak_x").value, counters.at("rss_MB").value,
                    counters.at("rss_x").value);
      }
    }
  }

 private:
  // The median of repeated runs where there is one.
  std::map<std::string, Run>::const_iterator Find(const std::string& name) const {
    const auto median = runs_.find(name + "_median");
    return median != runs_.end() ? median : runs_.find(name);
  }

  std::map<std::string, Run> runs_;
};

}  // namespace

int main(int argc, char** argv) {
  // As the programs do; QUILLMARCH_BENCH_DEFAULT_MALLOC=1 measures glibc's defaults instead.
  if (std::getenv("QUILLMARCH_BENCH_DEFAULT_MALLOC") == nullptr)
    quillmarch::KeepLargeBlocksForReuse();
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(BenchFolder(), ignored);
  return 0;
}
