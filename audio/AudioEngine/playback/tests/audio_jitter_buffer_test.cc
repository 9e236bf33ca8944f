#include "audio/AudioEngine/playback/audio_jitter_buffer.h"
#include "audio/AudioEngine/playback/tnd_ae_rtp_sample.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"

struct CAudioJitterBufferPeer {
  static int MinDelay(const CAudioJitterBuffer& b) { return b.m_nMinDelay; }
  static int MaxDelay(const CAudioJitterBuffer& b) { return b.m_nMaxDelay; }
  static int AdjustPlayTime(const CAudioJitterBuffer& b) { return b.m_nAdjustPlayTime; }
  static uint32_t FrameInterval(const CAudioJitterBuffer& b) { return b.m_ulFrameInterVal; }
  static int ReportMin(CAudioJitterBuffer& b) {
    std::lock_guard<std::mutex> lock(b.m_ReportLock);
    return b.m_nReportMin;
  }
  static uint32_t ReportTicks(CAudioJitterBuffer& b) {
    std::lock_guard<std::mutex> lock(b.m_ReportLock);
    return b.m_ulReportTicks;
  }
  static CCmTimerWrapperID* Timer(CAudioJitterBuffer& b) { return &b.m_reportTimer; }
};

namespace {

using Peer = CAudioJitterBufferPeer;
using Bytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

constexpr uint32_t kSsrc = 0x0A0B0C0D;

struct Rtp {
  uint16_t seq = 0;
  uint32_t ts = 0;
  uint8_t pt = 0;
  uint32_t ssrc = kSsrc;
  bool marker = false;
  size_t payload = 160;
  std::vector<uint32_t> csrcs;
  int extWords = -1;  // -1: no extension

  // Payload bytes carry the low byte of the sequence number.
  Bytes Build() const {
    Bytes b;
    b.push_back(static_cast<unsigned char>(0x80 | (extWords >= 0 ? 0x10 : 0) | csrcs.size()));
    b.push_back(static_cast<unsigned char>((marker ? 0x80 : 0) | pt));
    auto put16 = [&](uint32_t v) {
      b.push_back(static_cast<unsigned char>(v >> 8));
      b.push_back(static_cast<unsigned char>(v));
    };
    auto put32 = [&](uint32_t v) {
      put16(v >> 16);
      put16(v & 0xFFFF);
    };
    put16(seq);
    put32(ts);
    put32(ssrc);
    for (uint32_t c : csrcs) put32(c);
    if (extWords >= 0) {
      put16(0xBEDE);
      put16(static_cast<uint32_t>(extWords));
      for (int i = 0; i < extWords; ++i) put32(0x01020304);
    }
    b.insert(b.end(), payload, static_cast<unsigned char>(seq));
    return b;
  }
};

using qvx_testing::Hex;

class JitterBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    platform::SetProcessClock(&clock_);
    // Start 300 ms before the 32-bit millisecond clock wraps.
    const uint32_t at0 = CAudioJitterBuffer::GetCurrentMs();
    const uint32_t delta = static_cast<uint32_t>(0xFFFFFFFFu - 299u - at0);
    start_ = std::chrono::milliseconds(delta);
    clock_.Set(start_);
    base_ = CAudioJitterBuffer::GetCurrentMs();
  }
  void TearDown() override {
    platform::ResetProcessClockForTesting();
    platform::RunLoop::ResetForTesting();
  }
  void At(int ms) { clock_.Set(start_ + std::chrono::milliseconds(ms)); }
  int Input(CAudioJitterBuffer& b, const Rtp& r, bool primary = true) {
    Bytes bytes = r.Build();
    return b.InputPacket(bytes.data(), bytes.size(), true, primary);
  }
  // "type/seq" for a packet, "type" otherwise.
  static std::string Pull(CAudioJitterBuffer& b) {
    TNDAE_AJB_GET_FRAME_TYPE type = TNDAE_AJB_FRAME_NORMAL;
    CTndAERTPSample* s = b.GetOutputPacket(type);
    std::string out = std::to_string(static_cast<int>(type));
    if (s != nullptr) {
      out += "/" + std::to_string(s->GetRTPSequence());
      delete s;
    }
    return out;
  }

  platform::ManualClock clock_;
  platform::Duration start_{};
  uint32_t base_ = 0;
};

