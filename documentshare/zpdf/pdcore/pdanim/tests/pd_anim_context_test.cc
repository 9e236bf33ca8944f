// The animation context: stored form, keyed adds, comparison, clones and
// hostile counts.
#include <memory>

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"
#include "documentshare/zpdf/pdcore/pdu/tests/pd_pdu_test_util.h"

namespace {

using pdobjtest::Bytes;
using pdobjtest::Contents;
using pdobjtest::Hex;

// The archive takes a writable buffer, so it works on a local copy that outlives it. The end
// position is reported after a failed read too.
bool ReadContext(CPDAnimContext& ctx, const Bytes& bytes, long* end = nullptr) {
  Bytes copy = bytes;
  CPDMemArchive ar(copy.data(), copy.size(), 0);
  const bool ok = ctx.SerializeFromArchive(ar);
  if (end != nullptr) *end = ar.Tell();
  return ok;
}

Bytes WriteContext(CPDAnimContext& ctx) {
  CPDMemArchive ar;
  ctx.SerializeToArchive(ar);
  return Contents(ar);
}

// Returns a heap object for the context to take; the tests neither keep nor free the pointer.
CPDSequenceStatus* Seq(uint16_t id, int32_t effect, uint32_t elapsed) {
  return new CPDSequenceStatus(tagSequenceStatus{id, effect, elapsed});
}

CPDEffectStatus* Effect(uint16_t seq, uint16_t id, unsigned char state, uint32_t time) {
  return new CPDEffectStatus(tagPDEffectStatus{seq, id, state, time});
}

// The twelve bytes are three little-endian 32-bit values: page number, sequence count and effect
// count. A page number alone leaves the context null, since it holds no entries.
TEST(PDAnimContextTest, EmptyContextIsTwelveBytes) {
  CPDAnimContext ctx;
  ctx.SetPageNumber(3);
  const Bytes empty = Hex("03000000 00000000 00000000");
  EXPECT_EQ(WriteContext(ctx), empty);
  CPDAnimContext back;
  ASSERT_TRUE(ReadContext(back, empty));
  EXPECT_TRUE(back.IsNull());
  EXPECT_EQ(back.GetPDAnimContextStru().pageNo, 3);
}

TEST(PDAnimContextTest, RepeatedSequenceIdsReadAsOneEntryAndTheEffectsStillRead) {
  const Bytes stored = Hex(
      "02000000 02000000  0700 01000000 0A000000  0700 05000000 14000000 "
      "02000000  0700 0100 00 64000000  0700 0200 01 C8000000");
  CPDAnimContext ctx;
  long end = 0;
  ASSERT_TRUE(ReadContext(ctx, stored, &end));
  // Each sequence entry takes 10 bytes and each effect entry 9, so the input is 4 + 4 + 20 + 4 +
  // 18 = 50 bytes. The repeated entry must still be consumed in full, or the effect count would be
  // read from the wrong place.
  EXPECT_EQ(end, static_cast<long>(stored.size()));
  ASSERT_EQ(ctx.GetSequenceStatusCount(), 1u);
  // The later of two entries with the same id wins, and 0x14 is the 20 ms checked next.
  EXPECT_EQ(ctx.GetSequenceStatusAt(0)->GetPDSequenceStatusStru().currentEffect, 5);
  EXPECT_EQ(ctx.GetSequenceStatusAt(0)->GetPDSequenceStatusStru().elapsed, 20u);
  ASSERT_EQ(ctx.GetEffectStatusCount(), 2u);
  EXPECT_EQ(ctx.GetEffectStatusAt(1)->GetPDEffectStatusStru().state, 1);
  EXPECT_EQ(ctx.GetEffectStatusAt(1)->GetPDEffectStatusStru().time, 200u);
  EXPECT_EQ(ctx.GetEffectStatusAt(2), nullptr);
  // Written back with the one entry.
  EXPECT_EQ(WriteContext(ctx), Hex("02000000 01000000  0700 05000000 14000000 "
                                   "02000000  0700 0100 00 64000000  0700 0200 01 C8000000"));
}

TEST(PDAnimContextTest, KeyedAddOverwriteAndRemove) {
  CPDAnimContext ctx;
  ctx.AddOneSequenceStatus(Seq(1, 10, 5));
  ctx.AddOneSequenceStatus(Seq(2, 20, 5));
  // Id 1 is already present, so its values are replaced in place: the count stays 2 and the entry
  // keeps index 0.
  ctx.AddOneSequenceStatus(Seq(1, 11, 9));
  ctx.AddOneSequenceStatus(nullptr);
  ASSERT_EQ(ctx.GetSequenceStatusCount(), 2u);
  EXPECT_EQ(ctx.GetSequenceStatusAt(0)->GetPDSequenceStatusStru().currentEffect, 11);
  EXPECT_EQ(ctx.GetSequenceStatusAt(0)->GetPDSequenceStatusStru().elapsed, 9u);

  ctx.AddOneEffectStatus(Effect(1, 1, 0, 0));
  ctx.ResetOneEffectStatus(Effect(1, 1, 1, 40));
  ctx.AddOneEffectStatus(Effect(1, 2, 0, 0));
  ASSERT_EQ(ctx.GetEffectStatusCount(), 2u);
  EXPECT_EQ(ctx.GetEffectStatusAt(0)->GetPDEffectStatusStru().time, 40u);
  ctx.RemoveOneEffectStatus(Effect(9, 9, 0, 0));  // absent: nothing changes
  EXPECT_EQ(ctx.GetEffectStatusCount(), 2u);
  // Matching uses the two ids only. The key has state 0 and time 0 while the stored entry has 1
  // and 40, and it is removed all the same.
  ctx.RemoveOneEffectStatus(Effect(1, 1, 0, 0));
  ASSERT_EQ(ctx.GetEffectStatusCount(), 1u);
  EXPECT_EQ(ctx.GetEffectStatusAt(0)->GetPDEffectStatusStru().effectId, 2);
  ctx.RemoveOneEffectStatus(nullptr);
  CPDEffectStatus key(tagPDEffectStatus{1, 2, 0, 0});
  // The key lives on the stack, so the lookup only borrows it, and it returns the stored entry
  // rather than the key.
  EXPECT_EQ(ctx.IsEffectStatusExist(&key), ctx.GetEffectStatusAt(0));
  EXPECT_EQ(ctx.IsSequenceStatusExist(nullptr), nullptr);
}

// Elapsed 5 against 999 and an extra effect entry do not matter, but a current effect of 12
// against 10 does.
TEST(PDAnimContextTest, EqualityLooksAtPagesAndSequencesOnly) {
  CPDAnimContext a, b;
  a.AddOneSequenceStatus(Seq(1, 10, 5));
  b.AddOneSequenceStatus(Seq(1, 10, 999));
  b.AddOneEffectStatus(Effect(1, 1, 1, 0));
  EXPECT_TRUE(a == b);
  b.AddOneSequenceStatus(Seq(1, 12, 5));
  EXPECT_FALSE(a == b);
  std::unique_ptr<CPDAnimContext> clone = b.Clone();
  EXPECT_TRUE(*clone == b);
  // Equality ignores effect entries, so only the bytes show that the clone carried them over.
  EXPECT_EQ(WriteContext(*clone), WriteContext(b));
  clone->SetPageNumber(4);
  EXPECT_FALSE(*clone == b);
}

// A count must not decide an allocation by itself: 4294967295 entries of 10 bytes would ask for
// about 43 GB before the missing data is noticed.
TEST(PDAnimContextTest, HugeCountsFailQuicklyAndKeepTheContext) {
  CPDAnimContext ctx;
  ctx.AddOneSequenceStatus(Seq(3, 30, 1));
  const Bytes hostile[] = {
      Hex("01000000 FFFFFFFF 0700 01000000 0A000000"),
      Hex("01000000 00000000 FFFFFFFF 0700 0100 00 64000000"),
      Hex("01000000 02000000 0700 01000000 0A000000"),  // cut short
      Hex("0100"),
  };
  for (const Bytes& b : hostile) {
    pdtest::LargestAllocation::Start();
    EXPECT_FALSE(ReadContext(ctx, b));
    const size_t largest = pdtest::LargestAllocation::Stop();
    // The size limit is checked only where allocations can be measured; the failure and the kept
    // content are checked regardless.
    if (pdtest::LargestAllocation::Available()) {
      EXPECT_LT(largest, 4096u);
    }
    // The old entry survives each failed read, so new content may replace it only after everything
    // has been read. In the second input the sequence part is valid and empty, and only the
    // effects fail.
    ASSERT_EQ(ctx.GetSequenceStatusCount(), 1u);
    EXPECT_EQ(ctx.GetSequenceStatusAt(0)->GetPDSequenceStatusStru().sequenceId, 3);
  }
}

}  // namespace
