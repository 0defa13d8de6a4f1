// Pictures for the tests and benchmarks.
#include "tests/image_fixture.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace orv::test {

const CodecState& AllCodecs() {
  // Built once on first call and then shared by every caller; the lambda fills a fresh table
  // through BindAllCodecs.
  static const CodecState codecs = [] {
    CodecState s{};
    BindAllCodecs(&s);
    return s;
  }();
  return codecs;
}

std::vector<uint8_t> EncodeJpeg(const uint8_t* samples, int w, int h, int components, J_COLOR_SPACE space,
                                const JpegOptions& options) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager must be set before jpeg_create_compress, which reports through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows the output buffer itself, so it is copied out and released with
  // std::free below.
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = space;
  // jpeg_set_defaults reads in_color_space and resets sampling factors, so it comes after the
  // input fields and before the overrides.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&c);
  // A 1x1 factor on every component keeps chroma at full resolution.
  if (options.fullChroma)
    for (int k = 0; k < c.num_components; ++k) c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(components);
  while (c.next_scanline < c.image_height) {
    // libjpeg takes a non-const row pointer but only reads the samples.
    JSAMPROW row = const_cast<uint8_t*>(samples + rowBytes * c.next_scanline);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

std::string EncodePng(const uint8_t* bgra, int32_t w, int32_t h, bool alpha) {
  std::FILE* f = std::tmpfile();
  if (!f) return "";
  std::string bytes;
  if (AllCodecs().entries.pngWrite(f, bgra, w, h, w * 4, alpha, 6) == 0) {
    // After writing, the file position equals the file's length.
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
  }
  std::fclose(f);
  return bytes;
}

bool DecodePngWithLibpng(const uint8_t* file, size_t size, uint8_t* out, int32_t stride) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file, size)) return false;
  // The format is set between begin and finish to request BGRA output.
  image.format = PNG_FORMAT_BGRA;
  return png_image_finish_read(&image, nullptr, out, stride, nullptr) != 0;
}

}  // namespace orv::test
