/*
 * Exercises CCmMessageBlock at two levels: the read and write pointers of a single block, and
 * chains of blocks linked by Append. The single-block tests check that a step or copy that does
 * not fit, or that meets a lock flag, is refused. The chain tests check that measuring, peeking,
 * copying, combining and splitting treat the linked blocks as one run of bytes. DestroyChained on
 * the head releases a chain, and a part split off by Disjoint is released separately.
 */
#include "outside/util/cm_message_block.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MessageBlock, ReadsAndWritesStayInsideTheBytes) {
  CCmMessageBlock b(4);
  const unsigned char in[5] = {1, 2, 3, 4, 5};
  std::uint32_t count = 9;
  // Five bytes into a block of four are refused whole, not cut: count drops from 9 to 0 and the
  // next three bytes still fit.
  EXPECT_EQ(b.Write(in, 5, &count), CM_ERROR_PARTIAL_DATA);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(b.Write(in, 3, &count), 0);
  EXPECT_EQ(count, 3u);
  unsigned char out[4] = {};
  EXPECT_EQ(b.Read(out, 4, &count), CM_ERROR_PARTIAL_DATA);
  EXPECT_EQ(b.GetTopLevelLength(), 3u);
  // With false the read pointer stays put, so the same two bytes can be read again; the second
  // call consumes them and leaves only the 3.
  EXPECT_EQ(b.Read(out, 2, &count, false), 0);
  EXPECT_EQ(b.GetTopLevelLength(), 3u);
  EXPECT_EQ(b.Read(out, 2, &count), 0);
  EXPECT_EQ(b.GetTopLevelLength(), 1u);
  EXPECT_EQ(out[1], 2);

  b.m_Flag = CCmMessageBlock::READ_LOCKED | CCmMessageBlock::WRITE_LOCKED;
  EXPECT_NE(b.Read(out, 1), 0);
  EXPECT_NE(b.Write(in, 1), 0);

  // Both lock flags are still set here: they do not prevent duplicating, and the copy starts at
  // the unread byte.
  CCmMessageBlock* copy = b.DuplicateChained();
  EXPECT_EQ(copy->GetTopLevelLength(), 1u);
  EXPECT_EQ(*copy->m_pReadPtr, 3);
  copy->DestroyChained();
}

}  // namespace

#include <string>
#include <vector>

#include "outside/util/cm_assertion_report.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"

namespace {

// The three pointer accessors: each refusal writes its condition and
// reports, and leaves both pointers where they were.
TEST(MessageBlock, TopLevelPointerStepsStayInsideTheData) {
  util_reset_for_testing();
  std::vector<std::string> lines;
  // Collects the trace lines, to show that accepted steps write none and each refusal exactly one.
  util_set_trace_capture_for_testing([&](int, std::string_view l) { lines.emplace_back(l); });
  const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
  CCmMessageBlock b(bytes, 6);

  EXPECT_EQ(b.GetTopLevelReadPtr(), b.m_pReadPtr);
  EXPECT_EQ(b.AdvanceTopLevelReadPtr(2), 0);
  EXPECT_EQ(*b.GetTopLevelReadPtr(), 3);
  // The write pointer goes from offset 6 to 5 with the read pointer at 2, so 3 bytes remain.
  EXPECT_EQ(b.RetreatTopLevelWritePtr(1), 0);
  EXPECT_EQ(b.GetTopLevelLength(), 3u);
  EXPECT_EQ(b.AdvanceTopLevelReadPtr(3), 0);  // exactly to the write pointer
  EXPECT_EQ(b.RetreatTopLevelWritePtr(0), 0);
  EXPECT_TRUE(lines.empty());

  // One refused call: the flags set beforehand, the pointer to step and by how much, then the
  // expected code and condition text.
  struct Case {
    std::uint32_t flag;
    int which;  // 0 advance, 1 retreat
    std::uint32_t step;
    int result;
    const char* condition;
  };
  // The first two rows step by 1 on an empty block. The locked rows step by 0, which would fit, so
  // only the flag can cause their refusal.
  const Case cases[] = {
      {0, 0, 1, CM_ERROR_MB_OUT_OF_RANGE, "m_pWritePtr >= m_pReadPtr + aStep"},
      {0, 1, 1, CM_ERROR_MB_OUT_OF_RANGE, "(DWORD)(m_pWritePtr - m_pReadPtr) >= aStep"},
      {CCmMessageBlock::READ_LOCKED, 0, 0, CM_ERROR_MB_LOCKED, "CM_BIT_DISABLED(m_Flag, READ_LOCKED)"},
      {CCmMessageBlock::WRITE_LOCKED, 1, 0, CM_ERROR_MB_LOCKED, "CM_BIT_DISABLED(m_Flag, WRITE_LOCKED)"},
  };
  CCmMessageBlock c(bytes, 6);
  // Read and write pointers now meet at the end, which leaves no byte to step over in either
  // direction.
  c.AdvanceTopLevelReadPtr(6);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.condition);
    lines.clear();
    // Taken before the call, as the check is on the growth by one and not on the total.
    const long reports = cm_assertion_report_count();
    c.m_Flag = k.flag;
    std::uint8_t* const r = c.m_pReadPtr;
    std::uint8_t* const w = c.m_pWritePtr;
    EXPECT_EQ(k.which == 0 ? c.AdvanceTopLevelReadPtr(k.step) : c.RetreatTopLevelWritePtr(k.step), k.result);
    EXPECT_EQ(c.m_pReadPtr, r);
    EXPECT_EQ(c.m_pWritePtr, w);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(std::string(" Assert failed: ") + k.condition), std::string::npos);
    EXPECT_EQ(cm_assertion_report_count(), reports + 1);
  }
  c.m_Flag = CCmMessageBlock::READ_LOCKED;
  EXPECT_EQ(c.GetTopLevelReadPtr(), nullptr);
  util_reset_for_testing();
}

}  // namespace

