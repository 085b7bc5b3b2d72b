/*
 * Keeps a dialog open while its outcome still asks something or reports a failure.
 */
#include "window/Outcome.h"

namespace quillmarch::window {

bool DialogCloses(const Outcome& written) {
  if (written.achievementQuestion || written.restoreQuestion) return false;
  return !written.report || written.report->kind == Report::Kind::kDone;
}

}  // namespace quillmarch::window
