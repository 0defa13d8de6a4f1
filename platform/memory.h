// Physical memory figures as scripts see them (system variables 5-7): the
// totals of the 32-bit memory-status record, where byte counts above
// 4 GiB - 1 saturate instead of wrapping.
#pragma once

#include <cstdint>
#include <string_view>

namespace orv::platform {

struct MemoryStatus {
  uint32_t loadPercent = 0;        // share of physical memory in use, 0-100
  uint32_t totalPhysical = 0;      // bytes
  uint32_t availablePhysical = 0;  // bytes
};

// The machine's figures now (all 0 when they cannot be read).
MemoryStatus GetMemoryStatus();

// The figures of a /proc/meminfo text: MemTotal, and MemAvailable (MemFree
// when the kernel has no MemAvailable), each in kB. Unknown or malformed
// lines are skipped; missing figures are 0.
MemoryStatus ParseMemoryInfo(std::string_view text);

}  // namespace orv::platform