TEST_F(JitterBufferTest, HandWrittenHeadersMatchTheBuilderAndAreReadAsLaidOut) {
  // V=2, M=1, PT=0, seq 65535, ts 0x0000a000, SSRC 0x0a0b0c0d, payload ff ff.
  const Bytes plain = Hex("80 80 ffff 0000a000 0a0b0c0d ffff");
  Rtp r;
  r.seq = 65535, r.ts = 0xA000, r.marker = true, r.payload = 2;
  EXPECT_EQ(r.Build(), plain);
  // CC=1, X=1: one CSRC, extension header with one word, payload 05 05.
  const Bytes full = Hex("91 00 0005 000000a0 0a0b0c0d 55667788 bede0001 01020304 0505");
  Rtp f;
  f.seq = 5, f.ts = 0xA0, f.payload = 2, f.csrcs = {0x55667788}, f.extWords = 1;
  EXPECT_EQ(f.Build(), full);

  CAudioJitterBuffer b;
  Bytes copy = full;
  ASSERT_EQ(b.InputPacket(copy.data(), copy.size(), true, true), 0);
  tagTndAEFecRecoveStruct rec{};
  ASSERT_EQ(b.GetPacketDataCopy(5, &rec, 1), 0);
  ASSERT_EQ(rec.ulDataLen, 2u);  // the 24-byte header is left behind
  EXPECT_EQ(rec.pData[0], 0x05);
  EXPECT_EQ(rec.seq, 5);
  EXPECT_EQ(rec.bHasRtpHeader, 0);
  delete[] rec.pData;
}

// One stream of 20 ms packets through arrival jitter, a loss, a reordered
// pair, the sequence wrap, a duplicate, redundant copies, a talk spurt, a
// sequence jump, a new SSRC and a new payload type; one pull every 20 ms.
// The 32-bit millisecond clock wraps 300 ms in.
TEST_F(JitterBufferTest, ScriptedTimeline) {
  CAudioJitterBuffer b;
  enum Kind { kArrive, kRed, kPull };
  struct Step {
    int t;
    Kind kind;
    uint16_t seq = 0;
    uint32_t ts = 0;
    bool marker = false;
    uint32_t ssrc = kSsrc;
    uint8_t pt = 0;
    bool keepsSize = false;  // the packet is not kept
  };
  auto ts = [](int i) { return static_cast<uint32_t>(160 * i); };
  std::vector<Step> script = {
      {0, kArrive, 65528, ts(0)},
      {20, kArrive, 65529, ts(1)},
      {43, kArrive, 65530, ts(2)},  // 3 ms late
      // 65531 is lost
      {80, kArrive, 65532, ts(4)},
      {100, kArrive, 65534, ts(6)},  // before 65533
      {104, kArrive, 65533, ts(5)},
      {140, kArrive, 65535, ts(7)},
      {160, kArrive, 0, ts(8)},
      {180, kArrive, 1, ts(9)},
      {182, kArrive, 1, ts(9), false, kSsrc, 0, true},  // duplicate
      {220, kArrive, 3, ts(11)},
      {220, kRed, 2, ts(10)},     // copy of 2, before its primary
      {226, kArrive, 2, ts(10)},  // the primary replaces it
      {240, kArrive, 4, ts(12)},
      {240, kRed, 3, ts(11), false, kSsrc, 0, true},  // copy of 3, after its primary
      {260, kArrive, 5, ts(13)},
      {280, kArrive, 6, ts(14)},
      // silence, then a talk spurt
      {800, kArrive, 7, ts(40), true},
      {820, kArrive, 8, ts(41)},
      {840, kArrive, 9, ts(42)},
      {860, kArrive, 109, ts(43)},  // a jump of 100 empties the buffer
      {880, kArrive, 110, ts(44)},
      {1120, kArrive, 7000, 900000, false, 0x5555},  // a new SSRC
      {1140, kArrive, 7001, 900160, false, 0x5555},
      // 7002, 7003 and 7004 are lost
      {1220, kArrive, 7005, 900800, false, 0x5555},
      {1240, kArrive, 7006, 900960, false, 0x5555},
      {1420, kArrive, 7007, 901120, false, 0x5555, 8},  // a new payload type
      {1440, kArrive, 7008, 901280, false, 0x5555, 8},
  };
  for (int t = 10; t <= 1590; t += 20) script.push_back({t, kPull});
  std::stable_sort(script.begin(), script.end(), [](const Step& a, const Step& c) { return a.t < c.t; });

  std::vector<std::string> got;
  for (const Step& s : script) {
    At(s.t);
    if (s.kind == kPull) {
      got.push_back(std::to_string(s.t) + ":" + Pull(b));
      continue;
    }
    Rtp r;
    r.seq = s.seq, r.ts = s.ts, r.marker = s.marker, r.ssrc = s.ssrc, r.pt = s.pt;
    const int before = b.Size();
    ASSERT_EQ(Input(b, r, s.kind == kArrive), 0) << s.t;
    if (s.keepsSize) {
      EXPECT_EQ(b.Size(), before) << s.t;
    }
  }
  // time:type/sequence handed out
  const std::vector<std::string> expected = {
      "10:2", "30:2", "50:2", "70:0/65528", "90:0/65529", "110:0/65530", "130:1", "150:0/65532",
      "170:0/65533", "190:0/65534", "210:0/65535", "230:0/0", "250:0/1", "270:0/2", "290:0/3",
      "310:0/4", "330:0/5", "350:0/6", "370:3", "390:3", "410:3", "430:2", "450:2", "470:2",
      "490:2", "510:2", "530:2", "550:2", "570:2", "590:2", "610:2", "630:2", "650:2", "670:2",
      "690:2", "710:2", "730:2", "750:2", "770:2", "790:2", "810:2", "830:2", "850:2", "870:2",
      "890:2", "910:2", "930:2", "950:0/109", "970:0/110", "990:3", "1010:3", "1030:3", "1050:2",
      "1070:2", "1090:2", "1110:2", "1130:2", "1150:2", "1170:2", "1190:2", "1210:0/7000",
      "1230:0/7001", "1250:1", "1270:1", "1290:3", "1310:0/7005", "1330:0/7006", "1350:3", "1370:3",
      "1390:3", "1410:2", "1430:2", "1450:2", "1470:2", "1490:2", "1510:0/7007", "1530:0/7008",
      "1550:3", "1570:3", "1590:3",
  };
  EXPECT_EQ(got, expected);
}

