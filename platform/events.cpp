// Message queue and termination signals.
#include "platform/events.h"

#include <signal.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/display.h"

namespace orv::platform {
namespace {

std::mutex g_queueLock;
std::deque<Message> g_queue;
volatile sig_atomic_t g_terminationSignal = 0;

void OnTerminationSignal(int) { g_terminationSignal = 1; }

void PumpOs() {
  if (g_terminationSignal) {
    g_terminationSignal = 0;
    PostMessage(0, WM_CLOSE);
  }
  CurrentDisplay()->pumpEvents();
}

}  // namespace

void PostMessage(int32_t window, uint32_t kind, int64_t wParam, int64_t lParam) {
  std::lock_guard<std::mutex> hold(g_queueLock);
  g_queue.push_back(Message{window, kind, wParam, lParam});
}

void PostQuitMessage(int32_t exitCode) { PostMessage(-1, WM_QUIT, exitCode); }

bool PeekMessage() {
  PumpOs();
  std::lock_guard<std::mutex> hold(g_queueLock);
  return !g_queue.empty();
}

bool GetMessage(Message* out) {
  std::lock_guard<std::mutex> hold(g_queueLock);
  if (g_queue.empty()) {
    *out = Message{-1, 0, 0, 0};
    return true;
  }
  *out = g_queue.front();
  g_queue.pop_front();
  return out->kind != WM_QUIT;
}

void ClearMessages() {
  std::lock_guard<std::mutex> hold(g_queueLock);
  g_queue.clear();
}

void InstallTerminationSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

}  // namespace orv::platform
