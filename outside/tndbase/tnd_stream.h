// Memory streams and the typed data stream the recorded records are read
// and written with.
//
// TNDDataStream is little-endian unless switched to network order. A read
// past the end of its input fails: the value reads as zero, the stream's
// status turns bad and every later read yields zero too, so a reader that
// checks IsOK() once at the end sees any short record. Strings travel as a
// u32 byte count followed by the UTF-8 bytes (no terminator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/tndbase/tnd_string.h"
#include "platform/base/export.h"

class QVX_EXPORT TNDInputStream {
 public:
  virtual ~TNDInputStream();
  // Copies up to length bytes; returns how many were copied.
  virtual size_t Read(void* dest, size_t length) = 0;
  virtual size_t Available() const = 0;
};

class QVX_EXPORT TNDOutputStream {
 public:
  virtual ~TNDOutputStream();
  virtual size_t Write(const void* src, size_t length) = 0;
};

// Reads borrowed bytes; they must outlive the stream.
class QVX_EXPORT TNDMemoryInputStream : public TNDInputStream {
 public:
  TNDMemoryInputStream(const void* data, size_t length);
  size_t Read(void* dest, size_t length) override;
  size_t Available() const override { return length_ - pos_; }
  size_t GetPosition() const { return pos_; }

 private:
  const uint8_t* data_;
  size_t length_;
  size_t pos_ = 0;
};

// Grows as it is written.
class QVX_EXPORT TNDMemoryOutputStream : public TNDOutputStream {
 public:
  TNDMemoryOutputStream() = default;
  size_t Write(const void* src, size_t length) override;
  const uint8_t* GetData() const { return bytes_.data(); }
  size_t GetLength() const { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

class QVX_EXPORT TNDDataStream {
 public:
  enum ByteOrder : int { kLittleEndian = 0, kNetworkOrder = 1 };

  TNDDataStream() = default;  // no device: not usable
  explicit TNDDataStream(TNDInputStream* in) : in_(in) {}
  explicit TNDDataStream(TNDOutputStream* out) : out_(out) {}

  void SetByteOrder(ByteOrder order) { order_ = order; }
  ByteOrder GetByteOrder() const { return order_; }
  // Usable: has a device and nothing has failed on it.
  bool IsOK() const { return (in_ || out_) && ok_; }
  bool IsReading() const { return in_ != nullptr; }
  // Marks the stream failed, as a short read does (a reader that refuses
  // what it read says so this way).
  void SetError() { ok_ = false; }
  // Bytes left to read (0 for an output stream).
  size_t Available() const { return in_ ? in_->Available() : 0; }

  TNDDataStream& operator>>(uint8_t& v);
  TNDDataStream& operator>>(int8_t& v);
  TNDDataStream& operator>>(uint16_t& v);
  TNDDataStream& operator>>(int16_t& v);
  TNDDataStream& operator>>(uint32_t& v);
  TNDDataStream& operator>>(int32_t& v);
  TNDDataStream& operator>>(uint64_t& v);
  TNDDataStream& operator>>(int64_t& v);
  // A string whose count runs past the end reads as empty and fails the stream.
  TNDDataStream& operator>>(TNDString& s);

  TNDDataStream& operator<<(uint8_t v);
  TNDDataStream& operator<<(int8_t v);
  TNDDataStream& operator<<(uint16_t v);
  TNDDataStream& operator<<(int16_t v);
  TNDDataStream& operator<<(uint32_t v);
  TNDDataStream& operator<<(int32_t v);
  TNDDataStream& operator<<(uint64_t v);
  TNDDataStream& operator<<(int64_t v);
  TNDDataStream& operator<<(const TNDString& s);

  // Raw bytes. Read8 zero-fills what it cannot read and fails the stream;
  // both return the number of bytes transferred.
  size_t Read8(void* dest, size_t length);
  size_t Write8(const void* src, size_t length);

  // Bytes that operator<< writes for s.
  static size_t StringArchiveSize(const TNDString& s) { return 4 + s.GetLength(); }

 private:
  uint64_t ReadUnsigned(int width);
  void WriteUnsigned(uint64_t v, int width);

  TNDInputStream* in_ = nullptr;
  TNDOutputStream* out_ = nullptr;
  ByteOrder order_ = kLittleEndian;
  bool ok_ = true;
};
