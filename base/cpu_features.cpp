// CPUID reading for the feature flags and the level choice built on them.
#include "base/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace orv {

namespace {

uint8_t Bit(uint32_t word, int bit) { return static_cast<uint8_t>((word >> bit) & 1u); }

}  // namespace

CpuFeatures DetectCpuFeatures() {
  CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  if (maxLeaf == 0) return f;  // no CPUID
  __cpuid(1, a, b, c, d);
  f.mmx = Bit(d, 23);
  f.sse = Bit(d, 25);
  f.sse2 = Bit(d, 26);
  f.sse3 = Bit(c, 0);
  f.ssse3 = Bit(c, 9);
  f.sse41 = Bit(c, 19);
  f.sse42 = Bit(c, 20);
  const bool osxsave = Bit(c, 27) && Bit(c, 28);  // OSXSAVE and AVX
  if (osxsave && maxLeaf >= 7) {
    // The wide registers are usable only when the OS saves them (XCR0 bits 1, 2).
    unsigned xlo = 0, xhi = 0;
    __asm__ volatile("xgetbv" : "=a"(xlo), "=d"(xhi) : "c"(0));
    if ((xlo & 6u) == 6u) {
      __cpuid_count(7, 0, a, b, c, d);
      f.avx2 = Bit(b, 5);
    }
  }
  const unsigned maxExt = __get_cpuid_max(0x80000000u, nullptr);
  if (maxExt >= 0x80000001u) {
    __cpuid(0x80000001u, a, b, c, d);
    f.amd3dnow = Bit(d, 31);
    f.amd3dnowExt = Bit(d, 30);
    f.sse4a = Bit(c, 6);
    f.xop = Bit(c, 11);
  }
#endif
  return f;
}

int ChoosePrimitiveLevel(const CpuFeatures& f, bool allowLevel2, bool allowLevel3) {
  if (f.sse2 && allowLevel3) return 3;
  if (f.sse && allowLevel2) return 2;
  return 1;
}

}  // namespace orv
