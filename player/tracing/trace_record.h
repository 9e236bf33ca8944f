// The binary trace file: a 48-byte file header, then records back to back,
// all little-endian. Building a record allocates nothing and calls nothing
// but memcpy/memset/strnlen, so the crash handler can use it too. The
// parser is strict: it is what tests and tools use to prove records intact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tndtrace {

inline constexpr size_t kFileHeaderSize = 48;
inline constexpr size_t kRecordHeaderSize = 48;
inline constexpr size_t kMaxNameField = 128;   // module and sub-module, terminator included
inline constexpr size_t kMaxTextField = 2048;  // text, terminator included
inline constexpr size_t kMaxRecordSize =
    kRecordHeaderSize + 2 * kMaxNameField + kMaxTextField;  // 2352, fits the u16 length
inline constexpr char kDefaultModule[] = "XPF_COMMON";

// Fills out with the file header.
void BuildFileHeader(uint8_t (&out)[kFileHeaderSize]);
bool IsValidFileHeader(std::span<const uint8_t> bytes);

// The fields of a record header that are not layout.
struct RecordStamp {
  uint32_t level = 0;
  uint32_t pid = 0;
  uint32_t thread_id = 0;
  uint32_t seconds = 0;  // since 1970, UTC
  uint16_t milliseconds = 0;
};

// Lays one record out in out (kMaxRecordSize bytes) and returns its length.
// A null module becomes "XPF_COMMON"; a null sub-module is left out; a null
// text becomes an empty one. Over-long texts are cut, still terminated.
size_t BuildRecord(uint8_t* out, const RecordStamp& stamp, const char* module,
                   const char* submodule, const char* text);

// One record read back.
struct TraceRecord {
  RecordStamp stamp;
  std::string module;
  std::optional<std::string> submodule;
  std::string text;
};

// Reads the record at the start of bytes; nullopt when it is malformed in
// any way (lengths, offsets, fixed bytes, terminators, padding).
std::optional<TraceRecord> ParseRecord(std::span<const uint8_t> bytes, size_t* length);

// Reads a whole file: header and every record, nothing left over. False on
// the first fault; records holds what was read before it.
bool ParseTraceFile(std::span<const uint8_t> bytes, std::vector<TraceRecord>* records);

}  // namespace tndtrace
