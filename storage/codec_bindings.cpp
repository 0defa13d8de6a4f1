// Codec entries over zlib, Snappy, libpng and libwebp.
#include "storage/codec_bindings.h"

#include <png.h>
#include <snappy-c.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <zlib.h>

#include <climits>
#include <csetjmp>
#include <cstring>

namespace orv {
namespace {

// --- zlib ----------------------------------------------------------------

int ZlibDecompress(uint8_t* dest, uint32_t* destLen, const uint8_t* source, uint32_t sourceLen) {
  // zlib works with its own uLongf length, so the caller's capacity is copied into it. *destLen is
  // written back only on Z_OK; after any failure it still holds the capacity the caller passed.
  uLongf len = *destLen;
  int r = uncompress(dest, &len, source, sourceLen);
  if (r == Z_OK) *destLen = static_cast<uint32_t>(len);
  return r;
}

// This follows the same capacity-in, size-out pattern as ZlibDecompress. The level goes to
// compress2 as given, so zlib decides which levels it accepts.
int ZlibCompress(uint8_t* dest, uint32_t* destLen, const uint8_t* source, uint32_t sourceLen, int level) {
  uLongf len = *destLen;
  int r = compress2(dest, &len, source, sourceLen, level);
  if (r == Z_OK) *destLen = static_cast<uint32_t>(len);
  return r;
}

// --- PNG reading -----------------------------------------------------------

// The state between begin and end, one per thread so decoders on different
// threads never meet.
struct PngReadState {
  png_image image;
  bool active = false;
};
// Each thread has its own copy of this state. A begin on one thread followed by a read on another
// finds active false on the reading thread and is refused.
thread_local PngReadState t_png;

// This frees only after a successful begin whose read has not finished. Calling it twice, or
// without any begin, does nothing.
void PngEnd() {
  if (t_png.active) png_image_free(&t_png.image);
  t_png.active = false;
}

int PngBegin(const uint8_t* fileImage, uint32_t fileSize, int32_t* width, int32_t* height, uint8_t* opaque) {
  // A begin that follows an earlier begin with no read or end releases that earlier image first,
  // rather than overwriting it.
  PngEnd();
  // libpng's simplified reader expects a zeroed png_image with its version field set before
  // begin_read.
  std::memset(&t_png.image, 0, sizeof t_png.image);
  t_png.image.version = PNG_IMAGE_VERSION;
  // Fewer than 8 bytes cannot even hold the PNG signature, so such input is refused before libpng
  // sees it.
  if (!fileImage || fileSize < 8 || !png_image_begin_read_from_memory(&t_png.image, fileImage, fileSize)) {
    png_image_free(&t_png.image);
    return CODEC_PNG_BAD;
  }
  // A zero side is refused as too large (102), not as damaged. So is any side above 8192, so an
  // 8193 x 1 image also gives 102.
  if (t_png.image.width == 0 || t_png.image.height == 0 || t_png.image.width > kCodecMaxImageSide ||
      t_png.image.height > kCodecMaxImageSide) {
    png_image_free(&t_png.image);
    return CODEC_PNG_TOO_LARGE;
  }
  *opaque = (t_png.image.format & PNG_FORMAT_FLAG_ALPHA) ? 0 : 1;
  // The alpha answer above reads the file's own format before this line replaces it with the
  // output format. From here libpng converts every colour type into 4 bytes per pixel in B, G, R,
  // A order.
  t_png.image.format = PNG_FORMAT_BGRA;
  // 16-bit samples without a colour-space chunk are sRGB like everything
  // else, not linear light (which would brighten them on the way to 8 bits).
  t_png.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  *width = static_cast<int32_t>(t_png.image.width);
  *height = static_cast<int32_t>(t_png.image.height);
  // active is set only here, so a read after a failed begin is refused.
  t_png.active = true;
  return CODEC_OK;
}

int PngRead(uint8_t* buffer, int32_t height, int32_t rowBytes) {
  // The read must cover the whole image. Height must match exactly, and rows may carry padding but
  // never less than 4 bytes per pixel: width 100 needs rowBytes of at least 400.
  if (!t_png.active || !buffer || height != static_cast<int32_t>(t_png.image.height) ||
      rowBytes < static_cast<int32_t>(t_png.image.width) * 4)
    return CODEC_PNG_BAD;
  // The positive row stride makes libpng store the top row first. The null background and colormap
  // are valid because the output format carries alpha and no colour map.
  if (!png_image_finish_read(&t_png.image, nullptr, buffer, rowBytes, nullptr)) {
    t_png.active = false;  // finish_read has released the state
    return CODEC_PNG_BAD;
  }
  t_png.active = false;  // and on success too
  return CODEC_OK;
}

// --- PNG writing -----------------------------------------------------------

void PngWriteError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
// Warnings are dropped so they neither print nor stop the write. Errors leave through
// PngWriteError's longjmp back to the setjmp in PngWrite.
void PngWriteWarning(png_structp, png_const_charp) {}

int PngWrite(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, bool alpha, int level) {
  // The stride may be wider than the pixels it holds, but never narrower than 4 bytes per pixel.
  if (!file || !pixels || width <= 0 || height <= 0 || width > kCodecMaxImageSide || height > kCodecMaxImageSide ||
      stride < width * 4)
    return -1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngWriteError, PngWriteWarning);
  if (!png) return -1;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return -1;
  }
  // Any libpng error raised after this point lands here. Both structs are destroyed and -1 is
  // returned. The FILE stays open for the caller, and bytes already written remain in it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return -1;
  }
  png_init_io(png, file);
  // The level is clamped into 0-9 rather than refused: 12 becomes 9, and -3 becomes 0.
  png_set_compression_level(png, level < 0 ? 0 : (level > 9 ? 9 : level));
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The input bytes are in B, G, R order. These transforms are set after the header is written and
  // apply to each row written afterwards.
  png_set_bgr(png);
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drop the fourth byte
  for (int32_t y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Success also requires that the buffered bytes reach the operating system.
  return fflush(file) == 0 ? 0 : -1;
}

