#include "video/SvcClientEngine/vlx_buffer_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/tests/vlx_audio_test_support.h"
#include "video/common/vlx_trace.h"

namespace {

using namespace std::chrono_literals;
using vlx_audio_test::Frame;
using vlx_audio_test::RecordingNotify;

constexpr unsigned int kSource = 7;
constexpr int kFrameBytes = 960;

class CapturingTrace : public IVlxTraceSink {
 public:
  int OnTrace(unsigned long, char* text, int) override {
    lines.emplace_back(text);
    return 0;
  }
  bool Has(const std::string& text) const {
    for (const std::string& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

class BufferManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    CVlxTrace::instance()->SetExternalSink(&trace_);
  }
  void TearDown() override {
    CVlxTrace::instance()->SetExternalSink(nullptr);
    platform::RunLoop::ResetForTesting();
  }
  static void Tick() { platform::RunLoop::Current().RunFor(30ms); }

  CapturingTrace trace_;
  platform::ManualClock clock_;
};

// One pull: (noData, ts, first sample copied).
struct Pulled {
  int noData;
  unsigned int ts;
  int16_t sample;
};

Pulled Pull(CBufferManager& m) {
  std::vector<int16_t> dest(kFrameBytes / 2, -1);
  unsigned int ts = 0;
  int noData = 0;
  EXPECT_EQ(m.GetDataFrombuf(kSource, dest.data(), kFrameBytes, ts, noData), 0);
  return {noData, ts, dest[0]};
}

// Frames of value first_ts + i at time stamps first_ts + i.
void Push(CBufferManager& m, int count, unsigned int first_ts = 0) {
  for (int i = 0; i < count; ++i) {
    const unsigned int ts = first_ts + static_cast<unsigned int>(i);
    std::vector<uint8_t> f = Frame(kFrameBytes, static_cast<int16_t>(ts));
    ASSERT_EQ(m.OnReceiveAudioData(kSource, f.data(), kFrameBytes, ts), 0);
  }
}

TEST_F(BufferManagerTest, BufferingQueueingAndDropping) {
  struct Case {
    const char* name;
    std::function<void(CBufferManager&)> run;
  };
  const Case cases[] = {
      {"34 frames play on the next pull; 33 do not",
       [](CBufferManager& m) {
         Push(m, 33, 100);
         EXPECT_TRUE(m.IsBuffering());
         Push(m, 1, 133);
         EXPECT_FALSE(m.IsBuffering());
         const Pulled p = Pull(m);
         EXPECT_EQ(p.noData, 0);
         EXPECT_EQ(p.ts, 100u);
         EXPECT_EQ(p.sample, 100);
         EXPECT_EQ(m.GetQueuedCount(), 33u);
       }},
      {"10 frames play after 66 pulls",
       [](CBufferManager& m) {
         Push(m, 10, 500);
         for (int i = 1; i <= 66; ++i) {
           const Pulled p = Pull(m);
           ASSERT_EQ(p.noData, 1) << "pull " << i;
           EXPECT_EQ(p.ts, 500u);   // the first queued frame's
           EXPECT_EQ(p.sample, -1);  // nothing copied
         }
         const Pulled p = Pull(m);
         EXPECT_EQ(p.noData, 0);
         EXPECT_EQ(p.sample, 500);
       }},
      {"the last frame plays, then a rebuffer with the last time stamp",
       [](CBufferManager& m) {
         Push(m, 34, 0);
         for (int i = 0; i < 34; ++i) ASSERT_EQ(Pull(m).noData, 0);
         EXPECT_TRUE(m.IsBuffering());
         const Pulled p = Pull(m);
         EXPECT_EQ(p.noData, 1);
         EXPECT_EQ(p.ts, 33u);
       }},
      {"a frame of the wrong length, source or pointer is refused",
       [](CBufferManager& m) {
         std::vector<uint8_t> f = Frame(kFrameBytes + 2, 1);
         EXPECT_EQ(m.OnReceiveAudioData(kSource, f.data(), kFrameBytes + 2, 0), -102);
         EXPECT_EQ(m.OnReceiveAudioData(kSource, f.data(), kFrameBytes - 2, 0), -102);
         EXPECT_EQ(m.OnReceiveAudioData(kSource + 1, f.data(), kFrameBytes, 0), -101);
         EXPECT_EQ(m.OnReceiveAudioData(kSource, nullptr, kFrameBytes, 0), -201);
         EXPECT_EQ(m.GetQueuedCount(), 0u);
         unsigned int ts = 0;
         int noData = 0;
         EXPECT_EQ(m.GetDataFrombuf(kSource + 1, f.data(), kFrameBytes, ts, noData), -101);
         EXPECT_EQ(m.OnPlayTimeStamp(kSource + 1, 0, 0, false), -101);
       }},
      {"40/100 stores 33/100; 10/199 answers -2 and changes nothing",
       [](CBufferManager& m) {
         unsigned int lo = 0, hi = 0;
         EXPECT_EQ(m.SetBufSize(kSource, 40, 100), 0);
         ASSERT_EQ(m.GetBufSize(kSource, lo, hi), 0);
         EXPECT_EQ(lo, 33u);
         EXPECT_EQ(hi, 100u);
         EXPECT_EQ(m.SetBufSize(kSource, 10, 199), -2);
         EXPECT_EQ(m.SetBufSize(kSource, 199, 10), -2);
         ASSERT_EQ(m.GetBufSize(kSource, lo, hi), 0);
         EXPECT_EQ(lo, 33u);
         EXPECT_EQ(hi, 100u);
         // Outside 34..50 the minimum is kept as given.
         EXPECT_EQ(m.SetBufSize(kSource, 51, 198), 0);
         ASSERT_EQ(m.GetBufSize(kSource, lo, hi), 0);
         EXPECT_EQ(lo, 51u);
         EXPECT_EQ(m.GetBufSize(kSource + 1, lo, hi), -101);
       }},
      {"a full default queue drops the 39 oldest and keeps 160",
       [](CBufferManager& m) {
         Push(m, 198, 0);
         EXPECT_EQ(m.GetQueuedCount(), 198u);
         Push(m, 1, 198);
         EXPECT_EQ(m.GetQueuedCount(), 160u);
         const Pulled p = Pull(m);
         EXPECT_EQ(p.ts, 39u);
         EXPECT_EQ(p.sample, 39);
       }},
      {"with a maximum of 100, an arrival at 101 queued drops 9",
       [](CBufferManager& m) {
         ASSERT_EQ(m.SetBufSize(kSource, 33, 100), 0);
         Push(m, 101, 0);
         EXPECT_EQ(m.GetQueuedCount(), 101u);
         Push(m, 1, 101);
         EXPECT_EQ(m.GetQueuedCount(), 93u);
         EXPECT_EQ(Pull(m).ts, 9u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBufferManager m;
    ASSERT_EQ(m.Initialize(kSource, kFrameBytes, 30), 0);
    c.run(m);
  }
}

TEST_F(BufferManagerTest, StatusReportsAreCoalescedPerTick) {
  CBufferManager m;
  RecordingNotify sink;
  ASSERT_EQ(m.Initialize(kSource, kFrameBytes, 30), 0);
  ASSERT_EQ(m.SetStatusNotifySink(&sink), 0);
  Tick();
  EXPECT_TRUE(sink.reports.empty());  // 0 is what was reported

  // Data arrives after an underrun (2), then a frame plays (1): one tick,
  // only the latest.
  Push(m, 34, 0);
  Pull(m);
  EXPECT_EQ(m.GetStatus(), 2);
  m.OnPlayTimeStamp(kSource, 0, 0, false);
  Tick();
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0], std::make_pair(kSource, 1));
  EXPECT_TRUE(trace_.Has("VLX Info: CBufferManager::OnTimer status change new = 1"));

  // 1 -> 0 -> 1 within a tick: nothing.
  m.OnPlayTimeStamp(kSource, 0, 0, true);
  EXPECT_EQ(m.GetStatus(), 0);
  m.OnPlayTimeStamp(kSource, 0, 0, false);
  Tick();
  EXPECT_EQ(sink.reports.size(), 1u);

  // The device notices.
  m.OnAudioDefaultChange(true);
  Tick();
  ASSERT_EQ(sink.reports.size(), 2u);
  EXPECT_EQ(sink.reports[1].second, 4);
}

TEST_F(BufferManagerTest, RebufferingStatusesFollowThePulls) {
  CBufferManager m;
  RecordingNotify sink;
  ASSERT_EQ(m.Initialize(kSource, kFrameBytes, 30), 0);
  ASSERT_EQ(m.SetStatusNotifySink(&sink), 0);
  Push(m, 1, 0);
  Pull(m);  // frames present after 0 was reported: 2
  m.OnPlayTimeStamp(kSource, 0, 0, true);
  EXPECT_EQ(m.GetStatus(), 2);  // stays 2 through buffering pulls
  Tick();
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0].second, 2);

