// GIF decoder (GIF87a/GIF89a): every image of the stream is decoded into a
// GifFrame and kept; only the first is drawn, clipped to the logical screen.
// Blocks, sub-blocks and LZW codes are all read within the file; LZW data
// that ends early leaves the rest of its image at index 0.
#include <cstring>
#include <new>

#include "base/byte_reader.h"
#include "graphics/image_decode.h"

namespace orv {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

// A colour table of 2^(bits + 1) R,G,B entries into a 256-entry palette.
bool ReadColourTable(ByteReader* r, uint8_t flags, uint8_t* palette) {
  const uint32_t entries = 2u << (flags & 7);
  return r->ReadBytes(palette, entries * 3);
}

// Skips a chain of sub-blocks up to and including its terminator.
bool SkipSubBlocks(ByteReader* r) {
  for (;;) {
    uint8_t n;
    if (!r->U8(&n)) return false;
    if (n == 0) return true;
    if (!r->Skip(n)) return false;
  }
}

// The LZW code stream of one image: bytes from its chain of sub-blocks,
// codes taken least significant bit first.
class CodeReader {
 public:
  explicit CodeReader(ByteReader* r) : r_(r) {}

  // The next code of `width` bits; false when the data (or the file) ended.
  bool Next(int width, uint32_t* code) {
    while (bits_ < width) {
      uint8_t b;
      if (!NextByte(&b)) return false;
      acc_ |= static_cast<uint32_t>(b) << bits_;
      bits_ += 8;
    }
    *code = acc_ & ((1u << width) - 1);
    acc_ >>= width;
    bits_ -= width;
    return true;
  }
  // Consumes what is left of the chain; false when the file ends inside it.
  bool Finish() {
    if (ended_) return !truncated_;
    if (left_ && !r_->Skip(left_)) return false;
    left_ = 0;
    ended_ = true;
    return SkipSubBlocks(r_);
  }

 private:
  bool NextByte(uint8_t* b) {
    while (left_ == 0) {
      if (ended_) return false;
      uint8_t n;
      if (!r_->U8(&n)) {
        truncated_ = ended_ = true;
        return false;
      }
      if (n == 0) {
        ended_ = true;
        return false;
      }
      left_ = n;
    }
    if (!r_->U8(b)) {
      truncated_ = ended_ = true;
      return false;
    }
    --left_;
    return true;
  }

  ByteReader* r_;
  uint32_t acc_ = 0;
  int bits_ = 0;
  uint32_t left_ = 0;   // bytes left in the current sub-block
  bool ended_ = false;  // the terminator (or the end of the file) was reached
  bool truncated_ = false;
};

// Decodes the LZW data of one image into frame->indices (already zeroed),
// rows in the order rowOrder gives. 0, IMAGE_ERR_GIF for an impossible code;
// *truncated when the file ended inside the data.
int DecodeLzw(ByteReader* r, int minCodeSize, const int32_t* rowOrder, GifFrame* frame, bool* truncated) {
  uint16_t prefix[kTableSize];
  uint8_t suffix[kTableSize];
  uint8_t first[kTableSize];
  uint8_t stack[kTableSize + 1];
  const uint32_t clear = 1u << minCodeSize;
  const uint32_t end = clear + 1;
  for (uint32_t i = 0; i < clear; ++i) {
    prefix[i] = 0;
    suffix[i] = first[i] = static_cast<uint8_t>(i);
  }
  const uint64_t width = static_cast<uint64_t>(frame->width);
  const uint64_t total = width * static_cast<uint64_t>(frame->height);
  uint64_t written = 0, x = 0, row = 0;
  uint8_t* indices = frame->indices.get();
  auto emit = [&](uint8_t v) {
    if (written >= total) return;
    indices[static_cast<uint64_t>(rowOrder[row]) * width + x] = v;
    ++written;
    if (++x == width) {
      x = 0;
      ++row;
    }
  };

  CodeReader codes(r);
  int codeWidth = minCodeSize + 1;
  uint32_t next = clear + 2;
  int64_t prev = -1;
  uint32_t code;
  int result = 0;
  while (codes.Next(codeWidth, &code)) {
    if (code == clear) {
      codeWidth = minCodeSize + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) break;
    if (prev < 0) {
      if (code > clear) {  // the first code after a clear is a literal
        result = IMAGE_ERR_GIF;
        break;
      }
      emit(static_cast<uint8_t>(code));
      prev = code;
      continue;
    }
    uint32_t walk;
    uint8_t firstOfCode;
    size_t depth = 0;
    if (code < next) {
      walk = code;
      firstOfCode = first[code];
    } else if (code == next) {  // the string of prev and its own first byte
      walk = static_cast<uint32_t>(prev);
      firstOfCode = first[prev];
      stack[depth++] = firstOfCode;
    } else {
      result = IMAGE_ERR_GIF;
      break;
    }
    if (next < kTableSize) {
      prefix[next] = static_cast<uint16_t>(prev);
      suffix[next] = firstOfCode;
      first[next] = first[prev];
      ++next;
      if (next == (1u << codeWidth) && codeWidth < kMaxCodeBits) ++codeWidth;
    }
    // Entries always point to lower codes, so the walk ends at a literal.
    while (walk >= clear) {
      stack[depth++] = suffix[walk];
      walk = prefix[walk];
    }
    stack[depth++] = static_cast<uint8_t>(walk);
    while (depth) emit(stack[--depth]);
    prev = code;
  }
  if (result == 0 && !codes.Finish()) *truncated = true;
  return result;
}

}  // namespace