TEST_F(JitterBufferTest, SequenceExtensionFollowsTimestampsAcrossTheirWrap) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint32_t>> arrivals;
    std::vector<uint16_t> played;
  };
  const Case cases[] = {
      {"timestamp wrap", {{500, 0xFFFFFF60u}, {501, 0}, {502, 160}}, {500, 501, 502}},
      {"sequence wrap", {{65535, 1000}, {0, 1160}, {1, 1320}}, {65535, 0, 1}},
      {"late packet from before the timestamp wrap", {{10, 80}, {9, 0xFFFFFFA0u}, {11, 240}}, {9, 10, 11}},
  };
  for (const Case& c : cases) {
    CAudioJitterBuffer b;
    At(0);
    for (const auto& [seq, ts] : c.arrivals) {
      Rtp r;
      r.seq = seq, r.ts = ts;
      ASSERT_EQ(Input(b, r), 0) << c.what;
    }
    At(500);
    for (uint16_t seq : c.played) EXPECT_EQ(Pull(b), "0/" + std::to_string(seq)) << c.what;
  }
}

// A stream reset while playing: the new numbers are not measured against
// the old ones, so no gap is concealed.
TEST_F(JitterBufferTest, StreamResetsWhilePlayingRestartTheSequence) {
  struct Case {
    const char* what;
    Rtp next;
    std::vector<std::string> pulls;  // at 70, 90, 110, ...
  };
  Rtp ssrc;
  ssrc.ssrc = 0x77, ssrc.seq = 3000, ssrc.ts = 5000;
  Rtp pt;
  pt.pt = 8, pt.seq = 3000, pt.ts = 480;
  Rtp jump;
  jump.seq = 3000, jump.ts = 480;
  const Case cases[] = {
      {"new SSRC", ssrc, {"0/0", "0/1", "2", "2", "2", "0/3000"}},
      {"new payload type", pt, {"0/0", "0/1", "2", "2", "2", "0/3000"}},
      {"sequence jump", jump, {"0/0", "0/1", "0/3000"}},
  };
  for (const Case& c : cases) {
    CAudioJitterBuffer b;
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) {
      At(20 * i);
      Rtp r;
      r.seq = static_cast<uint16_t>(i), r.ts = 160u * static_cast<uint32_t>(i);
      ASSERT_EQ(Input(b, r), 0);
    }
    for (int t = 70, k = 0; k < static_cast<int>(c.pulls.size()); t += 20, ++k) {
      At(t);
      if (t == 110) {
        ASSERT_EQ(Input(b, c.next), 0) << c.what;
      }
      got.push_back(Pull(b));
    }
    EXPECT_EQ(got, c.pulls) << c.what;
  }
}

