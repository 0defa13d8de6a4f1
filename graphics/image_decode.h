// Image decoders: from the bytes of an image file to a new pixel buffer in
// the layer layout (32-bit B,G,R,A, rows top-down, stride width * 4, one
// zeroed spare row and four spare bytes). Every decoder is a pure function of
// its input: it builds the image in a buffer of its own and hands it over only
// on success, so on failure the caller's image is untouched. Failures are
// returned, not reported: a positive six-digit message number, or one of the
// IMAGE_FAIL_* codes for the plain notices; ReportImageFailure shows either.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "format/file_kind.h"
#include "storage/codec_bindings.h"

namespace orv {

struct WorkerPool;

// No decoder makes an image wider or higher than this.
inline constexpr int32_t IMAGE_MAX_SIDE = 8192;
// What a pixel whose alpha byte is 0 becomes after a load (0xAARRGGBB).
inline constexpr uint32_t IMAGE_TRANSPARENT_FILL = 0x00808080;
// A GIF stream keeps at most this many images.
inline constexpr size_t IMAGE_GIF_MAX_FRAMES = 8192;
// The palette indices of all kept GIF images together may not exceed this;
// a stream asking for more is refused as out of memory.
inline constexpr uint64_t IMAGE_GIF_FRAME_BUDGET = uint64_t{256} << 20;

// Numbered failures (messages of the message file).
enum : int {
  IMAGE_ERR_NO_MEMORY = 100010,      // a buffer could not be allocated
  IMAGE_ERR_NO_DECODER = 100030,     // the kind has no decoder (file name)
  IMAGE_ERR_BMP_SIGNATURE = 100070,  // not "BM", or the headers are cut short
  IMAGE_ERR_BMP_OFFSET = 100080,     // pixel offset below 11, or the rows lie outside the file
  IMAGE_ERR_BMP_FORMAT = 100090,     // compressed 4/8-bit rows, or an unsupported bit count
  IMAGE_ERR_TOO_LARGE = 100091,      // a side above 8192, zero or negative
  IMAGE_ERR_BMP_TOP_DOWN = 100092,   // negative BMP height
  IMAGE_ERR_PNG = 100200,            // the PNG codec refused the file
  IMAGE_ERR_JPEG = 100210,           // libjpeg failed
  IMAGE_ERR_GIF = 100215,            // unknown block, bad LZW data, or cut short before any image
  IMAGE_ERR_PSD = 100220,            // PSD files are never read
};

// Plain notices (shown as message boxes, not numbered).
enum : int {
  IMAGE_FAIL_FILE_CHECK = -10,        // "File Check Error."
  IMAGE_FAIL_UNCOMPRESS_1 = -11,      // "Uncompress Status Error 1."
  IMAGE_FAIL_UNCOMPRESS_2 = -12,      // "Uncompress Status Error 2."
  IMAGE_FAIL_WEBP_UNSUPPORTED = -13,  // "WebP の読込に対応していません。"
};

// One image of a GIF stream, as it was decoded (never drawn but the first).
struct GifFrame {
  int32_t left = 0, top = 0, width = 0, height = 0;
  uint8_t disposal = 0;  // 3 bits of the graphic control block
  bool transparent = false;
  uint16_t delay = 0;  // hundredths of a second
  uint8_t transparentIndex = 0;
  int32_t loopCount = 0;               // of the last application block before the image
  uint8_t palette[256 * 3] = {};       // R,G,B; the local table, else the global one
  std::unique_ptr<uint8_t[]> indices;  // width * height, row by row
};

struct DecodedImage {
  int32_t width = 0, height = 0;
  bool hasAlpha = false;  // some pixel may be less than opaque
  // width * 4 * (height + 1) + 4 bytes; the spare row and bytes are zero.
  std::unique_ptr<uint8_t[]> pixels;
  uint64_t bufferBytes = 0;
  std::vector<GifFrame> gifFrames;  // GIF only: every image of the stream, in order

