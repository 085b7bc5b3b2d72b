// Read and Write of the 8 MB and 64 MB saves beside the bare SQLite work, timed with the
// standard clock alone, so that it builds wherever the program does: on Windows too, where it
// runs under Wine here. Prints the median of several runs of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchWork.h"
#include "operations/ReadSlot.h"
#include "operations/WriteSlot.h"
#include "system/Memory.h"

namespace {

using namespace quillmarch;
using namespace quillmarch::bench;

double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  KeepLargeBlocksForReuse();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "quillmarch-plain-bench";
  const std::string backups = (folder / "backups").string();
  std::printf("%-8s %9s %10s %10s %7s\n", "command", "value MB", "time ms", "bare ms", "ratio");
  for (const std::size_t size : {std::size_t{8} << 20, std::size_t{64} << 20}) {
    const BenchStore store = MakeBenchStore(folder, size);
    const StoreLocation location{store.path, std::nullopt};
    const double mb = static_cast<double>(store.valueSize) / (1024.0 * 1024.0);
    const double read = MedianMs(7, [&] { ReadSlot(location, Slot::k1); });
    const double readBare = MedianMs(7, [&] {
      const Connection connection(store.path);
      ReadBlobBare(connection.db);
    });
    std::printf("%-8s %9.2f %10.2f %10.2f %7.2f\n", "Read", mb, read, readBare, read / readBare);

    // Every Write changes the cash to a value of another length; the bare one rewrites every
    // page with bytes of the same size.
    const std::string first = BlobOf(store.path);
    std::string second = first;
    for (std::size_t i = 0; i < second.size(); i += 1000) second[i] = static_cast<char>(~second[i]);
    bool flip = false;
    FieldEdits edits;
    const double write = MedianMs(5, [&] {
      edits[kCashField] = (flip = !flip) ? "123456789" : store.cash;
      WriteSlot(location, Slot::k1, edits, backups);
    });
    const double writeBare =
        MedianMs(5, [&] { WriteBlobBare(store.path, (flip = !flip) ? second : first); });
    std::printf("%-8s %9.2f %10.2f %10.2f %7.2f\n", "Write", mb, write, writeBare,
                write / writeBare);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
