// The converter on arbitrary bytes, both ways the editor uses it: never a crash, and valid
// UTF-16LE survives the trip to UTF-8 and back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/Failure.h"
#include "encoding/ConvertText.h"

namespace {

// Checks that surrogates are properly paired, which decides whether the target demands a lossless
// round trip; empty input passes.
bool IsValidUtf16Le(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto unit = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
    // A low half is consumed with its high half below, so one met here has no partner.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return false;
      const auto low = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i + 2]) |
                                                  static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // With the loop's own step this passes all four bytes of a pair: 3D D8 00 DE is D83D, then
      // DE00.
      i += 2;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const std::string utf8 = quillmarch::ConvertText(bytes, "UTF-16LE", "UTF-8");
    if (IsValidUtf16Le(bytes) && quillmarch::ConvertText(utf8, "UTF-8", "UTF-16LE") != bytes)
      std::abort();
  } catch (const quillmarch::Failure&) {
    // A Failure from either conversion above lands here, and is accepted only when the input was
    // not valid UTF-16LE.
    if (IsValidUtf16Le(bytes)) std::abort();
  }
  // The result is dropped: a Failure is accepted, while another exception type would escape and
  // end the run.
  try {
    quillmarch::ConvertText(bytes, "UTF-8", "UTF-16LE");
  } catch (const quillmarch::Failure&) {
  }
  try {
    quillmarch::ConvertText(bytes, "Windows-1251", "UTF-8");
  } catch (const quillmarch::Failure&) {
  }
  return 0;
}
