// Message queue and termination signals.
#include "platform/events.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "platform/display.h"

namespace orv::platform {
namespace {

std::mutex g_queueLock;
std::deque<Message> g_queue;
volatile sig_atomic_t g_terminationSignal = 0;
volatile sig_atomic_t g_signalsTaken = 0;  // since the handlers were installed
// Stored from the handler: both must be lock-free to be safe there.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
std::atomic<std::atomic<bool>*> g_stopRequest{nullptr};
std::map<int64_t, std::vector<std::string>> g_drops;  // under g_queueLock
int64_t g_nextDrop = 1;

// Only async-signal-safe calls here: write and _exit, no allocation.
void OnTerminationSignal(int) {
  if (g_signalsTaken != 0) {
    static constexpr char kNote[] = "orvane: note a second signal: the engine ends at once without its shutdown\n";
    ssize_t put = write(2, kNote, sizeof kNote - 1);
    (void)put;  // nothing to do about a lost note: the process ends either way
    _exit(1);
  }
  g_signalsTaken = 1;
  g_terminationSignal = 1;
  if (std::atomic<bool>* stop = g_stopRequest.load()) stop->store(true);
}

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
  g_drops.clear();
}

int64_t StoreDroppedFiles(std::vector<std::string> namesUtf8) {
  std::lock_guard<std::mutex> hold(g_queueLock);
  // A drop nobody takes (its window went away) must not pile up.
  while (g_drops.size() >= 64) g_drops.erase(g_drops.begin());
  const int64_t id = g_nextDrop++;
  g_drops[id] = std::move(namesUtf8);
  return id;
}

std::vector<std::string> TakeDroppedFiles(int64_t id) {
  std::lock_guard<std::mutex> hold(g_queueLock);
  auto it = g_drops.find(id);
  if (it == g_drops.end()) return {};
  std::vector<std::string> names = std::move(it->second);
  g_drops.erase(it);
  return names;
}

void InstallTerminationSignals(std::atomic<bool>* stopRequest) {
  g_stopRequest.store(stopRequest);
  g_signalsTaken = 0;
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

}  // namespace orv::platform
