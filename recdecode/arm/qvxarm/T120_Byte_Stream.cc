/*
 * Moves a cursor through bytes the stream only borrows, testing against the limit before a byte is
 * copied. A single failed read or write leaves the cursor alone, while a text, made of a u16
 * length and then its characters, can fail with the length already consumed. Conference ids travel
 * through the same text and number operators.
 */
#include "recdecode/arm/qvxarm/T120_Byte_Stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "recdecode/arm/qvxarm/tndConfId.h"

T120_Byte_Stream::T120_Byte_Stream(unsigned char* data, uint32_t position, uint32_t limit) {
  attach(data, position, limit);
}

void T120_Byte_Stream::attach(unsigned char* data, uint32_t position, uint32_t limit) {
  data_ = data;
  position_ = position;
  limit_ = limit;
  bounded_ = limit != 0;
}

uint32_t T120_Byte_Stream::remaining() const {
  if (!bounded_) return UINT32_MAX;
  // attach() may put the position past the limit; that answers 0 instead of wrapping.
  return position_ < limit_ ? limit_ - position_ : 0;
}

void T120_Byte_Stream::write(const void* src, uint32_t n) {
  if (n == 0) return;
  // Summed in 64 bits: position 0xFFFFFFFF plus 2 would wrap to 1 in 32 bits and pass the limit.
  check(uint64_t{position_} + n);
  std::memcpy(data_ + position_, src, n);
  position_ += n;
}

uint32_t T120_Byte_Stream::skip(int32_t n) {
  const int64_t target = int64_t{position_} + n;
  if (target < 0 || target > UINT32_MAX) t120_throw();
  check(static_cast<uint64_t>(target));
  position_ = static_cast<uint32_t>(target);
  return position_;
}

void T120_Byte_Stream::swap(void* p, size_t n) { std::reverse(static_cast<unsigned char*>(p), static_cast<unsigned char*>(p) + n); }

T120_Byte_Stream& T120_Byte_Stream::operator<<(const char* text) {
  const size_t length = text == nullptr ? 0 : std::strlen(text);
  if (length > UINT16_MAX) t120_throw();
  *this << static_cast<uint16_t>(length);
  write(text, static_cast<uint32_t>(length));
  return *this;
}

T120_Byte_Stream& T120_Byte_Stream::operator>>(char*& text) {
  text = read_string(UINT16_MAX + 1u);
  return *this;
}

void T120_Byte_Stream::read_string(char* dst, uint32_t max) {
  if (dst == nullptr) t120_throw();
  // Leaves DST an empty string if a later step throws.
  dst[0] = '\0';
  uint16_t length = 0;
  *this >> length;
  if (length >= max) t120_throw();
  read(dst, length);
  dst[length] = '\0';
}

char* T120_Byte_Stream::read_string(uint32_t max) {
  uint16_t length = 0;
  *this >> length;
  if (length >= max) t120_throw();
  if (length == 0) return nullptr;
  // Tested before the allocation, so a length the data cannot back costs no memory.
  check(uint64_t{position_} + length);
  auto text = std::make_unique<char[]>(length + 1u);
  read(text.get(), length);
  text[length] = '\0';
  return text.release();
}

T120_Byte_Stream& T120_Byte_Stream::operator<<(const tndConfId& id) {
  if (id.type() == TND_CONFID_STRING) return *this << id.to_string();
  return *this << id.to_uint32();
}

T120_Byte_Stream& T120_Byte_Stream::operator>>(tndConfId& id) {
  // The stream carries no mark of the kind, so ID must already have the kind that was written.
  if (id.type() == TND_CONFID_STRING) {
    char text[129];
    read_string(text, 128);
    id = text;
  } else {
    uint32_t number = 0;
    *this >> number;
    id = static_cast<unsigned int>(number);
  }
  return *this;
}
