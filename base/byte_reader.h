// Bounded little-endian reading of untrusted byte images, and the checked
// size arithmetic every parser uses before it allocates or indexes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace orv {

// a + b and a * b in 64 bits; false (and *out untouched) on overflow.
inline bool CheckedAdd(uint64_t a, uint64_t b, uint64_t* out) {
  uint64_t r;
  if (__builtin_add_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}
inline bool CheckedMul(uint64_t a, uint64_t b, uint64_t* out) {
  uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}

// A cursor over a byte image. Every read either succeeds completely or fails
// without touching its output; the first failure is sticky, so a parser may
// read a whole header and check Failed() once.
class ByteReader {
 public:
  ByteReader(const void* data, uint64_t size) : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

  uint64_t Size() const { return size_; }
  uint64_t Position() const { return pos_; }
  uint64_t Remaining() const { return size_ - pos_; }
  bool Failed() const { return failed_; }
  const uint8_t* Data() const { return data_; }
  // Pointer to the current position; valid for Remaining() bytes.
  const uint8_t* Cursor() const { return data_ + pos_; }

  bool Has(uint64_t n) const { return !failed_ && n <= size_ - pos_; }

  bool Seek(uint64_t pos) {
    if (failed_ || pos > size_) return Fail();
    pos_ = pos;
    return true;
  }
  bool Skip(uint64_t n) {
    if (!Has(n)) return Fail();
    pos_ += n;
    return true;
  }
  bool ReadBytes(void* out, uint64_t n) {
    if (!Has(n)) return Fail();
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // A view of the next n bytes, consumed.
  bool Take(uint64_t n, const uint8_t** out) {
    if (!Has(n)) return Fail();
    *out = data_ + pos_;
    pos_ += n;
    return true;
  }
  bool U8(uint8_t* v) { return ReadLe(v); }
  bool U16(uint16_t* v) { return ReadLe(v); }
  bool U32(uint32_t* v) { return ReadLe(v); }
  bool U64(uint64_t* v) { return ReadLe(v); }
  bool I8(int8_t* v) { return ReadLe(v); }
  bool I16(int16_t* v) { return ReadLe(v); }
  bool I32(int32_t* v) { return ReadLe(v); }
  bool I64(int64_t* v) { return ReadLe(v); }
  bool F64(double* v) {
    uint64_t bits;
    if (!U64(&bits)) return false;
    std::memcpy(v, &bits, sizeof bits);
    return true;
  }
  // A NUL-terminated text of at most maxLength bytes (NUL not counted),
  // consumed with its NUL. Fails when no NUL ends it in time.
  bool CString(std::string_view* out, uint64_t maxLength) {
    if (failed_) return false;
    uint64_t limit = Remaining();
    if (maxLength < limit) limit = maxLength + 1;
    if (limit == 0) return Fail();
    const void* nul = std::memchr(data_ + pos_, 0, static_cast<size_t>(limit));
    if (!nul) return Fail();
    uint64_t n = static_cast<const uint8_t*>(nul) - (data_ + pos_);
    *out = std::string_view(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n + 1;
    return true;
  }

 private:
  template <typename T>
  bool ReadLe(T* v) {
    if (!Has(sizeof(T))) return Fail();
    using U = std::make_unsigned_t<T>;
    U r = 0;
    for (size_t i = 0; i < sizeof(T); ++i) r |= static_cast<U>(static_cast<U>(data_[pos_ + i]) << (8 * i));
    *v = static_cast<T>(r);
    pos_ += sizeof(T);
    return true;
  }
  bool Fail() {
    failed_ = true;
    return false;
  }

  const uint8_t* data_;
  uint64_t size_;
  uint64_t pos_ = 0;
  bool failed_ = false;
};

// Little-endian stores and loads on raw buffers whose bounds the caller owns.
inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadLe64(const uint8_t* p) {
  return static_cast<uint64_t>(LoadLe32(p)) | (static_cast<uint64_t>(LoadLe32(p + 4)) << 32);
}
// Stores copy the value's bytes: every target of this engine is little-endian.
static_assert(std::endian::native == std::endian::little, "the engine's files are little-endian, as its hosts");
inline void StoreLe16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void StoreLe32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void StoreLe64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

}  // namespace orv
