#include "outside/util/cm_crc16.h"

#include <array>

#include "outside/util/cm_message_block.h"

namespace {

constexpr std::uint16_t kReflectedPoly = 0xA001;
// Sixteen for any run of bytes; thirty-four for a length and 32 bytes at once.
constexpr int kSlices = 34;

using Tables = std::array<std::array<std::uint16_t, 256>, kSlices>;

// tables[0][b] is the register after byte b from 0; tables[k][b] the same
// followed by k zero bytes, so sixteen bytes fold with sixteen independent
// look-ups instead of a chain of sixteen.
constexpr Tables MakeTables() {
  Tables t{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t v = static_cast<std::uint16_t>(i);
    for (int b = 0; b < 8; ++b) v = (v & 1) ? static_cast<std::uint16_t>((v >> 1) ^ kReflectedPoly) : (v >> 1);
    t[0][i] = v;
  }
  for (int k = 1; k < kSlices; ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      const std::uint16_t v = t[k - 1][i];
      t[k][i] = static_cast<std::uint16_t>((v >> 8) ^ t[0][v & 0xFF]);
    }
  }
  return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

void CalcCRC16(std::uint16_t& crc, const std::uint8_t* bytes, std::uint32_t n) {
  if (bytes == nullptr) return;
  std::uint32_t v = crc;
  const auto& t = kTables;
  for (; n >= 16; n -= 16, bytes += 16) {
    // Bytes taken in stream order whatever the host's byte order.
    const std::uint32_t x = (static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8) ^ v;
    v = t[15][x & 0xFF] ^ t[14][x >> 8] ^ t[13][bytes[2]] ^ t[12][bytes[3]] ^ t[11][bytes[4]] ^ t[10][bytes[5]] ^
        t[9][bytes[6]] ^ t[8][bytes[7]] ^ t[7][bytes[8]] ^ t[6][bytes[9]] ^ t[5][bytes[10]] ^ t[4][bytes[11]] ^
        t[3][bytes[12]] ^ t[2][bytes[13]] ^ t[1][bytes[14]] ^ t[0][bytes[15]];
  }
  if (n >= 8) {
    const std::uint32_t x = (static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8) ^ v;
    v = t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][bytes[2]] ^ t[4][bytes[3]] ^ t[3][bytes[4]] ^ t[2][bytes[5]] ^
        t[1][bytes[6]] ^ t[0][bytes[7]];
    n -= 8;
    bytes += 8;
  }
  for (; n > 0; --n, ++bytes) v = (v >> 8) ^ t[0][(v ^ *bytes) & 0xFF];
  crc = static_cast<std::uint16_t>(v);
}

std::uint16_t CalcCRC16LengthAnd32(std::uint16_t length, const std::uint8_t* bytes) {
  if (bytes == nullptr) return 0;
  const auto& t = kTables;
  // From 0 every byte's part is its own look-up; four sums keep them apart.
  std::uint32_t s0 = t[33][length & 0xFF] ^ t[32][length >> 8], s1 = 0, s2 = 0, s3 = 0;
  for (int i = 0; i < 32; i += 4) {
    s0 ^= t[31 - i][bytes[i]];
    s1 ^= t[30 - i][bytes[i + 1]];
    s2 ^= t[29 - i][bytes[i + 2]];
    s3 ^= t[28 - i][bytes[i + 3]];
  }
  return static_cast<std::uint16_t>((s0 ^ s1) ^ (s2 ^ s3));
}

void CalcCRC16_m(std::uint16_t& crc, const CCmMessageBlock& message, std::uint32_t n) {
  const std::uint32_t len = message.GetTopLevelLength();
  CalcCRC16(crc, message.m_pReadPtr, n < len ? n : len);
}