TEST_F(JitterBufferTest, SixBufferedPacketsStartPlayoutBeforeTheFirstIsDue) {
  CAudioJitterBuffer b;
  At(0);
  for (uint16_t i = 0; i < 5; ++i) {
    Rtp r;
    r.seq = static_cast<uint16_t>(40 + i), r.ts = 160u * i;
    ASSERT_EQ(Input(b, r), 0);
  }
  EXPECT_EQ(Pull(b), "2");
  Rtp sixth;
  sixth.seq = 45, sixth.ts = 800;
  ASSERT_EQ(Input(b, sixth), 0);
  TNDAE_AJB_BUFFER_STATUS status = TNDAE_AJB_STATUS_EMPTY;
  b.GetStatus(status);
  EXPECT_EQ(status, TNDAE_AJB_STATUS_PLAYING);
  EXPECT_EQ(Pull(b), "0/40");  // still 60 ms before its play time
}

TEST_F(JitterBufferTest, PacketsOneToNineBehindTheLastPlayedAreDropped) {
  struct Case {
    uint16_t seq;
    bool kept;
  };
  const Case cases[] = {{99, false}, {91, false}, {90, true}, {101, true}};
  for (const Case& c : cases) {
    CAudioJitterBuffer b;
    At(0);
    Rtp first;
    first.seq = 100, first.ts = 16000;
    ASSERT_EQ(Input(b, first), 0);
    At(60);
    ASSERT_EQ(Pull(b), "0/100");
    Rtp late;
    late.seq = c.seq, late.ts = 16000u + 160u * static_cast<uint32_t>(c.seq - 100);
    ASSERT_EQ(Input(b, late), 0);
    EXPECT_EQ(b.Size(), c.kept ? 1 : 0) << c.seq;
  }
}

TEST_F(JitterBufferTest, BufferAtTheMaximumDelayDiscardsTheOldestFifthFirst) {
  CAudioJitterBuffer b;
  At(0);
  for (int i = 0; i < 250; ++i) {
    Rtp r;
    r.seq = static_cast<uint16_t>(i), r.ts = 160u * static_cast<uint32_t>(i);
    ASSERT_EQ(Input(b, r), 0);
  }
  ASSERT_EQ(b.Size(), 250);
  Rtp r;
  r.seq = 250, r.ts = 160u * 250;
  ASSERT_EQ(Input(b, r), 0);
  EXPECT_EQ(b.Size(), 200);
  // 0..50 went and count as played: the next pull hands out 51.
  EXPECT_EQ(Pull(b), "0/51");
}

TEST_F(JitterBufferTest, PacketDataCopiesFollowTheSequenceAcrossTheWrap) {
  CAudioJitterBuffer b;
  At(0);
  Rtp r;
  r.seq = 65534, r.ts = 0, r.payload = 10;
  ASSERT_EQ(Input(b, r), 0);
  r.seq = 65535, r.ts = 160, r.payload = 11;
  ASSERT_EQ(Input(b, r), 0);
  r.seq = 0, r.ts = 320, r.payload = 12, r.csrcs = {1, 2};
  ASSERT_EQ(Input(b, r), 0);

  tagTndAEFecRecoveStruct recs[3] = {};
  recs[2].pData = new unsigned char[4];  // freed by the copy
  recs[2].ulDataLen = 4;
  ASSERT_EQ(b.GetPacketDataCopy(65535, recs, 3), 0);
  EXPECT_EQ(recs[0].seq, 65535);
  ASSERT_EQ(recs[0].ulDataLen, 11u);
  EXPECT_EQ(recs[0].pData[0], 0xFF);
  EXPECT_EQ(recs[1].seq, 0);
  ASSERT_EQ(recs[1].ulDataLen, 12u);  // the CSRCs stay with the header
  EXPECT_EQ(recs[1].pData[11], 0x00);
  EXPECT_EQ(recs[2].pData, nullptr);  // 1 is not buffered
  EXPECT_EQ(recs[2].ulDataLen, 0u);
  EXPECT_EQ(b.Size(), 3);
  for (auto& rec : recs) delete[] rec.pData;
  EXPECT_EQ(b.GetPacketDataCopy(1, nullptr, 1), 70002);
  EXPECT_EQ(b.GetPacketDataCopy(1, recs, 0), 70002);
}

