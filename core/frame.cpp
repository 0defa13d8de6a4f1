// Main loop, frame tick and pacing.
#include "core/frame.h"

#include <climits>
#include <thread>

#include "core/engine_state.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "script/report.h"
#include "window/present.h"
#include "window/window_proc.h"

namespace orv {
namespace {

std::thread g_tickThread;

// Pumping is allowed when the tick runs on this thread, or when the tick
// thread is inside its pacing wait with the workers idle, or when it is not
// running at all (its close request must still be taken).
bool PumpingAllowed(const CoreState& c) {
  return !c.ThreadedTick || c.TickThreadState.load() != 0 || (c.InsidePacingWait.load() && c.WorkerIdle.load());
}

// Drains the message queue; false once WM_QUIT was taken.
bool DrainMessages(CoreState& c) {
  while (PumpingAllowed(c) && platform::PeekMessage()) {
    platform::Message m;
    if (!platform::GetMessage(&m)) {
      c.EngineRunning = false;
      DispatchQuit(static_cast<int32_t>(m.wParam));
      return false;
    }
    c.InWindowProcedure = 1;
    DispatchWindowMessage(m);
    c.InWindowProcedure = 0;
  }
  return true;
}

}  // namespace

bool PumpMessages() { return DrainMessages(Engine().core); }

namespace {

bool MaxFramesReached(const CoreState& c) { return c.options.maxFrames != 0 && c.FrameCount >= c.options.maxFrames; }

bool DrawingAllowed(const CoreState& c) {
  if (c.SkipThisDraw) return false;
  if (c.ForceDraw) return true;
  return !(c.hooks.drawingBlockedByMovie && c.hooks.drawingBlockedByMovie());
}

void TickThreadMain() {
  EngineState& e = Engine();
  for (;;) {
    bool close = FrameTick();
    if (!close && MaxFramesReached(e.core)) close = true;
    if (close) {
      RequestClose();
      break;
    }
  }
  std::lock_guard<std::recursive_mutex> hold(e.EngineLock);
  e.core.TickThreadState = 9;
}

}  // namespace

void RequestClose() {
  CoreState& c = Engine().core;
  c.QuitRequested = true;
  SetCloseReason(0, 2);  // closed by the engine: no question asked
  platform::PostMessage(0, platform::WM_CLOSE);
}

void RunMainLoop() {
  CoreState& c = Engine().core;
  c.InWindowProcedure = 0;
  if (!DrainMessages(c)) return;
  while (c.EngineRunning) {
    if (c.QuitRequested) {
      platform::WaitRealMs(1);
    } else {
      if (c.hooks.takeInputSnapshot) c.hooks.takeInputSnapshot();
      if (c.ThreadedTick) {
        // The tick thread leaves its pictures here: only this thread draws.
        UploadHandedOverFrames();
        platform::WaitRealMs(1);
      } else if (FrameTick() || MaxFramesReached(c)) {
        RequestClose();
      }
    }
    if (!DrainMessages(c)) return;
  }
}

bool FrameTick() {
  CoreState& c = Engine().core;
  FrameHooks& h = c.hooks;
  ++c.FrameCount;
  if (c.TickPaused) return false;
  if (c.QuitRequested) return true;

  if (h.movieStep) h.movieStep();
  if (h.inputStep) h.inputStep();

  // Task passes: a command may ask for another walk in the same frame.
  do {
    c.RerunRequest[0] = c.RerunRequest[1] = 0;
    ++c.PassCount;
    bool close = h.walkTasks ? h.walkTasks() : false;
    if (close || c.QuitRequested) {
      c.QuitRequested = true;
      return true;
    }
  } while (c.RerunRequest[0] != 0 || c.RerunRequest[1] != 0);

  bool draw = DrawingAllowed(c);
  if (draw && h.composeWindow) {
    for (int w = 0; w < 4; ++w)
      if (h.composeWindow(w) < 0) return true;
  }
  if (!c.FirstTickDone) {
    c.FirstTickDone = true;
    if (h.showOnFirstFrame) h.showOnFirstFrame();
  }
  c.SkipNextDraw = PaceFrame();
  if (h.emoteRedrawStep) h.emoteRedrawStep();
  if (h.menuBarStep) h.menuBarStep();
  if (draw) {
    if (h.presentWindow) {
      for (int w = 0; w < 4; ++w)
        if (h.presentWindow(w) < 0) return true;
    }
    ++c.DrawCounter;
    if (h.resetChangedRegions) h.resetChangedRegions();
  }
  if (c.PopupMenuRequest != 0 && h.popupMenuStep) h.popupMenuStep();
  c.SkipThisDraw = c.SkipNextDraw;
  return c.QuitRequested;
}

void CountTickStatistics() {
  CoreState& c = Engine().core;
  if (c.CounterSecond / 1000 != c.FrameTime / 1000) {
    c.TicksLastSecond = c.TickCounter;
    c.DrawsLastSecond = c.DrawCounter;
    c.TickCounter = 0;
    c.DrawCounter = 0;
    c.CounterSecond = c.FrameTime;
  }
  ++c.TickCounter;
}

bool PaceFrame() {
  CoreState& c = Engine().core;
  // The 16.16 accumulator carries the fraction of a millisecond from frame
  // to frame, so the average interval is exact.
  c.FrameInterval = (c.FrameInterval & 0xFFFFu) + 65536000u / static_cast<uint32_t>(c.FramesPerSecond);
  uint32_t interval = c.FrameInterval >> 16;
  uint32_t now = platform::NowMs();
  c.FrameTime = now;
  uint32_t elapsed = now - c.FrameReference;
  if (c.hooks.emotePaceStep) c.hooks.emotePaceStep(elapsed);

  c.InsidePacingWait = 1;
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
    while (c.InWindowProcedure.load()) std::this_thread::yield();
  }
  c.InsidePacingWait = 0;
  CountTickStatistics();
  return skip;
}

int SetFrameRate(std::optional<int64_t> framesPerSecond, std::optional<int64_t> frameSkip) {
  CoreState& c = Engine().core;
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

int StartTickThread() {
  EngineState& e = Engine();
  {
    // Running from before its first instruction, so the main loop never
    // pumps messages in the middle of a tick.
    std::lock_guard<std::recursive_mutex> hold(e.EngineLock);
    e.core.TickThreadState = 0;
  }
  g_tickThread = std::thread(TickThreadMain);
  return 0;
}

void StopTickThread() {
  if (!g_tickThread.joinable()) return;
  CoreState& c = Engine().core;
  c.QuitRequested = true;  // the tick ends at the next frame boundary
  // A tick ends within a frame; a thread stuck beyond 10 s is left behind
  // rather than holding the shutdown forever.
  for (int waited = 0; waited < 10000 && c.TickThreadState.load() == 0; ++waited) platform::WaitRealMs(1);
  if (c.TickThreadState.load() == 9) {
    g_tickThread.join();
  } else {
    g_tickThread.detach();
  }
}

}  // namespace orv
