#pragma once

namespace quillmarch {

// glibc maps every block above its mmap threshold (32 MB at most) afresh and returns it on
// free, so each command on a big save pays page faults for every byte again. The programs
// keep freed memory for the next command instead. Does nothing elsewhere.
void KeepLargeBlocksForReuse();

}  // namespace quillmarch
