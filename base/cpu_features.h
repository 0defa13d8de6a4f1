// Processor feature flags, read once at start-up, and the primitive level the
// engine's settings allow on this processor.
#pragma once

#include <cstdint>

namespace orv {

// One byte per feature: 1 present, 0 absent. All stay 0 without CPUID.
struct CpuFeatures {
  uint8_t mmx = 0, sse = 0, sse2 = 0, sse3 = 0, ssse3 = 0, sse41 = 0, sse42 = 0;  // leaf 1
  uint8_t amd3dnow = 0, amd3dnowExt = 0, sse4a = 0, xop = 0;                      // leaf 0x80000001
  uint8_t avx2 = 0;  // leaf 7, and the operating system saves the wide registers
};

// Reads the features of the processor this runs on.
CpuFeatures DetectCpuFeatures();

// Level 1 by default; 2 with SSE when allowLevel2; 3 with SSE2 when
// allowLevel3 (3 wins over 2).
int ChoosePrimitiveLevel(const CpuFeatures& f, bool allowLevel2, bool allowLevel3);

}  // namespace orv
