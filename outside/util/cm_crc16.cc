#include "outside/util/cm_crc16.h"

#include <array>

#include "outside/util/cm_message_block.h"

namespace {

constexpr std::uint16_t kReflectedPoly = 0xA001;
constexpr int kSlices = 16;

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

// Keeps the compiler from folding a sum back into one chain of XORs with
// the register-dependent terms first.
inline void Settle(std::uint32_t& v) {
#if defined(__GNUC__)
  asm("" : "+r"(v));
#else
  (void)v;
#endif
}

// The register after 16 bytes. The fourteen bytes behind the two that meet
// the register are summed first, apart from it, so the register waits on
// two look-ups and two XORs per run, not sixteen.
inline std::uint32_t Run16(std::uint32_t v, const std::uint8_t* b) {
  const auto& t = kTables;
  std::uint32_t rest = ((t[13][b[2]] ^ t[12][b[3]]) ^ (t[11][b[4]] ^ t[10][b[5]])) ^
                       ((t[9][b[6]] ^ t[8][b[7]]) ^ (t[7][b[8]] ^ t[6][b[9]])) ^
                       ((t[5][b[10]] ^ t[4][b[11]]) ^ (t[3][b[12]] ^ t[2][b[13]])) ^ (t[1][b[14]] ^ t[0][b[15]]);
  Settle(rest);
  // Bytes taken in stream order whatever the host's byte order.
  const std::uint32_t x = (static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8) ^ v;
  return rest ^ t[15][x & 0xFF] ^ t[14][x >> 8];
}

// The same for 2 to 15 bytes.
inline std::uint32_t RunShort(std::uint32_t v, const std::uint8_t* b, std::uint32_t n) {
  const auto& t = kTables;
  std::uint32_t even = 0, odd = 0;
  std::uint32_t i = 2;
  for (; i + 1 < n; i += 2) {
    even ^= t[n - 1 - i][b[i]];
    odd ^= t[n - 2 - i][b[i + 1]];
  }
  if (i < n) even ^= t[0][b[i]];
  std::uint32_t rest = even ^ odd;
  Settle(rest);
  const std::uint32_t x = (static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8) ^ v;
  return rest ^ t[n - 1][x & 0xFF] ^ t[n - 2][x >> 8];
}

}  // namespace

void CalcCRC16(std::uint16_t& crc, const std::uint8_t* bytes, std::uint32_t n) {
  if (bytes == nullptr) return;
  std::uint32_t v = crc;
  for (; n >= 16; n -= 16, bytes += 16) v = Run16(v, bytes);
  if (n >= 2) v = RunShort(v, bytes, n);
  else if (n == 1) v = (v >> 8) ^ kTables[0][(v ^ *bytes) & 0xFF];
  crc = static_cast<std::uint16_t>(v);
}

void CalcCRC16_m(std::uint16_t& crc, const CCmMessageBlock& message, std::uint32_t n) {
  const std::uint32_t len = message.GetTopLevelLength();
  CalcCRC16(crc, message.m_pReadPtr, n < len ? n : len);
}
