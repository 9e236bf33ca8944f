// Timing records in both stored forms, the durations they give, the
// easing curve and the split of a time into iterations.
#include "documentshare/zpdf/pdcore/pdanim/pd_timing.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"

namespace {

using namespace pdpagetest;

constexpr int32_t kEndless = std::numeric_limits<int32_t>::max();

// Every field its own value, in the stored order.
Bytes Body() {
  return Fixture()
      .u32(1500)          // duration
      .u8(3)              // trigger type
      .u32(250)           // delay
      .u32(0x00040007)    // trigger object
      .i32(-2)            // repeat count
      .u32(9000)          // repeat duration
      .i32(2000)          // speed
      .u16(30)            // accelerate
      .u16(0xFFF6)        // decelerate -10
      .u8(1)              // auto reverse
      .u8(0xA1).u8(0xA2)  // reserved
      .u8(1)              // rewind
      .u8(0xA3)           // reserved
      .bytes;
}

void ExpectBodyFields(const tagPDTiming& t) {
  EXPECT_EQ(t.duration, 1500u);
  EXPECT_EQ(t.triggerType, 3);
  EXPECT_EQ(t.delay, 250u);
  EXPECT_EQ(t.triggerObjectID, 0x00040007u);
  EXPECT_EQ(t.repeatCount, -2);
  EXPECT_EQ(t.repeatDuration, 9000u);
  EXPECT_EQ(t.speed, 2000);
  EXPECT_EQ(t.accelerate, 30);
  EXPECT_EQ(t.decelerate, -10);
  EXPECT_EQ(t.autoReverse, 1);
  EXPECT_EQ(t.reserved1, 0xA1);
  EXPECT_EQ(t.reserved2, 0xA2);
  EXPECT_EQ(t.rewind, 1);
  EXPECT_EQ(t.reserved3, 0xA3);
}

class TimingRecordTest : public PageTest {};

TEST_F(TimingRecordTest, EarlyFormIsTheBodyAlone) {
  const Bytes body = Body();
  ASSERT_EQ(body.size(), 34u);
  tagPDTiming rec;
  CPDTiming timing(rec);
  Reader in(body);
  ASSERT_TRUE(timing.Do_Read_Early(in.ar()));
  ExpectBodyFields(rec);
  CPDMemArchive out;
  ASSERT_TRUE(timing.Do_Write_Early(out));
  EXPECT_EQ(Contents(out), body);
  // A body cut short is refused and leaves the owner's record as it was.
  tagPDTiming other;
  other.duration = 77;
  CPDTiming cut(other);
  Reader shortIn(Bytes(body.begin(), body.end() - 1));
  EXPECT_FALSE(cut.Do_Read_Early(shortIn.ar()));
  EXPECT_EQ(other.duration, 77u);
}

TEST_F(TimingRecordTest, CurrentFormHasAOneByteSizeHeader) {
  tagPDTiming rec;
  CPDTiming timing(rec);
  timing.SetPDDocument(&doc);
  {
    Reader in(Body());
    ASSERT_TRUE(timing.Do_Read_Early(in.ar()));
  }
  CPDMemArchive out;
  ASSERT_TRUE(timing.SerializeToArchive(out, PDSER_CURRENT));
  const Bytes record = Contents(out);
  // Header: its own size, the flags (one-byte size and id fields), type 0,
  // the record's size, id 0; then the body.
  const Bytes header = Fixture().u8(5).u8(0x00).u8(0).u8(5 + 34).u8(0).bytes;
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 5), header);
  EXPECT_EQ(Bytes(record.begin() + 5, record.end()), Body());

  // Read back into another owner, also from a longer record whose extra
  // bytes the framing keeps.
  Bytes longer = Fixture().u8(5).u8(0x00).u8(0).u8(5 + 36).u8(0).append(Body()).u8(0xEE).u8(0xEF).bytes;
  for (const Bytes* r : {&record, static_cast<const Bytes*>(&longer)}) {
    tagPDTiming back;
    CPDTiming reader(back);
    reader.SetPDDocument(&doc);
    Reader in(*r);
    ASSERT_TRUE(reader.SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
    ExpectBodyFields(back);
    CPDMemArchive again;
    ASSERT_TRUE(reader.SerializeToArchive(again, PDSER_CURRENT));
    EXPECT_EQ(Contents(again), *r);
  }
}

