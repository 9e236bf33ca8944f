// One entry of an application-sharing index record (kind 1001) and the
// split of the record's payload into entries. Little-endian, as every
// record field:
//   u32 entry length (these 4 bytes included; 4 ends the sequence)
//   u32 offset, u16, u32 time, u32, u32 type,
//   u32 skip length S, S bytes, u32 value, u32, u32 data length N, N bytes
// The 34 bytes after the length word are the fixed part; an entry shorter
// than that, or whose S or N run past its end, is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

enum : uint32_t {
  kAsIndexLegacyKeyFrame = 16,
  kAsIndexASPKeyFrame = 19,
  kAsIndexASPData = 20,
  kAsIndexASPCache = 23,
  kAsIndexFormatVersion = 24,
};

struct AsIndexEntry {
  static constexpr size_t kFixedPart = 34;

  uint32_t offset = 0;
  uint32_t time = 0;
  uint32_t type = 0;
  uint32_t value = 0;
  std::vector<uint8_t> skipped;
  std::vector<uint8_t> data;

  // Reads one entry body (without its length word); false leaves the entry
  // untouched.
  bool Parse(std::span<const uint8_t> body);
  // The whole entry, length word first.
  std::vector<uint8_t> Write() const;
};

// Calls fn with each entry body of an index payload, in order. Stops at a
// length of 4, at a length below 4 or past the payload's end; a refused body
// is still handed on (the reader decides). Returns the number of bodies.
size_t SplitAsIndexEntries(std::span<const uint8_t> payload,
                           const std::function<void(std::span<const uint8_t>)>& fn);

// Type-specific data. Key frame (19): u16 count, count u32 ids. Data and
// cache (20, 23): u32 id, u16 count, count u32 ids. False when short.
bool ParseASPKeyFrameIds(std::span<const uint8_t> data, std::vector<uint32_t>* ids);
bool ParseASPDataIds(std::span<const uint8_t> data, uint32_t* id, std::vector<uint32_t>* ids);
std::vector<uint8_t> WriteASPKeyFrameIds(const std::vector<uint32_t>& ids);
std::vector<uint8_t> WriteASPDataIds(uint32_t id, const std::vector<uint32_t>& ids);
