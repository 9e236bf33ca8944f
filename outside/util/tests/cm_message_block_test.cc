#include "outside/util/cm_message_block.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBlock, ReadsAndWritesStayInsideTheBytes) {
  CCmMessageBlock b(4);
  const unsigned char in[5] = {1, 2, 3, 4, 5};
  std::uint32_t count = 9;
  EXPECT_EQ(b.Write(in, 5, &count), CM_ERROR_PARTIAL_DATA);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(b.Write(in, 3, &count), 0);
  EXPECT_EQ(count, 3u);
  unsigned char out[4] = {};
  EXPECT_EQ(b.Read(out, 4, &count), CM_ERROR_PARTIAL_DATA);
  EXPECT_EQ(b.GetTopLevelLength(), 3u);
  EXPECT_EQ(b.Read(out, 2, &count, false), 0);
  EXPECT_EQ(b.GetTopLevelLength(), 3u);
  EXPECT_EQ(b.Read(out, 2, &count), 0);
  EXPECT_EQ(b.GetTopLevelLength(), 1u);
  EXPECT_EQ(out[1], 2);

  b.m_Flag = CCmMessageBlock::READ_LOCKED | CCmMessageBlock::WRITE_LOCKED;
  EXPECT_NE(b.Read(out, 1), 0);
  EXPECT_NE(b.Write(in, 1), 0);

  CCmMessageBlock* copy = b.DuplicateChained();
  EXPECT_EQ(copy->GetTopLevelLength(), 1u);
  EXPECT_EQ(*copy->m_pReadPtr, 3);
  copy->DestroyChained();
}

}  // namespace
