// The mends of arbitrary saves. Never a crash; a mended text is JSON the independent reader
// parses, and the load check finds nothing more in it that a mend answers: each mend took its
// fault out and brought no other.
#include <cstdint>
#include <string_view>

#include "Json.h"
#include "save/LoadCheck.h"
#include "save/Mend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view save(reinterpret_cast<const char*>(data), size);
  const quillmarch::SaveMends mends = quillmarch::MendSave(save);
  if (!mends.result) return 0;
  if (!quillmarch::fuzz::ParseJson(*mends.result)) __builtin_trap();
  for (const quillmarch::LoadFinding& finding : quillmarch::CheckSave(*mends.result)) {
    if (finding.mend != quillmarch::LoadFinding::Mend::kNone) __builtin_trap();
  }
  return 0;
}
