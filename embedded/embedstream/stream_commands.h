// The command records stream objects send each other through the
// container runtime, little-endian: u32 total length (header included),
// u32 command, then the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t SVS_QUERY_JOINSEESION_FAILED_CMD = 2;
inline constexpr uint32_t SVS_JOINSESSION_FAILED_CMD = 3;

class StreamCommandRecord {
 public:
  static std::vector<uint8_t> Write(uint32_t command, const std::vector<uint8_t>& payload);
  // False for a block shorter than 8 bytes or one whose first word is not
  // its length.
  static bool Read(const uint8_t* data, unsigned long length, uint32_t* command, std::vector<uint8_t>* payload);
  static std::vector<uint8_t> Word(uint32_t value);
  static uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset);
};
