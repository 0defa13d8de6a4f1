// The engine's compression and image codecs behind one table of entries, in
// the call shapes every caller relies on: zlib (uncompress / compress2),
// Snappy (raw), PNG reading (begin / read / end), PNG writing, and WebP
// (info / decode / encode). The libraries are linked directly; an entry that
// is not bound refuses its call with the failure code of its kind.
//
// Every entry may be called from several threads at once on different
// buffers. The PNG reader keeps its begin/read/end state per thread.
#pragma once

#include <cstdint>
#include <cstdio>

namespace orv {

// Result codes, as the zlib and PNG entries return them.
enum : int {
  CODEC_OK = 0,
  CODEC_Z_DATA_ERROR = -3,    // corrupt data
  CODEC_Z_MEM_ERROR = -4,     // out of memory
  CODEC_Z_BUF_ERROR = -5,     // destination too small
  CODEC_PNG_BAD = 101,        // not a PNG, or damaged
  CODEC_PNG_TOO_LARGE = 102,  // wider or higher than 8192
  CODEC_SNAPPY_INVALID = 1,
  CODEC_SNAPPY_TOO_SMALL = 2,
};

inline constexpr int32_t kCodecMaxImageSide = 8192;

struct CodecBindings {
  // destLen: capacity in, bytes produced out. 0, -3 corrupt, -5 dest too small.
  int (*decompress)(uint8_t* dest, uint32_t* destLen, const uint8_t* source, uint32_t sourceLen);
  // destLen: capacity in, compressed size out. 0, -4 out of memory, -5 too small.
  int (*compress)(uint8_t* dest, uint32_t* destLen, const uint8_t* source, uint32_t sourceLen, int level);

  // Parses the PNG file image and reports its size; 0, 101 damaged, 102 too large.
  int (*pngBegin)(const uint8_t* fileImage, uint32_t fileSize, int32_t* width, int32_t* height, uint8_t* opaque);
  // Fills height rows of rowBytes (>= width * 4) with BGRA pixels, top row first; 0 or 101.
  int (*pngRead)(uint8_t* buffer, int32_t height, int32_t rowBytes);
  // Releases the state of a successful begin.
  void (*pngEnd)();

  uint32_t (*snappyCompressedLength)(uint32_t n);
  // outputLength: capacity in, size out. 0, 1 invalid input, 2 buffer too small.
  int (*snappyCompress)(const uint8_t* input, uint32_t n, uint8_t* output, uint32_t* outputLength);
  int (*snappyUncompressedLength)(const uint8_t* compressed, uint32_t n, uint32_t* result);
  int (*snappyUncompress)(const uint8_t* compressed, uint32_t n, uint8_t* output, uint32_t* outputLength);

  // 0 and the size, or -1 when the data is not WebP.
  int (*webpInfo)(const uint8_t* fileImage, uint32_t fileSize, int32_t* width, int32_t* height);
  // Decodes into BGRA rows of `stride` bytes inside output[0, outputSize); 0 or -1.
  int (*webpDecode)(const uint8_t* fileImage, uint32_t fileSize, uint8_t* output, uint32_t outputSize, int32_t stride);
  // Encodes BGRA pixels (width * 4 per row); quality 0-100 lossy, -1 lossless;
  // method 0-6. Returns the bytes written to output (at most outputCapacity),
  // 0 on failure or when the result does not fit.
  uint32_t (*webpEncode)(const uint8_t* pixels, uint8_t* output, uint32_t outputCapacity, int32_t width, int32_t height,
                         int32_t method, int32_t quality);

  // Writes BGRA pixels (stride bytes per row) as a PNG to file: RGBA when
  // alpha is set, else RGB; level 0-9. 0 or -1.
  int (*pngWrite)(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, bool alpha,
                  int level);
};

// The four build switches that choose Snappy over zlib: save variable
// records, packed memory slots, save image records, pack entries.
inline constexpr uint8_t kCompressionSwitches[4] = {1, 0, 0, 0};
inline constexpr bool AnyCompressionSwitch() {
  return (kCompressionSwitches[0] | kCompressionSwitches[1] | kCompressionSwitches[2] | kCompressionSwitches[3]) != 0;
}

struct CodecState {
  CodecBindings entries;
  bool zlibLoaded = false;
  bool pngLoaded = false;
  bool snappyLoaded = false;
  bool WebPAvailable = false;
};

// Binding steps of start-up; each fills its entries and returns 0.
int BindZlibCodec(CodecState* s);
int BindPngCodec(CodecState* s);
int BindSnappyCodec(CodecState* s);
int BindWebPCodec(CodecState* s);
// Points every entry at its refusing stand-in and clears the flags.
void UnbindCodecs(CodecState* s);
// Every codec bound, as the tools, tests and benchmarks use them.
void BindAllCodecs(CodecState* s);

}  // namespace orv
