#include "Processes.h"

namespace quillmarch::test {

// Windows has no root whose rights bypass a file's read-only attribute: the work runs here.
std::string RunUnprivileged(const std::function<std::string()>& work) { return work(); }

}  // namespace quillmarch::test