namespace {

// The terminating zero is left out, so Block("") has length 0. The caller must destroy the block
// or append it to a chain that is destroyed.
CCmMessageBlock* Block(const char* text) {
  return new CCmMessageBlock(text, static_cast<std::uint32_t>(std::strlen(text)));
}

TEST(MessageBlockChain, LengthsPeekFlattenAndCombineSeeEveryBlock) {
  CCmMessageBlock* chain = Block("abc");
  chain->Append(Block(""));
  chain->Append(Block("defg"));
  auto* roomy = new CCmMessageBlock(10);
  roomy->Write("h", 1);
  chain->Append(roomy);
  EXPECT_EQ(chain->GetTopLevelLength(), 3u);
  // 3 + 0 + 4 + 1 bytes over the four blocks.
  EXPECT_EQ(chain->GetChainedLength(), 8u);
  // Nine bytes after "h"; an empty block still holds one byte of room.
  EXPECT_EQ(chain->GetChainedSpace(), 10u);
  EXPECT_EQ(chain->FlattenChained(), "abcdefgh");
  // One byte longer than the peek; the zero left at the end makes it a C string.
  char got[5] = {};
  // Offset 2 takes "c" from the first block, passes the empty one and ends with "def" from the
  // third.
  ASSERT_EQ(chain->Peek(got, 4, 2), 0);
  EXPECT_STREQ(got, "cdef");
  EXPECT_NE(chain->Peek(got, 4, 5), 0);  // only three bytes from there
  EXPECT_EQ(chain->GetChainedLength(), 8u);  // peeking moved nothing
  CCmMessageBlock* copy = chain->DuplicateChained();
  EXPECT_EQ(copy->FlattenChained(), "abcdefgh");
  copy->DestroyChained();
  // The bytes are gathered into the head block, so chain stays the pointer to use and to destroy.
  ASSERT_EQ(chain->CombineSingleBuffer(), 0);
  EXPECT_EQ(chain->GetNext(), nullptr);
  EXPECT_EQ(chain->GetTopLevelLength(), 8u);
  chain->DestroyChained();
}

// The split at 3 falls on the block boundary, 2 and 4 cut inside a block, 0 leaves an empty head,
// and 6 or more leaves nothing to split off.
TEST(MessageBlockChain, DisjointSplitsAfterNBytes) {
  struct Case {
    std::uint32_t n;
    const char* kept;
    const char* rest;  // null: nothing left
  } cases[] = {
      {0, "", "abcdef"}, {2, "ab", "cdef"}, {3, "abc", "def"}, {4, "abcd", "ef"}, {6, "abcdef", nullptr},
      {9, "abcdef", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    CCmMessageBlock* chain = Block("abc");
    chain->Append(Block("def"));
    CCmMessageBlock* rest = chain->Disjoint(c.n);
    EXPECT_EQ(chain->FlattenChained(), c.kept);
    if (c.rest == nullptr) {
      EXPECT_EQ(rest, nullptr);
    } else {
      ASSERT_NE(rest, nullptr);
      EXPECT_EQ(rest->FlattenChained(), c.rest);
      rest->DestroyChained();
    }
    chain->DestroyChained();
  }
}

}  // namespace
