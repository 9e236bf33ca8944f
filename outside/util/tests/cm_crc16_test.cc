#include "outside/util/cm_crc16.h"

#include <gtest/gtest.h>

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

}  // namespace
