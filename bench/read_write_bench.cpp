// Read and Write of one slot at three sizes, each beside a baseline that does only the work
// no editor can avoid. Prints, per size, the time, the ratio to the baseline, the time per MB
// and the peak memory (C++ heap plus SQLite's own).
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
#include "common/Memory.h"
#include "editor/Editor.h"
#include "encoding/iconv.h"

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

struct Store {
  std::string path;
  std::size_t valueSize;
};

const Store& StoreOfSize(std::size_t bytes) {
  static std::map<std::size_t, Store> stores;
  auto found = stores.find(bytes);
  if (found != stores.end()) return found->second;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quillmarch-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / (std::to_string(bytes) + ".localstorage")).string();
  const std::string value = ConvertText(SaveOfSize(bytes), "UTF-8", "UTF-16LE");
  std::filesystem::remove(path);
  quillmarch::CreateStore(path, {{"slot_1", value}});
  return stores.emplace(bytes, Store{path, value.size()}).first->second;
}

quillmarch::EditorState StateFor(const Store& store) {
  quillmarch::EditorState state;
  state.myPath = true;
  state.pathText = store.path;
  if (const auto values = quillmarch::Read(state)) quillmarch::ShowValues(*values, state);
  return state;
}

void StartMeasuring() {
  g_peak = g_current.load();
  sqlite3_memory_highwater(1);
}

void Report(benchmark::State& state, const Store& store) {
  const double peak =
      static_cast<double>(g_peak.load()) + static_cast<double>(sqlite3_memory_highwater(0));
  state.counters["value_MB"] = static_cast<double>(store.valueSize) / kMiB;
  state.counters["peak_MB"] = peak / kMiB;
  state.counters["peak_x"] = peak / static_cast<double>(store.valueSize);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(store.valueSize));
}

void BM_Read(benchmark::State& state) {
  const Store& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  const quillmarch::EditorState editor = StateFor(store);
  StartMeasuring();
  for (auto _ : state) benchmark::DoNotOptimize(quillmarch::Read(editor));
  Report(state, store);
}

void BM_ReadBaseline(benchmark::State& state) {
  const Store& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  StartMeasuring();
  for (auto _ : state) {
    quillmarch::TSQLiteDatabase db(store.path);
    quillmarch::TSQLiteTable rows = quillmarch::SlotQuery(db, "slot_1");
    benchmark::DoNotOptimize(ConvertText(rows.FieldAsBlob(), "UTF-16LE", "UTF-8"));
  }
  Report(state, store);
}

void BM_Write(benchmark::State& state) {
  const Store& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  quillmarch::EditorState editor = StateFor(store);
  const std::string cash = editor.boxes[0];
  StartMeasuring();
  bool flip = false;
  for (auto _ : state) {
    // Every write changes the cash, so the replacement runs over the whole text each time.
    editor.boxes[0] = (flip = !flip) ? "123456789" : cash;
    quillmarch::Write(editor);
  }
  Report(state, store);
}

void BM_WriteBaseline(benchmark::State& state) {
  const Store& store = StoreOfSize(static_cast<std::size_t>(state.range(0)));
  StartMeasuring();
  for (auto _ : state) {
    quillmarch::TSQLiteDatabase db(store.path);
    quillmarch::TSQLiteTable rows = quillmarch::SlotQuery(db, "slot_1");
    const std::string text = ConvertText(rows.FieldAsBlob(), "UTF-16LE", "UTF-8");
    quillmarch::SlotUpdate(db, "slot_1", ConvertText(text, "UTF-8", "UTF-16LE"));
  }
  Report(state, store);
}

constexpr std::int64_t kSizes[] = {414198, 8 << 20, 64 << 20};

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t size : kSizes) benchmark->Arg(size);
  benchmark->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
}

BENCHMARK(BM_ReadBaseline)->Apply(Sizes);
BENCHMARK(BM_Read)->Apply(Sizes);
BENCHMARK(BM_WriteBaseline)->Apply(Sizes);
BENCHMARK(BM_Write)->Apply(Sizes);

// Keeps every run so that the summary can set each command beside its baseline.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) runs_[run.benchmark_name()] = run;
  }

  void PrintSummary() const {
    std::printf("\n%-8s %9s %12s %12s %8s %10s %9s %8s\n", "command", "value MB", "time ms",
                "baseline ms", "ratio", "ms per MB", "peak MB", "peak x");
    for (const char* command : {"Read", "Write"}) {
      for (const std::int64_t size : kSizes) {
        std::string suffix = "/";
        suffix += std::to_string(size);
        suffix += "/min_time:1.000/real_time";
        const auto run = Find("BM_" + std::string(command) + suffix);
        const auto base = Find("BM_" + std::string(command) + "Baseline" + suffix);
        if (run == runs_.end() || base == runs_.end()) continue;
        const double ms = run->second.GetAdjustedRealTime();
        const double baseMs = base->second.GetAdjustedRealTime();
        const double mb = run->second.counters.at("value_MB");
        std::printf("%-8s %9.2f %12.2f %12.2f %8.2f %10.2f %9.1f %8.2f\n", command, mb, ms, baseMs,
                    ms / baseMs, ms / mb, run->second.counters.at("peak_MB").value,
                    run->second.counters.at("peak_x").value);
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
  return 0;
}
