// The image kinds decoded by outside libraries: PNG and WebP through the
// codec entries of the storage bindings, JPEG through libjpeg(-turbo) from
// memory with its error exit turned into a return.
#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h uses size_t and FILE without declaring them.
#include <jpeglib.h>

#include "graphics/image_decode.h"

namespace orv {

int DecodePng(const uint8_t* data, uint64_t size, const CodecState& codecs, DecodedImage* out) {
  if (!data || size > UINT32_MAX) return IMAGE_ERR_PNG;
  const CodecBindings& e = codecs.entries;
  int32_t width = 0, height = 0;
  uint8_t opaque = 0;
  // Any begin result but 0 is a failed load.
  const int begun = e.pngBegin(data, static_cast<uint32_t>(size), &width, &height, &opaque);
  if (begun != CODEC_OK) return begun == CODEC_PNG_TOO_LARGE ? IMAGE_ERR_TOO_LARGE : IMAGE_ERR_PNG;
  DecodedImage image;
  int r = AllocImagePixels(&image, width, height, false);
  if (r == 0 && e.pngRead(image.pixels.get(), height, width * 4) != CODEC_OK) r = IMAGE_ERR_PNG;
  e.pngEnd();
  if (r != 0) return r;
  image.hasAlpha = opaque == 0;
  *out = std::move(image);
  return 0;
}

int DecodeWebp(const uint8_t* data, uint64_t size, const CodecState& codecs, DecodedImage* out) {
  if (!codecs.WebPAvailable) return IMAGE_FAIL_WEBP_UNSUPPORTED;
  if (!data || size < 12 || size > UINT32_MAX || std::memcmp(data, "RIFF", 4) != 0 ||
      std::memcmp(data + 8, "WEBP", 4) != 0)
    return IMAGE_FAIL_FILE_CHECK;
  const CodecBindings& e = codecs.entries;
  const uint32_t bytes = static_cast<uint32_t>(size);
  int32_t width = 0, height = 0;
  if (e.webpInfo(data, bytes, &width, &height) != 0) return IMAGE_FAIL_FILE_CHECK;
  if (width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return IMAGE_ERR_TOO_LARGE;
  if (width < 1 || height < 1) return IMAGE_FAIL_FILE_CHECK;
  DecodedImage image;
  if (int r = AllocImagePixels(&image, width, height, false)) return r;
  const uint32_t pixelBytes = static_cast<uint32_t>(width) * 4 * static_cast<uint32_t>(height);
  if (e.webpDecode(data, bytes, image.pixels.get(), pixelBytes, width * 4) != 0) return IMAGE_FAIL_FILE_CHECK;
  image.hasAlpha = true;
  *out = std::move(image);
  return 0;
}

// --- JPEG -------------------------------------------------------------------

namespace {

// A hostile progressive file can hold thousands of tiny scans, each a full
// pass over the coefficients; real files have a dozen or so.
constexpr int kMaxJpegScans = 256;

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf escape;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->escape, 1);
}
void JpegSilent(j_common_ptr) {}

void JpegProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) JpegErrorExit(cinfo);
}

// Everything the decode touches lives here, outside the frame that calls
// setjmp, so nothing it reads after a longjmp is indeterminate.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  JpegError error;
  jpeg_progress_mgr progress;
  const uint8_t* data;
  uint64_t size;
  DecodedImage image;
  int result;
  bool created;
};

// Runs the decode; returns with job->result set, through the error exit too.
void RunJpegJob(JpegJob* job) {
  if (setjmp(job->error.escape)) {
    if (job->result == 0) job->result = IMAGE_ERR_JPEG;
    return;
  }
  jpeg_create_decompress(&job->cinfo);
  job->created = true;
  job->cinfo.progress = &job->progress;
  jpeg_mem_src(&job->cinfo, job->data, static_cast<unsigned long>(job->size));
  if (jpeg_read_header(&job->cinfo, TRUE) != JPEG_HEADER_OK) {
    job->result = IMAGE_ERR_JPEG;
    return;
  }
  const JDIMENSION w = job->cinfo.image_width, h = job->cinfo.image_height;
  if (w > static_cast<JDIMENSION>(IMAGE_MAX_SIDE) || h > static_cast<JDIMENSION>(IMAGE_MAX_SIDE)) {
    job->result = IMAGE_ERR_TOO_LARGE;
    return;
  }
  // One and three components only; libjpeg-turbo writes B,G,R with alpha
  // 255 for both (grey into all three colour bytes).
  if (job->cinfo.num_components != 1 && job->cinfo.num_components != 3) {
    job->result = IMAGE_ERR_JPEG;
    return;
  }
  job->cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&job->cinfo);
  const int32_t width = static_cast<int32_t>(job->cinfo.output_width);
  const int32_t height = static_cast<int32_t>(job->cinfo.output_height);
  if (job->cinfo.output_components != 4) {
    job->result = IMAGE_ERR_JPEG;
    return;
  }
  if (int r = AllocImagePixels(&job->image, width, height, false)) {
    job->result = r;
    return;
  }
  while (job->cinfo.output_scanline < job->cinfo.output_height) {
    JSAMPROW row = job->image.Row(static_cast<int32_t>(job->cinfo.output_scanline));
    if (jpeg_read_scanlines(&job->cinfo, &row, 1) != 1) {
      job->result = IMAGE_ERR_JPEG;
      return;
    }
  }
  jpeg_finish_decompress(&job->cinfo);
  job->result = 0;
}

}  // namespace

int DecodeJpeg(const uint8_t* data, uint64_t size, DecodedImage* out) {
  if (!data || size == 0 || size > ULONG_MAX) return IMAGE_ERR_JPEG;
  std::unique_ptr<JpegJob> job(new (std::nothrow) JpegJob{});
  if (!job) return IMAGE_ERR_NO_MEMORY;
  job->data = data;
  job->size = size;
  job->cinfo.err = jpeg_std_error(&job->error.manager);
  job->error.manager.error_exit = JpegErrorExit;
  job->error.manager.output_message = JpegSilent;
  job->progress.progress_monitor = JpegProgress;
  RunJpegJob(job.get());
  if (job->created) jpeg_destroy_decompress(&job->cinfo);
  if (job->result != 0) return job->result;
  *out = std::move(job->image);
  return 0;
}

}  // namespace orv
