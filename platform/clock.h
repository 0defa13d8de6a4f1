// The engine clock: unsigned 32-bit milliseconds that wrap, read through one
// backend. The real clock follows the monotonic system clock; the virtual
// clock starts at 0 and moves only when the engine sleeps, so a run under it
// is deterministic and never waits. Compare times by signed difference.
#pragma once

#include <cstdint>

namespace orv::platform {

struct ClockBackend {
  const char* name;
  uint32_t (*now)();             // current engine time in ms
  void (*sleep)(uint32_t ms);    // wait ms (the virtual clock advances instead)
  int64_t (*calendarSeconds)();  // seconds since 1970 (fixed start under the virtual clock)
};

extern const ClockBackend kRealClock;
extern const ClockBackend kVirtualClock;

void SelectClock(const ClockBackend* clock);
const ClockBackend* CurrentClock();
void SetVirtualTime(uint32_t ms);

uint32_t NowMs();
void SleepMs(uint32_t ms);
// Waits ms of real time whatever the clock: for waits on another thread,
// which must not move the virtual clock.
void WaitRealMs(uint32_t ms);
int64_t CalendarSeconds();

// Local calendar time, in the fields of the Windows SYSTEMTIME record.
struct LocalTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
LocalTime GetLocalTime();

// True when a is later than b on the wrapping clock.
inline bool TimeAfter(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

}  // namespace orv::platform