// --- Snappy -----------------------------------------------------------------

uint32_t SnappyCompressedLength(uint32_t n) {
  size_t max = snappy_max_compressed_length(n);
  // For n near 2^32 the worst-case bound passes UINT32_MAX, and 0 then tells the caller that no
  // 32-bit buffer is guaranteed to be large enough.
  return max > UINT32_MAX ? 0 : static_cast<uint32_t>(max);
}

int SnappyCompress(const uint8_t* input, uint32_t n, uint8_t* output, uint32_t* outputLength) {
  size_t len = *outputLength;
  // The buffer is refused before compressing unless it can hold the worst case. Snappy's own
  // status codes pass through unchanged and use the same numbers 0, 1 and 2 as the CODEC
  // constants.
  if (len < snappy_max_compressed_length(n)) return CODEC_SNAPPY_TOO_SMALL;
  int r = snappy_compress(reinterpret_cast<const char*>(input), n, reinterpret_cast<char*>(output), &len);
  if (r == SNAPPY_OK) *outputLength = static_cast<uint32_t>(len);
  return r;
}

int SnappyUncompressedLength(const uint8_t* compressed, uint32_t n, uint32_t* result) {
  size_t len = 0;
  int r = snappy_uncompressed_length(reinterpret_cast<const char*>(compressed), n, &len);
  if (r != SNAPPY_OK) return r;
  // A length read from the stream header that exceeds 32 bits cannot be produced into any buffer
  // the entries accept, so it counts as invalid input.
  if (len > UINT32_MAX) return CODEC_SNAPPY_INVALID;
  *result = static_cast<uint32_t>(len);
  return CODEC_OK;
}

int SnappyUncompress(const uint8_t* compressed, uint32_t n, uint8_t* output, uint32_t* outputLength) {
  // Snappy refuses with status 2 when the capacity passed in is below the stream's stated length,
  // and nothing is then written back.
  size_t len = *outputLength;
  int r = snappy_uncompress(reinterpret_cast<const char*>(compressed), n, reinterpret_cast<char*>(output), &len);
  if (r == SNAPPY_OK) *outputLength = static_cast<uint32_t>(len);
  return r;
}

// --- WebP -------------------------------------------------------------------

int WebpInfo(const uint8_t* fileImage, uint32_t fileSize, int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  // Only the headers are parsed here, not the image. The outputs are written only when they are
  // recognised.
  if (!fileImage || !WebPGetInfo(fileImage, fileSize, &w, &h)) return -1;
  *width = w;
  *height = h;
  return 0;
}

int WebpDecode(const uint8_t* fileImage, uint32_t fileSize, uint8_t* output, uint32_t outputSize, int32_t stride) {
  if (!fileImage || !output || stride <= 0) return -1;
  // The output size is handed to the decoder along with the stride, so a buffer too short for
  // every row gives -1.
  return WebPDecodeBGRAInto(fileImage, fileSize, output, outputSize, stride) ? 0 : -1;
}

