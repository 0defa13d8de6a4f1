// Start-up: the ordered steps of InitializeSystem and the teardown that
// walks them backwards. Later subsystems plug their steps into the table;
// a step not present yet is an explicit entry naming who fills it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/step_result.h"

namespace orv {

struct StartupStep {
  const char* name;
  int (*init)();         // STEP_OK, STEP_FAILED or STEP_END_RUN
  void (*shutdown)();    // undoes init; may be null; copes with a half-done init
  const char* filledBy;  // for steps whose subsystem is not built yet, else null
};

const StartupStep* StartupSteps(size_t* count);

// Runs the steps in order; the first result other than STEP_OK ends
// start-up and is returned.
int InitializeSystem();
// Undoes every step that ran (also the one that failed), last first.
void ShutdownSystem();

// The Windows release code for a build number (255 for unknown builds).
uint8_t OsVersionCodeForBuild(uint32_t build);
// This platform's code: a current system, every feature on.
uint8_t GetOsVersionCode();

// DisplayWidth/DisplayHeight for a game screen on a desktop.
void ComputeDisplaySize(int32_t gameW, int32_t gameH, int32_t desktopW, int32_t desktopH, int32_t* displayW,
                        int32_t* displayH);

// The engine tables (random generator, blend and multiply tables). A second
// call does nothing.
void BuildEngineTables();

}  // namespace orv