  uint64_t Stride() const { return static_cast<uint64_t>(width) * 4; }
  uint8_t* Row(int32_t y) { return pixels.get() + Stride() * static_cast<uint64_t>(y); }
  const uint8_t* Row(int32_t y) const { return pixels.get() + Stride() * static_cast<uint64_t>(y); }
  // The pixel as 0xAARRGGBB.
  uint32_t Pixel(int32_t x, int32_t y) const;
};

// Bytes of a layer buffer for width x height: width * 4 * (height + 1) + 4.
// 0 when a side is below 1 or above IMAGE_MAX_SIDE.
uint64_t ImageBufferBytes(int32_t width, int32_t height);
// Gives image a buffer of that size and sets its size: the spare row and
// bytes are zeroed, the pixel rows too unless the caller writes every one.
// 0, or IMAGE_ERR_TOO_LARGE for a side out of range, IMAGE_ERR_NO_MEMORY.
int AllocImagePixels(DecodedImage* image, int32_t width, int32_t height, bool clearPixels = true);

// Runs two independent jobs and returns when both have finished. The .ocg
// decoder hands it its two parts; an empty one runs them in order.
using RunTwoJobs = std::function<void(const std::function<void()>&, const std::function<void()>&)>;
// A RunTwoJobs that runs the second job on a thread of its own (in order
// when no thread can be started).
void RunJobsOnTwoThreads(const std::function<void()>& first, const std::function<void()>& second);
// A RunTwoJobs that hands the parts to workers 0 and 1 of the pool (job
// JOB_IMAGE_PARTS); with one worker, or none running, they run in order.
RunTwoJobs RunJobsOnPool(WorkerPool* pool);

struct ImageDecodeContext {
  const CodecState* codecs = nullptr;  // PNG, WebP, zlib and Snappy entries
  RunTwoJobs runTwo;                   // how the two .ocg parts run; empty: one after the other
};

// The image kind the content's signature shows (BMP, PNG, JPEG, GIF, PSD,
// OCG, WebP), KIND_UNKNOWN for anything else. The engine goes by the name's
// kind; this serves tools and checks.
FileKind SniffImageKind(const uint8_t* data, uint64_t size);
// True for the kinds DecodeImage accepts (with or without a decoder).
bool IsImageKind(FileKind kind);

// The decoders. Each returns 0 and fills *out, or a failure code and leaves
// *out as it was.
int DecodeBmp(const uint8_t* data, uint64_t size, DecodedImage* out);
int DecodeGif(const uint8_t* data, uint64_t size, DecodedImage* out);
int DecodeOcg(const uint8_t* data, uint64_t size, const ImageDecodeContext& context, DecodedImage* out);
int DecodePng(const uint8_t* data, uint64_t size, const CodecState& codecs, DecodedImage* out);
int DecodeJpeg(const uint8_t* data, uint64_t size, DecodedImage* out);
int DecodeWebp(const uint8_t* data, uint64_t size, const CodecState& codecs, DecodedImage* out);
// Always IMAGE_ERR_PSD.
int DecodePsd(const uint8_t* data, uint64_t size, DecodedImage* out);
// The 2x2 transparent stand-in an E-mote model's layer holds; the model
// itself goes to the E-mote player.
int MakeEmotePlaceholder(DecodedImage* out);

// Sets every pixel whose alpha byte is 0 to IMAGE_TRANSPARENT_FILL.
void ApplyTransparentFill(DecodedImage* image);

// The decoder of kind on the bytes, then the transparent fill: the pixels a
// layer gets. IMAGE_ERR_NO_DECODER for a kind without a decoder.
int DecodeImage(FileKind kind, const uint8_t* data, uint64_t size, const ImageDecodeContext& context,
                DecodedImage* out);

// The UTF-8 text of an IMAGE_FAIL_* code, or nullptr for other codes.
const char* ImageFailureText(int code);
// Reports a decoder's failure for the named file: a numbered report (with
// the file name, headed by the script position) or the plain notice. -1.
int ReportImageFailure(int code, std::string_view fileName, bool fatal);

}  // namespace orv
