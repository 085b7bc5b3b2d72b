#include "system/Memory.h"

namespace quillmarch {

// Windows' heap keeps freed blocks for reuse on its own.
void KeepLargeBlocksForReuse() {}

}  // namespace quillmarch
