// Main loop and frame tick.
#include "engine/frame.h"

#include <thread>

#include "engine/engine_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/events.h"
#include "runtime/pacing.h"
#include "runtime/report.h"
#include "window/present.h"
#include "window/window_proc.h"

namespace orv {
namespace {

// Pumping is allowed when the tick runs on this thread, or when the tick
// thread is inside its pacing wait with the workers idle, or when it is not
// running at all (its close request must still be taken).
bool PumpingAllowed(const RuntimeState& c) {
  return !c.ThreadedTick || c.TickThreadState.load() != 0 || (c.InsidePacingWait.load() && c.WorkerIdle.load());
}

// Drains the message queue; false once WM_QUIT was taken. Before a message
// is handled, the window procedure's word goes up and only then is the
// tick's read again (the other half of LeavePacingWait): read only before,
// the tick could leave its wait in between and compose while a size or
// close message is handled here. The word goes up only for a message to
// handle, so an idle pump never keeps the tick waiting.
bool DrainMessages(RuntimeState& c) {
  while (PumpingAllowed(c) && platform::PeekMessage()) {
    const int32_t before = c.InWindowProcedure.exchange(1, std::memory_order_seq_cst);
    if (!PumpingAllowed(c)) {
      c.InWindowProcedure.store(before, std::memory_order_seq_cst);  // the tick went ahead: its turn
      return true;
    }
    platform::Message m;
    if (!platform::GetMessage(&m)) {
      c.EngineRunning = false;
      DispatchQuit(static_cast<int32_t>(m.wParam));
      c.InWindowProcedure.store(0, std::memory_order_seq_cst);
      return false;
    }
    DispatchWindowMessage(m);
    c.InWindowProcedure.store(0, std::memory_order_seq_cst);
  }
  return true;
}

}  // namespace

bool PumpMessages() { return DrainMessages(Runtime()); }

namespace {

bool MaxFramesReached(const RuntimeState& c) { return c.options.maxFrames != 0 && c.FrameCount >= c.options.maxFrames; }

bool DrawingAllowed(const EngineCoreState& e, const RuntimeState& c) {
  if (e.SkipThisDraw) return false;
  if (e.ForceDraw) return true;
  return !(c.hooks.drawingBlockedByMovie && c.hooks.drawingBlockedByMovie());
}

void TickThreadMain() {
  for (;;) {
    bool close = FrameTick();
    if (!close && MaxFramesReached(Runtime())) close = true;
    if (close) {
      RequestClose();
      break;
    }
  }
  std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
  Runtime().TickThreadState = 9;
}

}  // namespace

void RequestClose() {
  RuntimeState& c = Runtime();
  c.QuitRequested = true;
  SetCloseReason(0, 2);  // closed by the engine: no question asked
  platform::PostMessage(0, platform::WM_CLOSE);
}

void RunMainLoop() {
  RuntimeState& c = Runtime();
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
  RuntimeState& c = Runtime();
  EngineCoreState& e = Engine().core;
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

  bool draw = DrawingAllowed(e, c);
  if (draw && h.composeWindow) {
    for (int w = 0; w < 4; ++w)
      if (h.composeWindow(w) < 0) return true;
  }
  if (!e.FirstTickDone) {
    e.FirstTickDone = true;
    if (h.showOnFirstFrame) h.showOnFirstFrame();
  }
  e.SkipNextDraw = PaceFrame();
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
  if (e.PopupMenuRequest != 0 && h.popupMenuStep) h.popupMenuStep();
  e.SkipThisDraw = e.SkipNextDraw;
  return c.QuitRequested;
}

int StartTickThread() {
  {
    // Running from before its first instruction, so the main loop never
    // pumps messages in the middle of a tick.
    std::lock_guard<std::recursive_mutex> hold(Runtime().EngineLock);
    Runtime().TickThreadState = 0;
  }
  Engine().core.tickThread = std::thread(TickThreadMain);
  return 0;
}

void StopTickThread() { StopTickThreadWithin(10000); }

void StopTickThreadWithin(uint32_t waitMs) {
  if (!Engine().core.tickThread.joinable()) return;
  RuntimeState& c = Runtime();
  c.QuitRequested = true;  // the tick ends at the next frame boundary
  // A tick ends within a frame. A thread stuck beyond the wait still uses
  // the state the shutdown would free, so the process ends here instead,
  // without running any destructor under it.
  for (uint32_t waited = 0; waited < waitMs && c.TickThreadState.load() == 0; ++waited) platform::WaitRealMs(1);
  if (c.TickThreadState.load() != 9)
    platform::EndProcessAtOnce(1, "the frame tick did not end; the engine ends at once without its shutdown");
  Engine().core.tickThread.join();
}

}  // namespace orv