  // A player opening on an empty queue makes the next tick report 0.
  m.ClearBuffer();
  m.OnAudioPlayerOpened(kSource, 16000, 1);
  EXPECT_EQ(m.GetNotifiedStatus(), 1);
  Tick();
  ASSERT_EQ(sink.reports.size(), 2u);
  EXPECT_EQ(sink.reports[1].second, 0);
}

TEST_F(BufferManagerTest, PlayTimeStampsAreRecorded) {
  CBufferManager m;
  // No queue yet: refused, and frames are silently not queued.
  EXPECT_EQ(m.OnPlayTimeStamp(0, 1, 2, false), -101);
  std::vector<uint8_t> f = Frame(kFrameBytes, 1);
  EXPECT_EQ(m.OnReceiveAudioData(0, f.data(), kFrameBytes, 0), 0);
  ASSERT_EQ(m.Initialize(kSource, kFrameBytes, 30), 0);
  EXPECT_EQ(m.OnPlayTimeStamp(kSource, 4000, 90000, false), 0);
  EXPECT_EQ(m.GetLastAudioTimeStamp(), 4000u);
  EXPECT_EQ(m.GetLastVideoTimeStamp(), 90000u);
  // Video far ahead with frames queued: traced only.
  Push(m, 20, 0);
  EXPECT_EQ(m.OnPlayTimeStamp(kSource, 0, 30 * 198 + 1, false), 0);
  EXPECT_TRUE(trace_.Has("CBufferManager::OnPlayTimeStamp buffersize=20videotimestamp=5941audiotimestamp=0"));
}

TEST_F(BufferManagerTest, ErrorLinesNameTheCause) {
  CBufferManager m;
  ASSERT_EQ(m.Initialize(kSource, kFrameBytes, 30), 0);
  std::vector<uint8_t> f = Frame(kFrameBytes, 1);
  m.OnReceiveAudioData(kSource, f.data(), 10, 0);
  m.OnReceiveAudioData(kSource, nullptr, kFrameBytes, 0);
  EXPECT_TRUE(trace_.Has("VLX Error: CBufferManager::OnReceiveAudioData  m_uFrameSize=960"));
  EXPECT_TRUE(trace_.Has("VLX Error: CBufferManager::OnReceiveAudioData  null data"));
}

TEST(MemPoolTest, BlocksComeFromThePoolAndOtherSizesFromTheHeap) {
  CMmVlxMemPool pool(16, 2);
  EXPECT_EQ(pool.Alloc(16), nullptr);  // not created yet
  ASSERT_EQ(pool.CreateMemPool(), 0);
  void* a = pool.Alloc(16);
  void* b = pool.Alloc(16);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.Alloc(16), nullptr);
  void* other = pool.Alloc(40);
  ASSERT_NE(other, nullptr);
  pool.Free(other, 40);
  pool.Free(a, 16);
  EXPECT_EQ(pool.Alloc(16), a);
  pool.Free(a, 16);
  pool.Free(b, 16);
  EXPECT_EQ(pool.GetFreeCount(), 2u);