TEST_F(JitterBufferTest, EstimationDelayIsTheBufferedSpanPlusTheLead) {
  CAudioJitterBuffer b;
  EXPECT_EQ(b.GetEstimationDelay(), 30);  // empty: the last base delay taken
  At(0);
  for (uint16_t i = 0; i < 4; ++i) {
    At(20 * i);
    Rtp r;
    r.seq = i, r.ts = 160u * i;
    ASSERT_EQ(Input(b, r), 0);
  }
  // Play times 60, 80, 100, 120: spread 60, span 4 x 20 = 80, lead 60 - 60.
  At(60);
  EXPECT_EQ(b.GetEstimationDelay(), 80);
  At(30);
  EXPECT_EQ(b.GetEstimationDelay(), 80 + 30);
  EXPECT_EQ(b.GetOptBufferSize(), 60u);
}

// How long the packet put in last waits: the sound ahead of it, by its RTP
// timestamps (8 kHz here), and before playout the front's wait for its
// play time (the first packet's is 60 ms after its arrival). Packets of
// 20 ms (160 samples) and of 10 ms (80 samples, shorter than payload 0's
// usual interval).
TEST_F(JitterBufferTest, TheNewestPacketWaitsForTheSoundAheadAndThePlayTime) {
  struct Case {
    const char* what;
    uint32_t step;  // timestamp step per packet
    int count;      // packets, one each 10 ms from 0 on
    int now;        // when asked
    int wait;
  };
  const Case cases[] = {
      {"the first, at once", 160, 1, 0, 60},
      {"the first, later", 160, 1, 25, 35},
      {"the fourth of 20 ms", 160, 4, 30, 60 + 30},
      {"the fourth of 10 ms", 80, 4, 30, 30 + 30},
      {"past the play time", 160, 4, 90, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAudioJitterBuffer b;
    for (int i = 0; i < c.count; ++i) {
      At(10 * i);
      Rtp r;
      r.seq = static_cast<uint16_t>(7 + i), r.ts = 1000 + c.step * static_cast<uint32_t>(i);
      r.payload = c.step;
      ASSERT_EQ(Input(b, r), 0);
    }
    At(c.now);
    EXPECT_EQ(b.GetNewestWaitMs(), c.wait);
  }
}

// Once playout runs the front goes at the next pull whatever its play
// time: the newest waits for the sound ahead only; handed out, it is no
// longer held.
TEST_F(JitterBufferTest, WhilePlayingTheNewestWaitsForTheSoundAheadOnly) {
  CAudioJitterBuffer b;
  for (int i = 0; i < 3; ++i) {
    At(20 * i);
    Rtp r;
    r.seq = static_cast<uint16_t>(i), r.ts = 160u * static_cast<uint32_t>(i);
    ASSERT_EQ(Input(b, r), 0);
  }
  At(60);
  ASSERT_EQ(Pull(b), "0/0");
  At(61);
  Rtp fourth;
  fourth.seq = 3, fourth.ts = 480;
  ASSERT_EQ(Input(b, fourth), 0);
  EXPECT_EQ(b.GetNewestWaitMs(), 40);  // behind packets 1 and 2
  ASSERT_EQ(Pull(b), "0/1");
  ASSERT_EQ(Pull(b), "0/2");
  EXPECT_EQ(b.GetNewestWaitMs(), 0);
  ASSERT_EQ(Pull(b), "0/3");
  EXPECT_EQ(b.GetNewestWaitMs(), -1);
}

// A stream with a steady jitter pattern, played as it arrives: one packet
// in six held 60 ms, the two behind it arriving with it. The delay the
// buffer aims at settles where the policy's drift steps fall below 1 ms
// (81 ms: the policy's own test derives it).
TEST_F(JitterBufferTest, DelaySettlesUnderASteadyJitterPattern) {
  const int lateness[6] = {0, 0, 0, 60, 40, 20};
  CAudioJitterBuffer b;
  int pulled = 0;
  for (int n = 0; n < 1500; ++n) {
    const int arrival = 20 * n + lateness[n % 6];
    for (; 20 * pulled + 10 <= arrival; ++pulled) {
      At(20 * pulled + 10);
      Pull(b);
    }
    At(arrival);
    Rtp r;
    r.seq = static_cast<uint16_t>(n), r.ts = 160u * static_cast<uint32_t>(n);
    ASSERT_EQ(Input(b, r), 0) << n;
  }
  EXPECT_EQ(b.GetOptBufferSize(), 81u);
  EXPECT_LE(b.Size(), 6);
}

TEST_F(JitterBufferTest, StreamWithSsrcZeroPlays) {
  CAudioJitterBuffer b;
  At(0);
  Rtp r;
  r.ssrc = 0, r.seq = 8, r.ts = 0;
  ASSERT_EQ(Input(b, r), 0);
  EXPECT_EQ(Pull(b), "2");
  At(60);
  EXPECT_EQ(Pull(b), "0/8");
  // A redundant copy of the same source is taken too.
  r.seq = 10, r.ts = 320;
  ASSERT_EQ(Input(b, r), 0);
  r.seq = 9, r.ts = 160;
  EXPECT_EQ(Input(b, r, false), 0);
  EXPECT_EQ(b.Size(), 2);
}

TEST_F(JitterBufferTest, PrimaryPacketsRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Rtp pt13;
  pt13.pt = 13;
  Rtp pt127;
  pt127.pt = 127;
  const Case cases[] = {
      {"11 bytes", Hex("8000 0001 00000000 0a0b0c")},
      {"version 0", Hex("0000 0001 00000000 0a0b0c0d ffff")},
      {"version 1", Hex("4000 0001 00000000 0a0b0c0d ffff")},
      {"version 3", Hex("c000 0001 00000000 0a0b0c0d ffff")},
      {"two CSRCs announced, one there", Hex("8200 0001 00000000 0a0b0c0d 11111111")},
      {"extension words missing", Hex("9000 0001 00000000 0a0b0c0d bede0002 01020304")},
      {"comfort noise", pt13.Build()},
      {"RED as a primary frame", pt127.Build()},
  };
  for (const Case& c : cases) {
    CAudioJitterBuffer b;
    Bytes bytes = c.bytes;
    EXPECT_EQ(b.InputPacket(bytes.data(), bytes.size(), true, true), 70006) << c.what;
    EXPECT_EQ(b.Size(), 0) << c.what;
  }
  CAudioJitterBuffer b;
  EXPECT_EQ(b.InputPacket(nullptr, 0, true, true), 70006);
}

TEST_F(JitterBufferTest, RedundantFramesRefused) {
  struct Case {
    const char* what;
    bool primaryFirst;
    Rtp red;
    bool hasHeader;
  };
  Rtp good;
  good.seq = 11, good.ts = 1760;
  Rtp other = good;
  other.ssrc = 99;
  Rtp otherPt = good;
  otherPt.pt = 8;
  const Case cases[] = {
      {"empty buffer", false, good, true},
      {"no header", true, good, false},
      {"another SSRC", true, other, true},
      {"another payload type", true, otherPt, true},
  };
  for (const Case& c : cases) {
    CAudioJitterBuffer b;
    At(0);
    if (c.primaryFirst) {
      Rtp p;
      p.seq = 10, p.ts = 1600;
      ASSERT_EQ(Input(b, p), 0);
    }
    Bytes bytes = c.red.Build();
    EXPECT_EQ(b.InputPacket(bytes.data(), bytes.size(), c.hasHeader, false), 70008) << c.what;
    EXPECT_EQ(b.Size(), c.primaryFirst ? 1 : 0) << c.what;
  }
  // Truncated copy of a header.
  CAudioJitterBuffer b;
  Rtp p;
  p.seq = 10, p.ts = 1600;
  ASSERT_EQ(Input(b, p), 0);
  Bytes shortRed = Hex("8100 000b 000006e0 0a0b0c0d");
  EXPECT_EQ(b.InputPacket(shortRed.data(), shortRed.size(), true, false), 70008);
}

TEST_F(JitterBufferTest, PayloadTypesSetTheFrameInterval) {
  struct Case {
    uint8_t pt;
    size_t payload;
    uint32_t interval;
  };
  const Case cases[] = {{0, 160, 20}, {8, 160, 20}, {101, 60, 20}, {102, 38, 20},
                        {102, 50, 30}, {103, 60, 30}, {104, 60, 30}};
  for (const Case& c : cases) {
    CAudioJitterBuffer b;
    Rtp r;
    r.pt = c.pt, r.payload = c.payload;
    ASSERT_EQ(Input(b, r), 0);
    EXPECT_EQ(Peer::FrameInterval(b), c.interval) << int{c.pt} << " " << c.payload;
  }
}

TEST_F(JitterBufferTest, DelaysShiftAndTablesAreChecked) {
  CAudioJitterBuffer b;
  EXPECT_EQ(b.AdjustPlaytime(-200), 0);
  EXPECT_EQ(b.AdjustPlaytime(201), 70005);
  EXPECT_EQ(Peer::AdjustPlayTime(b), -200);
  EXPECT_EQ(b.SetDelay(10, 20000), 0);
  EXPECT_EQ(Peer::MinDelay(b), 30);
  EXPECT_EQ(Peer::MaxDelay(b), 10000);
  EXPECT_EQ(b.SetDelay(100, 10), 0);
  EXPECT_EQ(Peer::MaxDelay(b), 5000);
  EXPECT_EQ(b.InitialJitterBuffer(nullptr, 1), 70001);
  tagTndAEPlayloadInfoPara table[1] = {{"PCMU", 0, 8000, 1}};
  EXPECT_EQ(b.InitialJitterBuffer(table, 0), 70001);
  EXPECT_EQ(b.InitialJitterBuffer(table, 1), 0);
  tagTndAEAJBStatistics stats{};
  EXPECT_EQ(b.GetStatistics(stats), 0);
  EXPECT_EQ(CreateITndAdaptiveJitterBuffer(nullptr), 70000);
  EXPECT_EQ(DestroyITndAdaptiveJitterBuffer(nullptr), 70000);
  ITndAdaptiveJitterBuffer* made = nullptr;
  ASSERT_EQ(CreateITndAdaptiveJitterBuffer(&made), 0);
  EXPECT_EQ(DestroyITndAdaptiveJitterBuffer(made), 0);
}

// An outside policy that plays everything 10 ms after arrival.
class FixedPolicy : public ITndJitterPolicy {
 public:
  int JitterPolicy(unsigned long, unsigned long, unsigned long rcv, unsigned long, unsigned long, signed char,
                   unsigned long& play) override {
    ++calls;
    play = rcv + 10;
    return 0;
  }
  int GetJitterInformation(tagTndAEAJBStatistics& s) override {
    s = {};
    s.ulLostCount = 77;
    return 0;
  }
  int SetDelay(int, int) override { return 0; }
  int Reset() override { return 0; }
  int GetAverageDelay() override { return 10; }
  int calls = 0;
};

TEST_F(JitterBufferTest, EnabledOutsidePolicyGivesPlayTimesAndStatistics) {
  CAudioJitterBuffer b;
  FixedPolicy outside;
  ASSERT_EQ(b.SetExternalJitterPolicy(&outside, true), 0);
  At(0);
  Rtp r;
  r.seq = 1, r.ts = 0;
  ASSERT_EQ(Input(b, r), 0);
  r.seq = 2, r.ts = 160;
  At(20);
  ASSERT_EQ(Input(b, r), 0);
  EXPECT_EQ(outside.calls, 2);
  // Into an empty buffer a packet still waits the minimum delay.
  At(59);
  EXPECT_EQ(Pull(b), "2");
  At(60);
  EXPECT_EQ(Pull(b), "0/1");
  tagTndAEAJBStatistics stats{};
  ASSERT_EQ(b.GetStatistics(stats), 0);
  EXPECT_EQ(stats.ulLostCount, 77u);
}

TEST_F(JitterBufferTest, ReportTickStartsOverEveryFifthSecondOnceAStreamIsKnown) {
  CAudioJitterBuffer b;
  auto& loop = platform::RunLoop::Current();
  loop.RunFor(5s);
  EXPECT_EQ(Peer::ReportTicks(b), 5u);  // no stream: nothing to report
  Rtp r;
  ASSERT_EQ(Input(b, r), 0);
  EXPECT_EQ(Peer::ReportMin(b), 1);
  loop.RunFor(5s);
  EXPECT_EQ(Peer::ReportTicks(b), 0u);
  EXPECT_EQ(Peer::ReportMin(b), 5555);
  CCmTimerWrapperID other;
  b.OnTimer(&other);
  EXPECT_EQ(Peer::ReportTicks(b), 0u);
}

// The report tick runs on the run loop of the thread that made the buffer
// (the engine's worker) while packets come in on another (the audio
// controller's): the two meet only on the report's own figures.
TEST_F(JitterBufferTest, ReportTicksOnOneThreadAndPacketsOnAnotherShareNoUnguardedState) {
  CAudioJitterBuffer b;
  auto& loop = platform::RunLoop::Current();
  std::atomic<bool> stop{false};
  std::thread packets([&] {
    Rtp r;
    while (!stop.load()) {
      Input(b, r);
      ++r.seq;
      r.ts += 160;
    }
  });
  for (int i = 0; i < 20; ++i) {
    while (Peer::ReportMin(b) == 5555) std::this_thread::yield();  // a packet since the last report
    loop.RunFor(1s);
  }
  stop = true;
  packets.join();
  // Every fifth tick reported and started over: twenty ticks leave none.
  EXPECT_EQ(Peer::ReportTicks(b), 0u);
}

TEST_F(JitterBufferTest, ResetKeepsTheSamplesAndTheStream) {
  CAudioJitterBuffer b;
  At(0);
  Rtp r;
  r.seq = 3;
  ASSERT_EQ(Input(b, r), 0);
  ASSERT_EQ(b.AdjustPlaytime(50), 0);
  ASSERT_EQ(b.Reset(), 0);
  EXPECT_EQ(b.Size(), 1);
  EXPECT_EQ(Peer::AdjustPlayTime(b), 0);
  At(60);
  EXPECT_EQ(Pull(b), "0/3");
  ASSERT_EQ(b.Empty(), 0);
  TNDAE_AJB_BUFFER_STATUS status = TNDAE_AJB_STATUS_PLAYING;
  b.GetStatus(status);
  EXPECT_EQ(status, TNDAE_AJB_STATUS_EMPTY);
}

TEST(RtpSampleTest, CopiesTheBytesWithAZeroSpareByteInsideAndOutside) {
  constexpr unsigned long kIn = CTndAERTPSample::kInlineBytes;
  for (const unsigned long length : {1ul, 97ul, kIn - 1, kIn, kIn + 1, 1500ul}) {
    std::vector<unsigned char> bytes(length + 1, 0xEE);
    for (unsigned long i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    CTndAERTPSample s(bytes.data(), length, 9, 160, 0, true, 5, 45, 9, true);
    ASSERT_EQ(s.GetDataLen(), length) << length;
    ASSERT_NE(s.GetDataPtr(), nullptr) << length;
    EXPECT_NE(s.GetDataPtr(), bytes.data()) << length;
    EXPECT_EQ(std::memcmp(s.GetDataPtr(), bytes.data(), length), 0) << length;
    EXPECT_EQ(s.GetDataPtr()[length], 0) << length;  // not the source's 0xEE
    bytes.assign(bytes.size(), 0);                   // a copy: the source may go
    EXPECT_EQ(s.GetDataPtr()[0], 1) << length;
  }
  const unsigned char one = 1;
  CTndAERTPSample none(nullptr, 4, 0, 0, 0, true, 0, 0, 0, true);
  CTndAERTPSample empty(&one, 0, 0, 0, 0, true, 0, 0, 0, true);
  EXPECT_EQ(none.GetDataPtr(), nullptr);
  EXPECT_EQ(none.GetDataLen(), 0u);
  EXPECT_EQ(empty.GetDataPtr(), nullptr);
  EXPECT_EQ(empty.GetDataLen(), 0u);
}

}  // namespace
