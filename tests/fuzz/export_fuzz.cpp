// The export file's reader on arbitrary texts: `import` takes files players pass to each other,
// so its parser meets hostile input. Never a crash, and nothing but a Failure for a text it
// refuses; a text it takes is written again (ExportText) into a file that reads back the same
// slot, header, save and snapshots byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/Failure.h"
#include "save/SlotExport.h"

namespace {

bool Same(const quillmarch::SlotExport& a, const quillmarch::SlotExport& b) {
  const auto sameSave = [](const auto& x, const auto& y) {
    return x.header == y.header && x.save == y.save;
  };
  if (a.slot != b.slot || !sameSave(a.main, b.main)) return false;
  for (std::size_t i = 0; i < a.snapshots.size(); ++i) {
    if (a.snapshots[i].has_value() != b.snapshots[i].has_value()) return false;
    if (a.snapshots[i] && !sameSave(*a.snapshots[i], *b.snapshots[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quillmarch::SlotExport read;
  try {
    read = quillmarch::ReadExport(std::string(text), "shared.gdtsave");
  } catch (const quillmarch::Failure&) {
    return 0;  // refused, with a message: what a damaged or hostile file must get
  }
  const std::string again = quillmarch::ExportText(read);
  if (!Same(quillmarch::ReadExport(again, "again.gdtsave"), read)) std::abort();
  return 0;
}
