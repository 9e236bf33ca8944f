/*
 * Implements the memory streams and the typed stream on top of them. The integer operators go
 * through ReadUnsigned and WriteUnsigned, which assemble values byte by byte, so the layout does
 * not depend on the machine's own byte order. Strings combine a 32-bit count with Read8 or Write8.
 * These helpers share ok_: once it is false, no further bytes are moved.
 */
#include "outside/tndbase/tnd_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

TNDInputStream::~TNDInputStream() = default;
TNDOutputStream::~TNDOutputStream() = default;

TNDMemoryInputStream::TNDMemoryInputStream(const void* data, size_t length)
    : data_(static_cast<const uint8_t*>(data)), length_(data ? length : 0) {}

size_t TNDMemoryInputStream::Read(void* dest, size_t length) {
  // pos_ never exceeds length_, so the subtraction cannot wrap.
  size_t n = std::min(length, length_ - pos_);
  // With n == 0 data_ may be null, which memcpy does not allow even for no bytes.
  if (n) memcpy(dest, data_ + pos_, n);
  pos_ += n;
  return n;
}

size_t TNDMemoryOutputStream::Write(const void* src, size_t length) {
  if (!src || !length) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(src);
  bytes_.insert(bytes_.end(), p, p + length);
  return length;
}

// width is 1 to 8, the size of the buffer. A short read fails as a whole, yet the bytes that were
// there have been consumed.
uint64_t TNDDataStream::ReadUnsigned(int width) {
  uint8_t b[8] = {};
  if (!in_ || !ok_) {
    ok_ = false;
    return 0;
  }
  if (in_->Read(b, static_cast<size_t>(width)) != static_cast<size_t>(width)) {
    ok_ = false;
    return 0;
  }
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) {
    // For the bytes 01 02 the shifts are 0 and 8 in little-endian, giving 0x0201, and 8 and 0 in
    // network order, giving 0x0102.
    int shift = order_ == kLittleEndian ? 8 * i : 8 * (width - 1 - i);
    // Widened before the shift, since a promoted int could not be shifted by 32 or more.
    v |= static_cast<uint64_t>(b[i]) << shift;
  }
  return v;
}

void TNDDataStream::WriteUnsigned(uint64_t v, int width) {
  if (!out_ || !ok_) {
    ok_ = false;
    return;
  }
  uint8_t b[8];
  for (int i = 0; i < width; ++i) {
    int shift = order_ == kLittleEndian ? 8 * i : 8 * (width - 1 - i);
    b[i] = static_cast<uint8_t>(v >> shift);
  }
  if (out_->Write(b, static_cast<size_t>(width)) != static_cast<size_t>(width)) ok_ = false;
}

TNDDataStream& TNDDataStream::operator>>(uint8_t& v) { v = static_cast<uint8_t>(ReadUnsigned(1)); return *this; }
// The signed forms reinterpret the same bits: 0xFF reads as -1.
TNDDataStream& TNDDataStream::operator>>(int8_t& v) { v = static_cast<int8_t>(ReadUnsigned(1)); return *this; }
TNDDataStream& TNDDataStream::operator>>(uint16_t& v) { v = static_cast<uint16_t>(ReadUnsigned(2)); return *this; }
TNDDataStream& TNDDataStream::operator>>(int16_t& v) { v = static_cast<int16_t>(ReadUnsigned(2)); return *this; }
TNDDataStream& TNDDataStream::operator>>(uint32_t& v) { v = static_cast<uint32_t>(ReadUnsigned(4)); return *this; }
TNDDataStream& TNDDataStream::operator>>(int32_t& v) { v = static_cast<int32_t>(ReadUnsigned(4)); return *this; }
TNDDataStream& TNDDataStream::operator>>(uint64_t& v) { v = ReadUnsigned(8); return *this; }
TNDDataStream& TNDDataStream::operator>>(int64_t& v) { v = static_cast<int64_t>(ReadUnsigned(8)); return *this; }

TNDDataStream& TNDDataStream::operator>>(TNDString& s) {
  uint32_t n = 0;
  *this >> n;
  // A stream without input has already failed on the count, so in_ is not null when Available() is
  // asked. Checking the count before allocating keeps a corrupt one from requesting gigabytes.
  if (!IsOK() || n > in_->Available()) {
    ok_ = false;
    s.Empty();
    return *this;
  }
  std::string bytes(n, '\0');
  Read8(bytes.data(), n);
  // The stored form is UTF-8 already; anything else is taken as Mac Roman.
  s.InitWith(bytes.c_str(), TNDString::kPlatform, bytes.size());
  return *this;
}

TNDDataStream& TNDDataStream::operator<<(uint8_t v) { WriteUnsigned(v, 1); return *this; }
TNDDataStream& TNDDataStream::operator<<(int8_t v) { WriteUnsigned(static_cast<uint8_t>(v), 1); return *this; }
TNDDataStream& TNDDataStream::operator<<(uint16_t v) { WriteUnsigned(v, 2); return *this; }
TNDDataStream& TNDDataStream::operator<<(int16_t v) { WriteUnsigned(static_cast<uint16_t>(v), 2); return *this; }
TNDDataStream& TNDDataStream::operator<<(uint32_t v) { WriteUnsigned(v, 4); return *this; }
TNDDataStream& TNDDataStream::operator<<(int32_t v) { WriteUnsigned(static_cast<uint32_t>(v), 4); return *this; }
TNDDataStream& TNDDataStream::operator<<(uint64_t v) { WriteUnsigned(v, 8); return *this; }
TNDDataStream& TNDDataStream::operator<<(int64_t v) { WriteUnsigned(static_cast<uint64_t>(v), 8); return *this; }

// If the count cannot be written, ok_ is false and Write8 adds no text either. An empty string is
// its count alone.
TNDDataStream& TNDDataStream::operator<<(const TNDString& s) {
  *this << static_cast<uint32_t>(s.GetLength());
  Write8(s.GetCString(), s.GetLength());
  return *this;
}

size_t TNDDataStream::Read8(void* dest, size_t length) {
  // A zero length leaves the status alone, even with a null dest or no device.
  if (!length) return 0;
  if (!dest) {
    ok_ = false;
    return 0;
  }
  // Three bytes left for a request of five: n is 3, the last two are zeroed and the stream fails.
  size_t n = (in_ && ok_) ? in_->Read(dest, length) : 0;
  if (n < length) {
    memset(static_cast<uint8_t*>(dest) + n, 0, length - n);
    ok_ = false;
  }
  return n;
}

size_t TNDDataStream::Write8(const void* src, size_t length) {
  if (!length) return 0;
  if (!src || !out_ || !ok_) {
    ok_ = false;
    return 0;
  }
  size_t n = out_->Write(src, length);
  if (n != length) ok_ = false;
  return n;
}
