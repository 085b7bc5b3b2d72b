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
#include <utility>

#include "BenchWork.h"
#include "StoreWriter.h"
#include "encoding/ConvertText.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/SlotPackage.h"
#include "operations/Slots.h"
#include "operations/WriteSlot.h"
#include "save/JsonDiff.h"
#include "save/JsonPath.h"
#include "save/JsonTree.h"
#include "system/Memory.h"
#include "window/AllValues.h"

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
using quillmarch::bench::BenchStore;
using quillmarch::bench::BlobOf;
using quillmarch::bench::Connection;
using quillmarch::bench::MakeBenchStore;
using quillmarch::bench::MakeCopyStore;
using quillmarch::bench::ReadBlobBare;
using quillmarch::bench::SourceSlot;
using quillmarch::bench::WriteBlobBare;

constexpr double kMiB = 1024.0 * 1024.0;

// The stores and backups of this run; removed when it ends.
std::filesystem::path BenchFolder() {
  return std::filesystem::temp_directory_path() / ("quillmarch-bench-" + std::to_string(getpid()));
}

const BenchStore& StoreOfSize(std::size_t bytes) {
  static std::map<std::size_t, BenchStore> stores;
  auto found = stores.find(bytes);
  if (found != stores.end()) return found->second;
  return stores.emplace(bytes, MakeBenchStore(BenchFolder(), bytes)).first->second;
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

// What `slots` does: every slot's headers and the size of its save, never a save whole.
void BM_Slots(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  StartMeasuring();
  for (auto _ : state) benchmark::DoNotOptimize(quillmarch::SummariseSlots(location));
  Report(state, store, {"slots", "--path", store.path});
}

// What `read --staff` does: the save converted to UTF-8 a piece at a time, then its staff.
void BM_Staff(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  StartMeasuring();
  for (auto _ : state)
    benchmark::DoNotOptimize(quillmarch::ReadSlotStaff(location, quillmarch::Slot::k1));
  Report(state, store, {"read", "--staff", "--path", store.path});
}

// What `get company.cash` does: the save's text, then the one value found by its path (the last
// of a repeated name counts, so every member of the save is passed over).
void BM_Get(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  const quillmarch::JsonPath path = quillmarch::ParseJsonPath("company.cash");
  StartMeasuring();
  for (auto _ : state) {
    quillmarch::WithSlotSave(location, quillmarch::Slot::k1,
                             [&](quillmarch::SaveDocument& save, const std::string&) {
                               quillmarch::JsonLookup& lookup = save.Lookup();
                               benchmark::DoNotOptimize(lookup.Utf8(lookup.Find(path).span));
                             });
  }
  Report(state, store, {"get", "company.cash", "--path", store.path});
}

// What the All values dialog opens with: the slot's save read, then every value as a tree with
// the named values and the lists of what unlock can give. The whole tree is built at once, so
// it is measured at the game's sizes and 8 MB, not at 64 MB.
void BM_OpenAllValues(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  StartMeasuring();
  for (auto _ : state) {
    const quillmarch::SlotText text = quillmarch::ReadSlotText(location, quillmarch::Slot::k1);
    const quillmarch::window::AllValues shown = quillmarch::window::AllValuesOf(text.save);
    benchmark::DoNotOptimize(quillmarch::window::ShownRows(shown.tree, "").size());
  }
  Report(state, store, {});
}

// What `tree company --depth 1` does: the members of the company, each with its kind and value.
void BM_Tree(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  const quillmarch::JsonPath path = quillmarch::ParseJsonPath("company");
  StartMeasuring();
  for (auto _ : state) {
    quillmarch::WithSlotSave(
        location, quillmarch::Slot::k1, [&](quillmarch::SaveDocument& save, const std::string&) {
          benchmark::DoNotOptimize(quillmarch::JsonTreeOf(save.Lookup(), path, 1));
        });
  }
  Report(state, store, {"tree", "company", "--depth", "1", "--path", store.path});
}

// Bare SQLite: the read, then one UPDATE that binds new bytes of the same size. The bytes
// differ from the stored ones on every page, so that SQLite writes every page, as it must
// for an edit that changes a value's length.
void BM_WriteBare(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  const std::string first = BlobOf(store.path);
  std::string second = first;
  for (std::size_t i = 0; i < second.size(); i += 1000) second[i] = static_cast<char>(~second[i]);
  StartMeasuring();
  bool flip = false;
  for (auto _ : state) WriteBlobBare(store.path, (flip = !flip) ? second : first);
  Report(state, store, {});
  // The changed bytes are no save (the first is no longer '{'): the next benchmarks need one.
  if (flip) WriteBlobBare(store.path, first);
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

// What `set company.researchPoints=N` does: one value by its path, to a text of another length,
// with the load check of the result, the backup and every copy, as a Write.
void BM_Set(benchmark::State& state) {
  const BenchStore& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  quillmarch::SaveEdits edits;
  edits.values.push_back({"company.researchPoints", ""});
  StartMeasuring();
  bool flip = false;
  for (auto _ : state) {
    edits.values[0].value = (flip = !flip) ? "1234567" : "89";
    quillmarch::WriteSlot(location, quillmarch::Slot::k1, edits, BackupFolder());
  }
  Report(state, store,
         {"set", flip ? "company.researchPoints=89" : "company.researchPoints=1234567", "--path",
          store.path});
}

// Stores with two saves of the given size (slots 1 and 3) that copies and imports put into
// slot 2 in turn.
const BenchStore& CopyStoreOfSize(std::size_t bytes) {
  static std::map<std::size_t, BenchStore> stores;
  auto found = stores.find(bytes);
  if (found != stores.end()) return found->second;
  return stores.emplace(bytes, MakeCopyStore(BenchFolder(), bytes)).first->second;
}

std::string BareBackupFile() { return (BenchFolder() / "bare-backup").string(); }
std::string ExportedFile() { return (BenchFolder() / "exported.gdtsave").string(); }

quillmarch::Slot SlotOf(int number) { return *quillmarch::ParseSlot(std::to_string(number)); }

// Bare: the backup's copy of the store, the source's blob bound into slot 2, one commit.
void BM_CopyBare(benchmark::State& state) {
  const BenchStore& store = CopyStoreOfSize(static_cast<std::size_t>(state.range(0)));
  StartMeasuring();
  bool flip = false;
  for (auto _ : state)
    quillmarch::bench::CopyBare(store.path, SourceSlot(flip = !flip), 2, BareBackupFile());
  Report(state, store, {});
}

// What `copy --slot 1|3 --to 2 --replace` does: the source packed, placed into slot 2 with
// its backup.
void BM_Copy(benchmark::State& state) {
  const BenchStore& store = CopyStoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  StartMeasuring();
  bool flip = false;
  for (auto _ : state) {
    const quillmarch::Slot from = SlotOf(SourceSlot(flip = !flip));
    quillmarch::PlaceSlot(location, quillmarch::Slot::k2, quillmarch::PackSlot(location, from),
                          true, BackupFolder());
  }
  Report(state, store,
         {"copy", "--path", store.path, "--slot", std::to_string(SourceSlot(!flip)), "--to", "2",
          "--replace"});
}

// The game's own store shape: 1 KB pages, one save. Each run copies slot 1 into the empty
// slot 2 (emptied again outside the time).
const BenchStore& GameShapeStoreOfSize(std::size_t bytes) {
  static std::map<std::size_t, BenchStore> stores;
  auto found = stores.find(bytes);
  if (found != stores.end()) return found->second;
  return stores.emplace(bytes, quillmarch::bench::MakeGameShapeStore(BenchFolder(), bytes))
      .first->second;
}

void BM_CopyGameShapeBare(benchmark::State& state) {
  const BenchStore& store = GameShapeStoreOfSize(static_cast<std::size_t>(state.range(0)));
  StartMeasuring();
  for (auto _ : state) {
    state.PauseTiming();
    quillmarch::bench::EmptySlotBare(store.path, 2);
    state.ResumeTiming();
    quillmarch::bench::CopyBare(store.path, 1, 2, BareBackupFile());
  }
  Report(state, store, {});
}

void BM_CopyGameShape(benchmark::State& state) {
  const BenchStore& store = GameShapeStoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  StartMeasuring();
  for (auto _ : state) {
    state.PauseTiming();
    quillmarch::bench::EmptySlotBare(store.path, 2);
    state.ResumeTiming();
    quillmarch::PlaceSlot(location, quillmarch::Slot::k2,
                          quillmarch::PackSlot(location, quillmarch::Slot::k1), false,
                          BackupFolder());
  }
  Report(state, store, {});
}

void BM_ExportBare(benchmark::State& state) {
  const BenchStore& store = CopyStoreOfSize(static_cast<std::size_t>(state.range(0)));
  StartMeasuring();
  for (auto _ : state) {
    std::filesystem::remove(ExportedFile());
    quillmarch::bench::ExportBare(store.path, 1, ExportedFile());
  }
  Report(state, store, {});
}

void BM_Export(benchmark::State& state) {
  const BenchStore& store = CopyStoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  StartMeasuring();
  for (auto _ : state) {
    std::filesystem::remove(ExportedFile());
    quillmarch::ExportSlot(location, quillmarch::Slot::k1, ExportedFile());
  }
  std::filesystem::remove(ExportedFile());
  Report(state, store, {"export", "--path", store.path, "--slot", "1", "--out", ExportedFile()});
}

// Export files of slots 1 and 3 of the copy store of `bytes`, made once.
const std::pair<std::string, std::string>& ExportsOfSize(std::size_t bytes) {
  static std::map<std::size_t, std::pair<std::string, std::string>> files;
  auto found = files.find(bytes);
  if (found != files.end()) return found->second;
  const BenchStore& store = CopyStoreOfSize(bytes);
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  std::pair<std::string, std::string> made;
  for (const int slot : {1, 3}) {
    const std::string file =
        (BenchFolder() / ("import-" + std::to_string(bytes) + "-" + std::to_string(slot))).string();
    std::filesystem::remove(file);
    quillmarch::ExportSlot(location, SlotOf(slot), file);
    (slot == 1 ? made.first : made.second) = file;
  }
  return files.emplace(bytes, made).first->second;
}

void BM_ImportBare(benchmark::State& state) {
  const BenchStore& store = CopyStoreOfSize(static_cast<std::size_t>(state.range(0)));
  const auto& [first, second] = ExportsOfSize(store.valueSize);
  StartMeasuring();
  bool flip = false;
  for (auto _ : state)
    quillmarch::bench::ImportBare(store.path, (flip = !flip) ? first : second, 2, BareBackupFile());
  Report(state, store, {});
}

// What `import FILE --slot 2 --replace` does: the file read and checked, placed into slot 2.
void BM_Import(benchmark::State& state) {
  const BenchStore& store = CopyStoreOfSize(static_cast<std::size_t>(state.range(0)));
  const auto& [first, second] = ExportsOfSize(store.valueSize);
  const quillmarch::StoreLocation location{store.path, std::nullopt};
  StartMeasuring();
  bool flip = false;
  for (auto _ : state) {
    quillmarch::PlaceSlot(location, quillmarch::Slot::k2,
                          quillmarch::ReadExportFile((flip = !flip) ? first : second), true,
                          BackupFolder());
  }
  Report(state, store,
         {"import", !flip ? first : second, "--path", store.path, "--slot", "2", "--replace"});
}

// What diff, set and restore do where one object gained many members: the diff of the save
// before and after (60,000 and 300,000 members added to company.flags).
void BM_DiffManyMembers(benchmark::State& state) {
  const std::string before = R"({"company":{"flags":{"a":1}}})";
  std::string after = R"({"company":{"flags":{"a":1)";
  for (std::int64_t i = 0; i < state.range(0); ++i)
    after += ",\"f" + std::to_string(i) + "\":" + std::to_string(i);
  after += "}}}";
  for (auto _ : state) benchmark::DoNotOptimize(quillmarch::DiffJson(before, after).size());
}
BENCHMARK(BM_DiffManyMembers)->Arg(60000)->Arg(300000)->Unit(benchmark::kMillisecond);

constexpr std::int64_t kSizes[] = {414198, 8 << 20, 64 << 20};

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t size : kSizes) benchmark->Arg(size);
  benchmark->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
}

