#include "outside/util/cm_crc16.h"

#include <array>

#include "outside/util/cm_message_block.h"

namespace {

constexpr std::uint16_t kReflectedPoly = 0xA001;

constexpr std::array<std::uint16_t, 256> MakeTable() {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t v = static_cast<std::uint16_t>(i);
    for (int b = 0; b < 8; ++b) v = (v & 1) ? static_cast<std::uint16_t>((v >> 1) ^ kReflectedPoly) : (v >> 1);
    t[i] = v;
  }
  return t;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

}  // namespace

void CalcCRC16(std::uint16_t& crc, const std::uint8_t* bytes, std::uint32_t n) {
  if (bytes == nullptr) return;
  std::uint16_t v = crc;
  for (std::uint32_t i = 0; i < n; ++i) v = static_cast<std::uint16_t>((v >> 8) ^ kTable[(v ^ bytes[i]) & 0xFF]);
  crc = v;
}

void CalcCRC16_m(std::uint16_t& crc, const CCmMessageBlock& message, std::uint32_t n) {
  const std::uint32_t len = message.GetTopLevelLength();
  CalcCRC16(crc, message.m_pReadPtr, n < len ? n : len);
}
