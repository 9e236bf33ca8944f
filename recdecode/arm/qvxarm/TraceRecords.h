// The records of the trace log's files, each with its reader and writer.
// Multi-byte fields are big-endian on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The 27-byte header in front of every record of a log file.
struct TRACE_ITEM {
  static constexpr uint32_t kMagic = 0x30418425;
  static constexpr size_t kSize = 27;
  static constexpr uint16_t kMaxData = 4096;

  uint32_t magic = kMagic;
  uint16_t length = 0;  // of the data that follows
  uint8_t module = 0;   // 0 "QUORVAN", 1 "ARM"
  uint8_t code1 = 0;
  uint8_t code2 = 0;
  uint16_t value = 0;
  uint16_t value2 = 0;
  uint32_t time = 0;  // seconds since 1970
  uint16_t milliseconds = 0;
  uint32_t process = 0;
  uint32_t thread = 0;

  void Write(uint8_t (&out)[kSize]) const;
  // False when fewer than 27 bytes are given; the magic is the caller's to check.
  bool Read(std::span<const uint8_t> in);
};

// One entry of "tndtrace.idx": module code, creation time, the name's
// length with its NUL, the name and its NUL.
struct INDEX_ITEM {
  static constexpr uint8_t kQuorvan = 0;
  static constexpr uint8_t kArm = 1;
  static constexpr uint8_t kOther = 255;
  static constexpr size_t kFixed = 6;

  uint8_t module = kOther;
  uint32_t time = 0;
  std::string name;  // up to its first NUL

  static uint8_t ModuleCode(const std::string& module_name);
  // Appends the entry; false (nothing appended) for a name of 255 bytes or more.
  bool Write(std::vector<uint8_t>& out) const;
  // The bytes the entry at the front of in takes, or 0 when it would run
  // past the end.
  size_t Read(std::span<const uint8_t> in);
};

// The 28-byte header of "tndtrace.idx": seven u32, two of them magic.
struct TraceIndexHeader {
  static constexpr uint32_t kMagic1 = 0x12345678;
  static constexpr uint32_t kMagic2 = 0x87654321;
  static constexpr size_t kSize = 28;

  uint32_t time = 0;  // of creation

  void Write(uint8_t (&out)[kSize]) const;
  // False when short or when either magic is wrong.
  bool Read(std::span<const uint8_t> in);
};

// The data of one log record: u16 big-endian lengths, each followed by that
// many characters, in a 4096-byte buffer.
class CTraceString {
 public:
  static constexpr uint32_t kCapacity = 4096;

  CTraceString& operator<<(const char* text);
  CTraceString& operator<<(int value);
  CTraceString& operator<<(unsigned int value);

  const uint8_t* data() const { return buffer_; }
  uint32_t length() const { return length_; }

 private:
  void Append(const char* text, size_t size);
  uint8_t buffer_[kCapacity] = {};
  uint32_t length_ = 0;
};
