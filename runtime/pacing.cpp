// Pacing to the frame rate, and the per-second frame statistics.
#include "runtime/pacing.h"

#include <climits>
#include <thread>

#include "platform/clock.h"
#include "runtime/report.h"
#include "runtime/runtime_state.h"

namespace orv {

void CountTickStatistics() {
  RuntimeState& c = Runtime();
  if (c.CounterSecond / 1000 != c.FrameTime / 1000) {
    c.TicksLastSecond = c.TickCounter;
    c.DrawsLastSecond = c.DrawCounter;
    c.TickCounter = 0;
    c.DrawCounter = 0;
    c.CounterSecond = c.FrameTime;
  }
  ++c.TickCounter;
}

void EnterPacingWait() { Runtime().InsidePacingWait.store(1, std::memory_order_seq_cst); }

void LeavePacingWait() {
  RuntimeState& c = Runtime();
  for (;;) {
    c.InsidePacingWait.store(0, std::memory_order_seq_cst);
    if (c.InWindowProcedure.load(std::memory_order_seq_cst) == 0) return;
    // The main thread got in first: back into the wait until it is done.
    c.InsidePacingWait.store(1, std::memory_order_seq_cst);
    while (c.InWindowProcedure.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  }
}

bool PaceFrame() {
  RuntimeState& c = Runtime();
  // The 16.16 accumulator carries the fraction of a millisecond from frame
  // to frame, so the average interval is exact.
  c.FrameInterval = (c.FrameInterval & 0xFFFFu) + 65536000u / static_cast<uint32_t>(c.FramesPerSecond);
  uint32_t interval = c.FrameInterval >> 16;
  uint32_t now = platform::NowMs();
  c.FrameTime = now;
  uint32_t elapsed = now - c.FrameReference;
  if (c.hooks.emotePaceStep) c.hooks.emotePaceStep(elapsed);

  EnterPacingWait();
  bool skip = false;
  if (elapsed < interval) {
    platform::SleepMs(interval - elapsed);
    c.FrameReference += interval;
    c.FrameTime = platform::NowMs();
  } else {
    uint32_t late = elapsed - interval;
    if (late >= 250) late = 0;  // too late to catch up: start afresh
    skip = late >= 3 * interval && c.FrameSkipEnabled != 0;
    // The reference stays in the past by the lateness, so the following
    // frames are paced from where they should have been.
    c.FrameReference = now - late;
    c.FrameTime = now;
  }
  if (c.ThreadedTick) {
    LeavePacingWait();
  } else {
    c.InsidePacingWait = 0;
  }
  CountTickStatistics();
  return skip;
}

int SetFrameRate(std::optional<int64_t> framesPerSecond, std::optional<int64_t> frameSkip) {
  RuntimeState& c = Runtime();
  if (framesPerSecond) {
    // A rate below 1 would divide by zero in the pacing; one above the
    // 32-bit member cannot be stored.
    if (*framesPerSecond < 1 || *framesPerSecond > INT32_MAX)
      return ReportError(101000, true, {"CmdFrameRate", "rate", *framesPerSecond, 1, INT32_MAX});
    c.FramesPerSecond = static_cast<int32_t>(*framesPerSecond);
    c.TicksLastSecond = c.TickCounter;
    c.DrawsLastSecond = c.DrawCounter;
    c.TickCounter = 0;
    c.DrawCounter = 0;
    c.CounterSecond = platform::NowMs();
  }
  if (frameSkip) c.FrameSkipEnabled = static_cast<int32_t>(*frameSkip);
  return 0;
}

}  // namespace orv
