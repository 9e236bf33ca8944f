#include "outside/util/cm_crc16.h"

#include <gtest/gtest.h>

#include <vector>

#include "outside/util/cm_message_block.h"

namespace {

TEST(CmCrc16, ArcCheckValue) {
  // The catalogue check value of CRC-16/ARC over "123456789".
  const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  std::uint16_t crc = 0;
  CalcCRC16(crc, text, sizeof text);
  EXPECT_EQ(crc, 0xBB3D);
}

TEST(CmCrc16, PiecesContinueAndMessageFormStopsAtItsBytes) {
  const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  std::uint16_t crc = 0;
  CalcCRC16(crc, text, 4);
  CCmMessageBlock rest(text + 4, 5);
  CalcCRC16_m(crc, rest, 100);  // asks for more than the block holds
  EXPECT_EQ(crc, 0xBB3D);
  EXPECT_EQ(rest.GetTopLevelLength(), 5u);  // nothing consumed
}

// A register shifted one bit at a time, the definition itself.
std::uint16_t BitwiseArc(const std::uint8_t* bytes, std::size_t n, std::uint16_t crc = 0) {
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= bytes[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

TEST(CmCrc16, LongerTextsHaveTheirKnownValues) {
  // "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRST": 37 bytes, four whole runs of
  // eight and a tail; the second is 64 bytes of (i * 37 + 11) mod 256.
  std::uint8_t text[37];
  for (int i = 0; i < 37; ++i) text[i] = static_cast<std::uint8_t>('0' + i);
  std::uint16_t crc = 0;
  CalcCRC16(crc, text, sizeof text);
  EXPECT_EQ(crc, 0x9AF8);
  std::uint8_t mixed[64];
  for (int i = 0; i < 64; ++i) mixed[i] = static_cast<std::uint8_t>(i * 37 + 11);
  crc = 0;
  CalcCRC16(crc, mixed, sizeof mixed);
  EXPECT_EQ(crc, 0x1B50);
}

TEST(CmCrc16, AgreesWithTheBitwiseRegisterAtEveryLengthOffsetAndSplit) {
  std::vector<std::uint8_t> data(80);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 151 + 7);
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t n = 0; offset + n <= data.size() && n <= 48; ++n) {
      const std::uint8_t* p = data.data() + offset;
      std::uint16_t whole = 0;
      CalcCRC16(whole, p, static_cast<std::uint32_t>(n));
      ASSERT_EQ(whole, BitwiseArc(p, n)) << "offset " << offset << " length " << n;
      // Any split continues the same value, from any starting register.
      const std::size_t cut = n / 3;
      std::uint16_t pieces = 0x1234;
      CalcCRC16(pieces, p, static_cast<std::uint32_t>(cut));
      CalcCRC16(pieces, p + cut, static_cast<std::uint32_t>(n - cut));
      ASSERT_EQ(pieces, BitwiseArc(p, n, 0x1234)) << "offset " << offset << " length " << n;
    }
  }
}

// The per-packet form against the register run over the same 34 bytes, for
// lengths with either byte zero or both set.
TEST(CmCrc16, LengthAndThirtyTwoBytesAgreeWithTheBitwiseRegister) {
  std::uint8_t data[32];
  for (int i = 0; i < 32; ++i) data[i] = static_cast<std::uint8_t>(i * 151 + 7);
  for (const std::uint16_t length : {0, 34, 0x00FF, 0x0100, 0x04B0, 0xA5C3, 0xFFFF}) {
    std::uint8_t whole[34] = {static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
    for (int i = 0; i < 32; ++i) whole[2 + i] = data[i];
    EXPECT_EQ(CalcCRC16LengthAnd32(length, data), BitwiseArc(whole, sizeof whole)) << "length " << length;
    data[length % 32] ^= 0x5A;  // the next length meets other bytes
  }
}

}  // namespace
