// What a start-up step returns. The engine's start-up table runs the steps;
// subsystems fill some of its rows and answer in these terms.
#pragma once

namespace orv {

enum : int {
  STEP_OK = 0,
  STEP_FAILED = -1,  // start-up failed after its message: exit status 1
  STEP_END_RUN = 1,  // the run ends here as intended (a notice, a second copy): exit status 0
};

}  // namespace orv