  CMmVlxMemPool empty(0, 5);
  EXPECT_NE(empty.CreateMemPool(), 0);
}

TEST(DataBuffTest, ItemsComeOutInOrderAndDropReturnsBlocks) {
  CMmVlxDataBuff buff(8, 3, nullptr);
  ASSERT_EQ(buff.CreateMemPool(), 0);
  CMmVlxDataBuff::DataItem item;
  EXPECT_EQ(buff.PopItem(item), 0);
  for (uint32_t ts = 1; ts <= 3; ++ts) buff.PushItem({8, ts, buff.AllocBlock()});
  EXPECT_EQ(buff.AllocBlock(), nullptr);
  ASSERT_EQ(buff.PopItem(item), 1);
  EXPECT_EQ(item.dwTimeStamp, 1u);
  buff.FreeBlock(item.pBlock);
  buff.PushItem({8, 4, buff.AllocBlock()});  // wraps in the ring
  for (uint32_t ts = 2; ts <= 4; ++ts) {
    ASSERT_EQ(buff.PopItem(item), 1);
    EXPECT_EQ(item.dwTimeStamp, ts);
    buff.PushItem(item);
  }
  EXPECT_EQ(buff.DropAllPackets(), 0);
  EXPECT_EQ(buff.GetItemCount(), 0u);
  EXPECT_EQ(buff.GetFreeBlockCount(), 3u);
}

}  // namespace