// A record whose body and kept tail pass what a one-byte size field holds:
// header of its own size 6, flags 0x01 (two-byte size field, one-byte id),
// type 0, size 257, id 0; the 34-byte body; 217 bytes the reader keeps.
TEST_F(TimingRecordTest, ARecordPastAOneByteSizeIsWrittenWithATwoByteSizeField) {
  Bytes tail;
  for (int i = 0; i < 217; ++i) tail.push_back(static_cast<unsigned char>(0x30 + i % 71));
  const Bytes record = Fixture().u8(6).u8(0x01).u8(0).u16(257).u8(0).append(Body()).append(tail).bytes;
  ASSERT_EQ(record.size(), 257u);
  tagPDTiming rec;
  CPDTiming timing(rec);
  timing.SetPDDocument(&doc);
  Reader in(record);
  ASSERT_TRUE(timing.SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
  ExpectBodyFields(rec);
  CPDMemArchive out;
  ASSERT_TRUE(timing.SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(Contents(out), record);
  tagPDTiming back;
  CPDTiming reader(back);
  reader.SetPDDocument(&doc);
  Reader again(Contents(out));
  ASSERT_TRUE(reader.SerializeFromArchive(again.ar(), PDSER_CURRENT, nullptr));
  ExpectBodyFields(back);
  CPDMemArchive second;
  ASSERT_TRUE(reader.SerializeToArchive(second, PDSER_CURRENT));
  EXPECT_EQ(Contents(second), record);

  // One byte less fits a one-byte field once written: it goes out in
  // today's five-byte header, 255 bytes in all.
  const Bytes shorter = Fixture().u8(6).u8(0x01).u8(0).u16(256).u8(0).append(Body())
                            .append(Bytes(tail.begin(), tail.end() - 1)).bytes;
  tagPDTiming small;
  CPDTiming smallReader(small);
  smallReader.SetPDDocument(&doc);
  Reader smallIn(shorter);
  ASSERT_TRUE(smallReader.SerializeFromArchive(smallIn.ar(), PDSER_CURRENT, nullptr));
  CPDMemArchive smallOut;
  ASSERT_TRUE(smallReader.SerializeToArchive(smallOut, PDSER_CURRENT));
  const Bytes expected = Fixture().u8(5).u8(0x00).u8(0).u8(255).u8(0).append(Body())
                             .append(Bytes(tail.begin(), tail.end() - 1)).bytes;
  EXPECT_EQ(Contents(smallOut), expected);
}

tagPDTiming Timing(uint32_t duration, int32_t repeat = 1, uint32_t repeatDuration = 0, int32_t speed = 1000,
                   uint8_t autoReverse = 0) {
  tagPDTiming t;
  t.duration = duration;
  t.repeatCount = repeat;
  t.repeatDuration = repeatDuration;
  t.speed = speed;
  t.autoReverse = autoReverse;
  return t;
}

TEST(TimingHelper, Durations) {
  struct Case {
    const char* what;
    tagPDTiming timing;
    uint32_t count, delay;
    int32_t one, finite, endless;
  };
  const Case cases[] = {
      {"speed 0 plays nothing", Timing(1000, 3, 0, 0), 1, 0, 0, 0, 0},
      {"speed 500 doubles", Timing(1000, 2, 0, 500), 1, 0, 2000, 4000, 4000},
      {"speed 1000 untouched", Timing(1001, 1), 1, 0, 1001, 1001, 1001},
      {"speed 3000 rounds", Timing(1000, 1, 0, 3000), 1, 0, 333, 333, 333},
      {"repeat 3 auto-reversed", Timing(1000, 3, 0, 1000, 1), 1, 0, 1000, 6000, 6000},
      {"capped by repeat duration", Timing(1000, 3, 4500, 1000, 1), 1, 0, 1000, 4500, 4500},
      {"repeat duration above the total", Timing(1000, 3, 7000, 1000, 1), 1, 0, 1000, 6000, 6000},
      {"until the next click", Timing(1000, -1, 0, 1000, 1), 1, 0, 1000, 2000, kEndless},
      {"until the end of the slide", Timing(800, -2, 0, 500), 1, 0, 1600, 1600, kEndless},
      {"repeat 0 with a repeat duration", Timing(1000, 0, 2500), 1, 0, 1000, 2500, 2500},
      {"repeat 0 without", Timing(1000, 0, 0, 1000, 1), 1, 0, 1000, 2000, 2000},
      {"five units ten apart", Timing(1000, 1), 5, 10, 1400, 1400, 1400},
      {"one unit has no offset", Timing(1000, 1), 1, 10, 1000, 1000, 1000},
      // 5,000,000 x 1000 does not fit in 32 bits; it must not wrap.
      {"long repetition saturates", Timing(5000000, 1000), 1, 0, 5000000, kEndless, kEndless},
      {"long auto-reversed repetition", Timing(3000000000u, 1, 0, 1000, 1), 1, 0, kEndless, kEndless, kEndless},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPDTimingHelper h(c.timing, c.count, c.delay);
    EXPECT_EQ(h.GetOneDuration(), c.one);
    EXPECT_EQ(h.GetTotalDuration(1), c.finite);
    EXPECT_EQ(h.GetTotalDuration(0), c.endless);
  }
  // With nothing playing the share done is all of it at once.
  EXPECT_EQ(CPDTimingHelper(Timing(1000, 1, 0, 0)).GetAnimatePercent(0, 0), 1.0f);
}

tagPDTiming Eased(int16_t accelerate, int16_t decelerate) {
  tagPDTiming t = Timing(1000);
  t.accelerate = accelerate;
  t.decelerate = decelerate;
  return t;
}

TEST(TimingHelper, EasingCurve) {
  struct Case {
    const char* what;
    int16_t accelerate, decelerate;
    unsigned char reverse;
    int32_t t, eased;
  };
  const Case cases[] = {
      {"speeding up", 50, 0, 0, 250, 83},
      {"top speed", 50, 0, 0, 500, 333},
      {"top speed later", 50, 0, 0, 750, 667},
      {"start", 50, 0, 0, 0, 0},
      {"before the start", 50, 0, 0, -5, 0},
      {"the end", 50, 0, 0, 1000, 1000},
      {"past the end", 50, 0, 0, 1400, 1400},
      {"no easing keeps a negative time", 0, 0, 0, -5, -5},
      {"no easing keeps a late time", 0, 0, 0, 1400, 1400},
      {"no easing in between", 0, 0, 0, 420, 420},
      // Played backwards the speeding up comes at the end: A and D swap.
      {"reverse slows down at the end", 50, 0, 1, 750, 917},
      {"slowing down", 0, 50, 0, 750, 917},
      {"both", 20, 20, 0, 100, 31},
      {"both, middle", 20, 20, 0, 500, 500},
      // Out of range: each share within 0..100, then scaled to a sum of
      // 100. 150 and 0 act as 100 and 0; 80 and 80 as 50 and 50.
      {"accelerate above 100", 150, 0, 0, 500, 250},
      {"negative decelerate", 100, -20, 0, 500, 250},
      {"sum above 100", 80, 80, 0, 250, 125},
      {"sum above 100, middle", 80, 80, 0, 500, 500},
      {"sum above 100, late", 80, 80, 0, 750, 875},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPDTimingHelper h(Eased(c.accelerate, c.decelerate));
    int32_t t = c.t;
    h.Celerate(t, c.reverse);
    EXPECT_EQ(t, c.eased);
  }
  // The tick form eases the time since the start.
  CPDTimingHelper h(Eased(50, 0));
  uint32_t now = 10250;
  h.TickCorrection(10000, now, 0);
  EXPECT_EQ(now, 10083u);
}

TEST(TimingHelper, IterationsAndShareDone) {
  struct Case {
    uint8_t autoReverse;
    int16_t accelerate;
    uint32_t elapsed;
    uint32_t position, iteration;
    unsigned char reverse;
  };
  const Case cases[] = {
      // The second half of an auto-reversed cycle plays backwards.
      {1, 0, 1500, 500, 0, 1},
      {1, 0, 2300, 300, 1, 0},
      {0, 0, 2300, 300, 2, 0},
      // The position is eased, backwards in a reversed half.
      {1, 50, 1250, 333, 0, 1},
      {0, 50, 250, 83, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    tagPDTiming t = Timing(1000, 4, 0, 1000, c.autoReverse);
    t.accelerate = c.accelerate;
    CPDTimingHelper h(t);
    uint32_t position = 99, iteration = 99;
    unsigned char reverse = 0;
    h.LocateAnimatePoint(c.elapsed, position, iteration, reverse);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(iteration, c.iteration);
    EXPECT_EQ(reverse, c.reverse);
  }
  // Nothing to split without a length.
  CPDTimingHelper none(Timing(1000, 1, 0, 0));
  uint32_t position = 5, iteration = 5;
  unsigned char reverse = 1;
  none.LocateAnimatePoint(700, position, iteration, reverse);
  EXPECT_EQ(position + iteration + reverse, 0u);

  CPDTimingHelper h(Timing(1000));
  EXPECT_EQ(h.GetAnimatePercent(250, 0), 0.25f);
  EXPECT_EQ(h.GetAnimatePercent(250, 1), 0.75f);
  EXPECT_EQ(h.GetAnimatePercent(-1, 0), 0.0f);
  EXPECT_EQ(h.GetAnimatePercent(1001, 0), 1.0f);
}

}  // namespace
