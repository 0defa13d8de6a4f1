// Real and virtual engine clocks.
#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace orv::platform {
namespace {

// Monotonic milliseconds are truncated to 32 bits, so the value wraps about every 49.7 days;
// TimeAfter compares across the wrap.
uint32_t RealNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void RealSleep(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep writes the time still left into ts, so each retry after an interruption sleeps only
  // the remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

int64_t RealCalendar() { return static_cast<int64_t>(time(nullptr)); }

std::atomic<uint32_t> g_virtualNow{0};

uint32_t VirtualNow() { return g_virtualNow.load(std::memory_order_relaxed); }
// Sleeping just advances the virtual time, with unsigned wrap, so no real wait happens.
void VirtualSleep(uint32_t ms) { g_virtualNow.fetch_add(ms, std::memory_order_relaxed); }
// 2000-01-01 00:00:00 UTC plus the virtual time: dates in a virtual run
// are the same on every machine.
int64_t VirtualCalendar() { return 946684800 + VirtualNow() / 1000; }

// The real clock is the default. The pointer is atomic so that a SelectClock on one thread is seen
// by readers on others.
std::atomic<const ClockBackend*> g_clock{&kRealClock};

}  // namespace

const ClockBackend kRealClock = {"real", RealNow, RealSleep, RealCalendar};
const ClockBackend kVirtualClock = {"virtual", VirtualNow, VirtualSleep, VirtualCalendar};

void SelectClock(const ClockBackend* clock) { g_clock.store(clock); }
const ClockBackend* CurrentClock() { return g_clock.load(); }
void SetVirtualTime(uint32_t ms) { g_virtualNow.store(ms); }

uint32_t NowMs() { return g_clock.load(std::memory_order_relaxed)->now(); }
void SleepMs(uint32_t ms) { g_clock.load(std::memory_order_relaxed)->sleep(ms); }
void WaitRealMs(uint32_t ms) { RealSleep(ms); }
int64_t CalendarSeconds() { return g_clock.load(std::memory_order_relaxed)->calendarSeconds(); }

// Under the virtual clock, the virtual calendar seconds are broken down as UTC, with milliseconds
// taken from the virtual time. Under any other clock, CLOCK_REALTIME is read afresh in the local
// zone, and calendarSeconds' value is discarded.
LocalTime GetLocalTime() {
  const ClockBackend* clock = CurrentClock();
  time_t t = static_cast<time_t>(clock->calendarSeconds());
  uint16_t ms;
  tm parts{};
  if (clock == &kVirtualClock) {
    gmtime_r(&t, &parts);
    ms = static_cast<uint16_t>(VirtualNow() % 1000);
  } else {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    t = ts.tv_sec;
    localtime_r(&t, &parts);
    ms = static_cast<uint16_t>(ts.tv_nsec / 1000000);
  }
  // tm counts years from 1900 and months from 0, hence the offsets; a tm_mon of 0 gives month 1.
  return LocalTime{static_cast<uint16_t>(parts.tm_year + 1900), static_cast<uint16_t>(parts.tm_mon + 1),
                   static_cast<uint16_t>(parts.tm_wday),        static_cast<uint16_t>(parts.tm_mday),
                   static_cast<uint16_t>(parts.tm_hour),        static_cast<uint16_t>(parts.tm_min),
                   static_cast<uint16_t>(parts.tm_sec),         ms};
}

}  // namespace orv::platform