BENCHMARK(BM_ReadBare)->Apply(Sizes);
BENCHMARK(BM_Read)->Apply(Sizes);
BENCHMARK(BM_Slots)->Apply(Sizes);
BENCHMARK(BM_Staff)->Apply(Sizes);
BENCHMARK(BM_Get)->Apply(Sizes);
BENCHMARK(BM_Tree)->Apply(Sizes);
BENCHMARK(BM_OpenAllValues)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(BM_WriteBare)->Apply(Sizes);
BENCHMARK(BM_Write)->Apply(Sizes);
BENCHMARK(BM_Set)->Apply(Sizes);
BENCHMARK(BM_CopyBare)->Apply(Sizes);
BENCHMARK(BM_Copy)->Apply(Sizes);
BENCHMARK(BM_CopyGameShapeBare)->Apply(Sizes);
BENCHMARK(BM_CopyGameShape)->Apply(Sizes);
BENCHMARK(BM_ExportBare)->Apply(Sizes);
BENCHMARK(BM_Export)->Apply(Sizes);
BENCHMARK(BM_ImportBare)->Apply(Sizes);
BENCHMARK(BM_Import)->Apply(Sizes);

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
    // `slots` and `read --staff` beside the bare blob read, the least a Read does.
    for (const auto& [command, bare] : {std::pair{"Read", "ReadBare"},
                                        {"Slots", "ReadBare"},
                                        {"Staff", "ReadBare"},
                                        {"Get", "ReadBare"},
                                        {"Tree", "ReadBare"},
                                        {"Write", "WriteBare"},
                                        {"Set", "WriteBare"},
                                        {"Copy", "CopyBare"},
                                        {"CopyGameShape", "CopyGameShapeBare"},
                                        {"Export", "ExportBare"},
                                        {"Import", "ImportBare"}}) {
      for (const std::int64_t size : kSizes) {
        std::string suffix = "/";
        suffix += std::to_string(size);
        suffix += "/min_time:1.000/real_time";
        const auto run = Find("BM_" + std::string(command) + suffix);
        const auto base = Find("BM_" + std::string(bare) + suffix);
        if (run == runs_.end() || base == runs_.end()) continue;
        const double ms = run->second.GetAdjustedRealTime();
        const double baseMs = base->second.GetAdjustedRealTime();
        const double mb = run->second.counters.at("value_MB");
        const auto& counters = run->second.counters;
        std::printf("%-8s %9.2f %10.2f %10.2f %7.2f %10.2f %9.1f %7.2f %8.1f %6.2f\n", command, mb,
                    ms, baseMs, ms / baseMs, ms / mb, counters.at("peak_MB").value,
                    counters.at("peak_x").value, CounterOr(counters, "rss_MB"),
                    CounterOr(counters, "rss_x"));
      }
    }
  }

 private:
  // A command timed in the benchmark's own process has no resident size of its own.
  static double CounterOr(const benchmark::UserCounters& counters, const char* name) {
    const auto found = counters.find(name);
    return found == counters.end() ? 0.0 : found->second.value;
  }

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
