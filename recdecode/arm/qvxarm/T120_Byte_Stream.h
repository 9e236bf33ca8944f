// A bounded big-endian reader and writer over bytes it does not own. Every
// bound failure throws the integer kT120StreamError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

class tndConfId;

inline constexpr int kT120StreamError = 111;

[[noreturn]] inline void t120_throw() { throw static_cast<int>(kT120StreamError); }

class T120_Byte_Stream {
 public:
  // A limit of 0 means no limit; outside bytes always come through the span
  // forms, which bound the stream by the span even when it is empty.
  T120_Byte_Stream(unsigned char* data, uint32_t position, uint32_t limit);
  explicit T120_Byte_Stream(std::span<uint8_t> bytes)
      : data_(bytes.data()), limit_(static_cast<uint32_t>(bytes.size())), bounded_(true) {
    if (bytes.size() > UINT32_MAX) t120_throw();
  }
  // Writing through a read-only stream is a caller's mistake; reads never write.
  explicit T120_Byte_Stream(std::span<const uint8_t> bytes)
      : T120_Byte_Stream(std::span<uint8_t>(const_cast<uint8_t*>(bytes.data()), bytes.size())) {}
  virtual ~T120_Byte_Stream() = default;

  void attach(unsigned char* data, uint32_t position, uint32_t limit);

  void read(void* dst, uint32_t n) {
    if (n == 0) return;
    check(uint64_t{position_} + n);
    std::memcpy(dst, data_ + position_, n);
    position_ += n;
  }
  void write(const void* src, uint32_t n);
  uint32_t skip(int32_t n);
  void seek(uint32_t position) {
    check(position);
    position_ = position;
  }
  uint32_t tell() const { return position_; }
  unsigned char* get_data() const { return data_; }
  uint32_t limit() const { return limit_; }
  bool bounded() const { return bounded_; }
  // Bytes left before the limit (unbounded streams answer UINT32_MAX).
  uint32_t remaining() const;

  T120_Byte_Stream& operator>>(unsigned char& v) { return read_number(v); }
  T120_Byte_Stream& operator>>(char& v) { return read_number(v); }
  T120_Byte_Stream& operator>>(int16_t& v) { return read_number(v); }
  T120_Byte_Stream& operator>>(uint16_t& v) { return read_number(v); }
  T120_Byte_Stream& operator>>(int32_t& v) { return read_number(v); }
  T120_Byte_Stream& operator>>(uint32_t& v) { return read_number(v); }
  T120_Byte_Stream& operator>>(float& v) { return read_number(v); }
  T120_Byte_Stream& operator>>(double& v) { return read_number(v); }
  T120_Byte_Stream& operator<<(unsigned char v) { return write_number(v); }
  T120_Byte_Stream& operator<<(char v) { return write_number(v); }
  T120_Byte_Stream& operator<<(int16_t v) { return write_number(v); }
  T120_Byte_Stream& operator<<(uint16_t v) { return write_number(v); }
  T120_Byte_Stream& operator<<(int32_t v) { return write_number(v); }
  T120_Byte_Stream& operator<<(uint32_t v) { return write_number(v); }
  T120_Byte_Stream& operator<<(float v) { return write_number(v); }
  T120_Byte_Stream& operator<<(double v) { return write_number(v); }

  // A u16 length and the characters; a null text is a length of 0. A text
  // longer than a u16 can count throws.
  T120_Byte_Stream& operator<<(const char* text);
  // Always gives the target a new buffer (delete[] by the caller) holding the
  // NUL-terminated text, or null for an empty one; what it pointed to before
  // is not written to.
  T120_Byte_Stream& operator>>(char*& text);
  // Into DST of MAX bytes: a length of MAX or more throws.
  void read_string(char* dst, uint32_t max);
  // A new buffer (delete[] by the caller), or null for an empty text.
  char* read_string(uint32_t max);

  T120_Byte_Stream& operator<<(const tndConfId& id);
  T120_Byte_Stream& operator>>(tndConfId& id);

  static void swap(void* p, size_t n);

 private:
  void check(uint64_t end) const {
    if (bounded_ && end > limit_) t120_throw();
  }
  // Reads are inline: a PDU header is a handful of them.
  template <class T>
  T120_Byte_Stream& read_number(T& v) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    check(uint64_t{position_} + sizeof(T));
    if constexpr (sizeof(T) == 1) {
      std::memcpy(&v, data_ + position_, 1);
    } else if constexpr (sizeof(T) == 2) {
      uint16_t u;
      std::memcpy(&u, data_ + position_, sizeof u);
      u = __builtin_bswap16(u);
      std::memcpy(&v, &u, sizeof v);
    } else if constexpr (sizeof(T) == 4) {
      uint32_t u;
      std::memcpy(&u, data_ + position_, sizeof u);
      u = __builtin_bswap32(u);
      std::memcpy(&v, &u, sizeof v);
    } else {
      uint64_t u;
      std::memcpy(&u, data_ + position_, sizeof u);
      u = __builtin_bswap64(u);
      std::memcpy(&v, &u, sizeof v);
    }
    position_ += sizeof(T);
    return *this;
  }
  template <class T>
  T120_Byte_Stream& write_number(T v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof v);
    swap(bytes, sizeof bytes);
    write(bytes, sizeof bytes);
    return *this;
  }

  unsigned char* data_ = nullptr;
  uint32_t position_ = 0;
  uint32_t limit_ = 0;
  bool bounded_ = false;
};