int DecodeGif(const uint8_t* data, uint64_t size, DecodedImage* out) {
  ByteReader r(data, size);
  uint16_t screenWidth = 0, screenHeight = 0;
  uint8_t flags = 0;
  r.Skip(6);  // signature
  r.U16(&screenWidth);
  r.U16(&screenHeight);
  r.U8(&flags);
  r.Skip(2);  // background index, aspect
  if (r.Failed()) return IMAGE_ERR_GIF;
  if (screenWidth < 1 || screenHeight < 1 || screenWidth > IMAGE_MAX_SIDE || screenHeight > IMAGE_MAX_SIDE)
    return IMAGE_ERR_TOO_LARGE;
  uint8_t globalPalette[256 * 3] = {};
  const bool hasGlobal = (flags & 0x80) != 0;
  if (hasGlobal && !ReadColourTable(&r, flags, globalPalette)) return IMAGE_ERR_GIF;

  DecodedImage image;

  // Graphic control values apply to every image after them.
  uint8_t disposal = 0, transparentIndex = 0;
  bool transparent = false;
  uint16_t delay = 0;
  int32_t loopCount = 0;
  uint64_t keptBytes = 0;
  size_t images = 0;
  std::vector<int32_t> rowOrder;

  for (;;) {
    uint8_t introducer;
    if (!r.U8(&introducer)) {
      if (images == 0) return IMAGE_ERR_GIF;
      break;  // a stream cut after its images keeps them
    }
    if (introducer == ';') break;
    if (introducer == '!') {
      uint8_t label;
      if (!r.U8(&label)) return IMAGE_ERR_GIF;
      if (label == 0xF9) {
        uint8_t n;
        if (!r.U8(&n)) return IMAGE_ERR_GIF;
        const uint8_t* block;
        if (!r.Take(n, &block)) return IMAGE_ERR_GIF;
        if (n >= 4) {
          disposal = (block[0] >> 2) & 7;
          transparent = (block[0] & 1) != 0;
          delay = LoadLe16(block + 1);
          transparentIndex = block[3];
        }
        if (n != 0 && !SkipSubBlocks(&r)) return IMAGE_ERR_GIF;
      } else if (label == 0xFE || label == 0x01) {
        if (!SkipSubBlocks(&r)) return IMAGE_ERR_GIF;
      } else if (label == 0xFF) {
        uint8_t n;
        const uint8_t* id;
        if (!r.U8(&n) || !r.Take(n, &id)) return IMAGE_ERR_GIF;
        const bool looping =
            n == 11 && (std::memcmp(id, "NETSCAPE2.0", 11) == 0 || std::memcmp(id, "ANIMEXTS1.0", 11) == 0);
        if (n != 0) {
          for (;;) {
            uint8_t m;
            const uint8_t* sub;
            if (!r.U8(&m)) return IMAGE_ERR_GIF;
            if (m == 0) break;
            if (!r.Take(m, &sub)) return IMAGE_ERR_GIF;
            if (looping && m >= 3 && sub[0] == 1) loopCount = LoadLe16(sub + 1);
          }
        }
      } else {
        return IMAGE_ERR_GIF;
      }
      continue;
    }
    if (introducer != ',') return IMAGE_ERR_GIF;

    // An image: its descriptor, colour table and LZW data.
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t imageFlags = 0, minCodeSize = 0;
    r.U16(&left);
    r.U16(&top);
    r.U16(&width);
    r.U16(&height);
    r.U8(&imageFlags);
    if (r.Failed()) return IMAGE_ERR_GIF;
    if (width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return IMAGE_ERR_TOO_LARGE;
    GifFrame frame;
    if (imageFlags & 0x80) {
      if (!ReadColourTable(&r, imageFlags, frame.palette)) return IMAGE_ERR_GIF;
    } else if (hasGlobal) {
      std::memcpy(frame.palette, globalPalette, sizeof frame.palette);
    }
    if (!r.U8(&minCodeSize)) return IMAGE_ERR_GIF;
    if (minCodeSize < 1 || minCodeSize > 8) return IMAGE_ERR_GIF;

    if (images >= IMAGE_GIF_MAX_FRAMES) {
      // Beyond the table: read past it, keep nothing.
      if (!SkipSubBlocks(&r)) break;
      ++images;
      continue;
    }
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.disposal = disposal;
    frame.transparent = transparent;
    frame.delay = delay;
    frame.transparentIndex = transparentIndex;
    frame.loopCount = loopCount;
    const uint64_t count = static_cast<uint64_t>(width) * height;
    keptBytes += count;
    if (keptBytes > IMAGE_GIF_FRAME_BUDGET) return IMAGE_ERR_NO_MEMORY;
    frame.indices.reset(new (std::nothrow) uint8_t[count ? count : 1]);
    if (!frame.indices) return IMAGE_ERR_NO_MEMORY;
    std::memset(frame.indices.get(), 0, count);

    // Interlaced rows come in four passes: from rows 0, 4, 2, 1 by 8, 8, 4, 2.
    rowOrder.resize(height);
    if (imageFlags & 0x40) {
      static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      size_t k = 0;
      for (int pass = 0; pass < 4; ++pass)
        for (int32_t y = kStart[pass]; y < height; y += kStep[pass]) rowOrder[k++] = y;
    } else {
      for (int32_t y = 0; y < height; ++y) rowOrder[y] = y;
    }
    bool truncated = false;
    if (int e = DecodeLzw(&r, minCodeSize, rowOrder.data(), &frame, &truncated)) return e;

    // Frames without pixels pass the budget; their count grows with the
    // file's bytes.
    try {
      image.gifFrames.push_back(std::move(frame));
    } catch (const std::bad_alloc&) {
      return IMAGE_ERR_NO_MEMORY;
    }
    ++images;
    if (truncated) break;
  }

  // The screen is allocated once the stream has been read, so a damaged
  // stream costs no screen buffer; the first image is drawn, clipped to it.
  if (int e = AllocImagePixels(&image, screenWidth, screenHeight)) return e;
  if (!image.gifFrames.empty()) {
    const GifFrame& f = image.gifFrames[0];
    for (int32_t y = 0; y < f.height && f.top + y < screenHeight; ++y) {
      const uint8_t* src = f.indices.get() + static_cast<uint64_t>(y) * f.width;
      uint8_t* dst = image.Row(f.top + y);
      for (int32_t x = 0; x < f.width && f.left + x < screenWidth; ++x) {
        const uint8_t index = src[x];
        uint8_t* d = dst + static_cast<uint64_t>(f.left + x) * 4;
        d[0] = f.palette[index * 3 + 2];
        d[1] = f.palette[index * 3 + 1];
        d[2] = f.palette[index * 3];
        d[3] = f.transparent && index == f.transparentIndex ? 0 : 255;
      }
    }
  }
  image.hasAlpha = transparent;
  *out = std::move(image);
  return 0;
}

}  // namespace orv
