// What every image decoder shares: the layer-layout buffer, the two-job
// runner of the .ocg parts, signature sniffing, the dispatch by kind with the
// transparent fill, and the reporting of a decoder's failure.
#include "graphics/image_decode.h"

#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "base/byte_reader.h"
#include "runtime/report.h"
#include "runtime/workers.h"

namespace orv {

// Reads the four bytes of column x in row y as one little-endian value, so byte 0 (blue in the
// B,G,R,A order the decoders write) ends up in the low bits.
uint32_t DecodedImage::Pixel(int32_t x, int32_t y) const { return LoadLe32(Row(y) + static_cast<uint64_t>(x) * 4); }

// A side outside 1..IMAGE_MAX_SIDE gives 0, which AllocImagePixels reports as too large. Otherwise
// the size is the pixel rows plus one spare row and four bytes: a 2x2 image needs 2*4*3+4 = 28
// bytes for its 16 bytes of pixels.
uint64_t ImageBufferBytes(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return 0;
  return static_cast<uint64_t>(width) * 4 * (static_cast<uint64_t>(height) + 1) + 4;
}

int AllocImagePixels(DecodedImage* image, int32_t width, int32_t height, bool clearPixels) {
  const uint64_t bytes = ImageBufferBytes(width, height);
  if (bytes == 0) return IMAGE_ERR_TOO_LARGE;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
  if (!buffer) return IMAGE_ERR_NO_MEMORY;
  const uint64_t rows = static_cast<uint64_t>(width) * 4 * static_cast<uint64_t>(height);
  // The spare bytes past the rows are always zeroed. The rows are zeroed only when asked, so with
  // false they hold whatever the allocation left until the caller writes them.
  if (clearPixels) {
    std::memset(buffer.get(), 0, bytes);
  } else {
    std::memset(buffer.get() + rows, 0, bytes - rows);
  }
  // The image is changed only after every check has passed, so a failure leaves it as it was.
  image->pixels = std::move(buffer);
  image->bufferBytes = bytes;
  image->width = width;
  image->height = height;
  return 0;
}

// The second job runs on a new thread while the first runs on the caller's. Joining before
// returning matters because the jobs may capture the caller's locals by reference, as DecodeOcg's
// do.
void RunJobsOnTwoThreads(const std::function<void()>& first, const std::function<void()>& second) {
  std::thread worker;
  try {
    worker = std::thread(second);
  } catch (const std::system_error&) {
    // No thread to be had: the parts are independent, so order does not matter.
    first();
    second();
    return;
  }
  first();
  worker.join();
}

namespace {

struct ImageParts {
  const std::function<void()>* first;
  const std::function<void()>* second;
};

// field[0] is the worker's index. With fewer than two workers, worker 0 runs both parts in order.
// Otherwise workers 0 and 1 take one part each and any further workers do nothing.
void RunImagePart(const JobRecord& job) {
  const auto* parts = static_cast<const ImageParts*>(job.context);
  const int32_t worker = job.field[0];
  if (job.workerCount < 2) {
    if (worker == 0) {
      (*parts->first)();
      (*parts->second)();
    }
  } else if (worker == 0) {
    (*parts->first)();
  } else if (worker == 1) {
    (*parts->second)();
  }
}

}  // namespace

RunTwoJobs RunJobsOnPool(WorkerPool* pool) {
  // The job table is the process's, not the block's: bound once.
  static const bool installed = SetJobHandler(JOB_IMAGE_PARTS, RunImagePart) == 0;
  (void)installed;
  // parts points into this call's frame, so it is valid only while RunJob runs. If RunJob returns
  // nonzero, both jobs run inline instead.
  return [pool](const std::function<void()>& first, const std::function<void()>& second) {
    const ImageParts parts{&first, &second};
    if (RunJob(pool, JOB_IMAGE_PARTS, nullptr, 0, &parts) != 0) {
      first();
      second();
    }
  };
}

FileKind SniffImageKind(const uint8_t* data, uint64_t size) {
  if (!data) return KIND_UNKNOWN;
  // The size test comes before memcmp, so short data never compares past its end. WebP needs
  // "RIFF" at 0 and "WEBP" at 8, at least 12 bytes.
  auto starts = [&](const char* magic, size_t n, size_t at = 0) {
    return size >= at + n && std::memcmp(data + at, magic, n) == 0;
  };
  if (starts("BM", 2)) return KIND_BMP;
  if (starts("\x89PNG\r\n\x1a\n", 8)) return KIND_PNG;
  if (starts("\xFF\xD8\xFF", 3)) return KIND_JPG;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return KIND_GIF;
  if (starts("8BPS", 4)) return KIND_PSD;
  // The literal has an embedded zero, and n = 4 makes it part of the comparison.
  if (starts("OCG\0", 4)) return KIND_OCG;
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return KIND_WEBP;
  return KIND_UNKNOWN;
}

bool IsImageKind(FileKind kind) {
  switch (kind) {
    case KIND_BMP:
    case KIND_PNG:
    case KIND_JPG:
    case KIND_GIF:
    case KIND_PSD:
    case KIND_OCG:
    case KIND_PSB:
    case KIND_WEBP:
      return true;
    default:
      return false;
  }
}

int DecodePsd(const uint8_t*, uint64_t, DecodedImage*) { return IMAGE_ERR_PSD; }

// Stands in for KIND_PSB in DecodeImage; the file's bytes are not read.
int MakeEmotePlaceholder(DecodedImage* out) {
  DecodedImage image;
  if (int r = AllocImagePixels(&image, 2, 2)) return r;
  *out = std::move(image);
  return 0;
}

// Only the alpha byte is tested. Any pixel with alpha 0, such as a GIF's transparent index, is
// replaced whole, colour bytes included.
void ApplyTransparentFill(DecodedImage* image) {
  if (!image->pixels) return;
  const uint64_t count = static_cast<uint64_t>(image->width) * static_cast<uint64_t>(image->height);
  uint8_t* p = image->pixels.get();
  for (uint64_t i = 0; i < count; ++i, p += 4)
    if (p[3] == 0) StoreLe32(p, IMAGE_TRANSPARENT_FILL);
}

int DecodeImage(FileKind kind, const uint8_t* data, uint64_t size, const ImageDecodeContext& context,
                DecodedImage* out) {
  // Built once with UnbindCodecs, so every decoder gets a CodecState even when the context has
  // none. For .ocg the copied context always carries it.
  static const CodecState kNoCodecs = [] {
    CodecState s{};
    UnbindCodecs(&s);
    return s;
  }();
  const CodecState& codecs = context.codecs ? *context.codecs : kNoCodecs;
  DecodedImage image;
  int r;
  switch (kind) {
    case KIND_BMP:
      r = DecodeBmp(data, size, &image);
      break;
    case KIND_PNG:
      r = DecodePng(data, size, codecs, &image);
      break;
    case KIND_JPG:
      r = DecodeJpeg(data, size, &image);
      break;
    case KIND_GIF:
      r = DecodeGif(data, size, &image);
      break;
    case KIND_PSD:
      r = DecodePsd(data, size, &image);
      break;
    case KIND_OCG: {
      ImageDecodeContext c = context;
      c.codecs = &codecs;
      r = DecodeOcg(data, size, c, &image);
      break;
    }
    case KIND_PSB:
      r = MakeEmotePlaceholder(&image);
      break;
    case KIND_WEBP:
      r = DecodeWebp(data, size, codecs, &image);
      break;
    default:
      r = IMAGE_ERR_NO_DECODER;
      break;
  }
  // On failure *out is untouched and no fill is applied.
  if (r != 0) return r;
  ApplyTransparentFill(&image);
  *out = std::move(image);
  return 0;
}

// Codes without a text give nullptr, which sends them on to the script error report.
const char* ImageFailureText(int code) {
  switch (code) {
    case IMAGE_FAIL_FILE_CHECK:
      return "File Check Error.";
    case IMAGE_FAIL_UNCOMPRESS_1:
      return "Uncompress Status Error 1.";
    case IMAGE_FAIL_UNCOMPRESS_2:
      return "Uncompress Status Error 2.";
    case IMAGE_FAIL_WEBP_UNSUPPORTED:
      return "WebP の読込に対応していません。";
    default:
      return nullptr;
  }
}

// A code with a text shows a message box and returns -1 whatever fatal says; any other code goes
// to ReportScriptError with the file name.
int ReportImageFailure(int code, std::string_view fileName, bool fatal) {
  if (const char* text = ImageFailureText(code)) {
    ShowMessageBox(nullptr, Sjis(text));
    return -1;
  }
  return ReportScriptError(code, fatal, {fileName});
}

}  // namespace orv
