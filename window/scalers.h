// The two CPU scalers that fit the composed picture to the displayed size
// (and that layer scaling uses): nearest neighbour in whole pixels and
// bilinear in hundredths of a pixel with a sharpened weight curve. Pixels are
// 32-bit BGRA, rows tightly packed. Both can split their rows over the worker
// pool and give the same bytes on any number of workers.
#pragma once

#include <cstdint>

namespace orv {

struct WorkerPool;

// Largest destination side the scalers accept. The mapping tables are sized
// from the destination, so this only keeps the fixed-point products inside
// 64 bits with room to spare.
inline constexpr int32_t kMaxScaleSide = 65535;

// The sharpening map of the bilinear weights: (w - 128) * 1.25 + 128,
// truncated and clamped to 0..255.
uint8_t SharpenWeight(uint8_t w);

// Scales the source area (x0, y0)-(x1, y1), inclusive and in whole pixels,
// of a srcWidth x srcHeight image onto a dstWidth x dstHeight destination.
// Destination pixels that map outside the source become 0 (transparent
// black). With a pool the rows run as job JOB_SCALE_NEAREST on its workers;
// without one on the calling thread. Returns 0, or -1 (destination untouched)
// for null buffers or sizes outside 1..kMaxScaleSide.
int ScaleNearest(uint32_t* dst, const uint32_t* src, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t srcWidth,
                 int32_t srcHeight, int32_t dstWidth, int32_t dstHeight, WorkerPool* pool = nullptr);

// Scales the source area (x0, y0)-(x1, y1) given in hundredths of a pixel
// onto a destination of dstWidth100 / 100 by dstHeight100 / 100 pixels
// (sizes also in hundredths). Each destination pixel blends the 2x2 source
// pixels at its position with sharpened weights. A right or lower neighbour
// past the last pixel of the image reads as 0, as the spare row of a pixel
// buffer would give. Pool and result as for ScaleNearest (JOB_SCALE_BILINEAR).
int ScaleBilinear(uint32_t* dst, const uint32_t* src, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t srcWidth,
                  int32_t srcHeight, int32_t dstWidth100, int32_t dstHeight100, WorkerPool* pool = nullptr);

// Installs the scalers' job handlers in the worker pool's table. The pool
// forms do it themselves on first use; start-up may call it earlier.
void InstallScalerJobs();

}  // namespace orv