uint32_t WebpEncode(const uint8_t* pixels, uint8_t* output, uint32_t outputCapacity, int32_t width, int32_t height,
                    int32_t method, int32_t quality) {
  if (!pixels || !output || width <= 0 || height <= 0 || width > kCodecMaxImageSide || height > kCodecMaxImageSide)
    return 0;
  WebPConfig config;
  if (!WebPConfigInit(&config)) return 0;
  // The method is clamped into 0-6, so 9 becomes 6.
  config.method = method < 0 ? 0 : (method > 6 ? 6 : method);
  // Any negative quality, not just -1, selects lossless encoding.
  if (quality < 0) {
    config.lossless = 1;
    config.quality = 100;
    config.exact = 1;  // lossless means every byte back, also the colour under alpha 0
  } else {
    // Quality above 100 is clamped to 100.
    config.quality = static_cast<float>(quality > 100 ? 100 : quality);
  }
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return 0;
  picture.use_argb = 1;
  picture.width = width;
  picture.height = height;
  // The encoder writes into a growing memory buffer. Its bytes reach the caller's output only if
  // the whole result fits.
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  uint32_t written = 0;
  // The import assumes tightly packed rows of width * 4 bytes. Unlike pngWrite, there is no stride
  // parameter.
  if (WebPPictureImportBGRA(&picture, pixels, width * 4) && WebPEncode(&config, &picture) &&
      writer.size <= outputCapacity) {
    std::memcpy(output, writer.mem, writer.size);
    written = static_cast<uint32_t>(writer.size);
  }
  // The picture and writer are released on success and on failure alike.
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);
  return written;
}

// --- Refusing stand-ins for entries that are not bound -----------------------

int RefuseDecompress(uint8_t*, uint32_t*, const uint8_t*, uint32_t) { return CODEC_Z_DATA_ERROR; }
// Compression is refused as out of memory (-4), while decompression is refused as corrupt data
// (-3). Each refusal uses a code its callers already handle.
int RefuseCompress(uint8_t*, uint32_t*, const uint8_t*, uint32_t, int) { return CODEC_Z_MEM_ERROR; }
int RefusePngBegin(const uint8_t*, uint32_t, int32_t*, int32_t*, uint8_t*) { return CODEC_PNG_BAD; }
int RefusePngRead(uint8_t*, int32_t, int32_t) { return CODEC_PNG_BAD; }
void RefusePngEnd() {}
// A bound of 0 tells the caller that no buffer size is guaranteed.
uint32_t RefuseSnappyLength(uint32_t) { return 0; }
int RefuseSnappy(const uint8_t*, uint32_t, uint8_t*, uint32_t*) { return CODEC_SNAPPY_INVALID; }
int RefuseSnappyUncompressedLength(const uint8_t*, uint32_t, uint32_t*) { return CODEC_SNAPPY_INVALID; }
int RefuseWebpInfo(const uint8_t*, uint32_t, int32_t*, int32_t*) { return -1; }
int RefuseWebpDecode(const uint8_t*, uint32_t, uint8_t*, uint32_t, int32_t) { return -1; }
uint32_t RefuseWebpEncode(const uint8_t*, uint8_t*, uint32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int RefusePngWrite(FILE*, const uint8_t*, int32_t, int32_t, int32_t, bool, int) { return -1; }

}  // namespace

void UnbindCodecs(CodecState* s) {
  // Aggregate initialization follows the field order of CodecBindings, so reordering its fields
  // needs the same reordering here. The single RefuseSnappy fills both snappyCompress and
  // snappyUncompress because the two share a signature.
  s->entries = CodecBindings{RefuseDecompress, RefuseCompress,     RefusePngBegin,   RefusePngRead,
                             RefusePngEnd,     RefuseSnappyLength, RefuseSnappy,     RefuseSnappyUncompressedLength,
                             RefuseSnappy,     RefuseWebpInfo,     RefuseWebpDecode, RefuseWebpEncode,
                             RefusePngWrite};
  s->zlibLoaded = s->pngLoaded = s->snappyLoaded = s->WebPAvailable = false;
}

// Each Bind step replaces only its own group of entries and sets its flag. The other entries keep
// whatever was there.
int BindZlibCodec(CodecState* s) {
  s->entries.decompress = ZlibDecompress;
  s->entries.compress = ZlibCompress;
  s->zlibLoaded = true;
  return 0;
}

int BindPngCodec(CodecState* s) {
  s->entries.pngBegin = PngBegin;
  s->entries.pngRead = PngRead;
  s->entries.pngEnd = PngEnd;
  s->entries.pngWrite = PngWrite;
  s->pngLoaded = true;
  return 0;
}

int BindSnappyCodec(CodecState* s) {
  s->entries.snappyCompressedLength = SnappyCompressedLength;
  s->entries.snappyCompress = SnappyCompress;
  s->entries.snappyUncompressedLength = SnappyUncompressedLength;
  s->entries.snappyUncompress = SnappyUncompress;
  s->snappyLoaded = true;
  return 0;
}

int BindWebPCodec(CodecState* s) {
  s->entries.webpInfo = WebpInfo;
  s->entries.webpDecode = WebpDecode;
  s->entries.webpEncode = WebpEncode;
  s->WebPAvailable = true;
  return 0;
}

void BindAllCodecs(CodecState* s) {
  UnbindCodecs(s);
  BindZlibCodec(s);
  BindPngCodec(s);
  BindSnappyCodec(s);
  BindWebPCodec(s);
}

}  // namespace orv
