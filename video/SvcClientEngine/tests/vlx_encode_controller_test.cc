#include "video/SvcClientEngine/vlx_encode_controller.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "platform/base/testing/hex_bytes.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/SvcClientEngine/vlx_encode_param_generator.h"
#include "video/SvcClientEngine/vlx_fec_control.h"
#include "video/SvcClientEngine/vlx_send_controller.h"
#include "video/common/vlx_clock.h"
#include "video/common/vlx_result.h"

namespace {

// The levels of the multi-layer camera ladder these tests use (all layers):
// 0..2 160 x 90 (44k..84k), 3..7 320 x 180 (184k..304k), 8..12 480 x 270
// (484k..644k), 13..19 640 x 360 (644k..884k), 20..26 960 x 540, 27..37
// 1280 x 720. Mode 2 (the default) runs 0..19 and starts at 16 (764k).
constexpr int kDefaultLevel = 16;
constexpr int kModeTwoTop = 19;

uint32_t NowMs() { return static_cast<uint32_t>(vlx_tick_policy::now() / 1000); }

struct ReleaseController {
  void operator()(CVlxEncodeController* c) const { c->Release(); }
};
using ControllerPtr = std::unique_ptr<CVlxEncodeController, ReleaseController>;

ControllerPtr MakeController(VlxEncodeControllerType type = 0) {
  return ControllerPtr(static_cast<CVlxEncodeController*>(CreateEncodeController(type)));
}

// The application's side: capture formats and probe requests.
class AppSink : public IVlxEncodeControllerSink {
 public:
  int32_t OnCaptureParamChanged(VlxCameraCapability capability) override {
    captures.push_back(capability);
    return 0;
  }
  int32_t OnNetworkProbe(unsigned long sourceId, int kbps) override {
    probes.emplace_back(sourceId, kbps);
    return 0;
  }
  std::vector<VlxCameraCapability> captures;
  std::vector<std::pair<unsigned long, int>> probes;
};

// Stands in for the video source channel: it feeds the send filter with
// packets, reports the uplink and FEC share, and, like the real channel,
// only flags a notice and fetches the configuration on its next turn.
class FakeSourceChannel : public IVlxEncodeUpdateParamSink {
 public:
  explicit FakeSourceChannel(CVlxEncodeController* controller) : m_controller(controller) {
    engine()->SetEncodeUpdateParamSink(this);
  }
  ~FakeSourceChannel() { engine()->SetEncodeUpdateParamSink(nullptr); }

  int32_t OnEncodeParamModified() override {
    ++notices;
    m_fetchDue = true;
    return 0;
  }

  IVlxEncodeControllerForEngine* engine() { return m_controller; }

  // One packet of the send filter at the engine clock's time.
  void Packet(VlxFilterType type, unsigned char priority = 1) {
    engine()->UpdateStat(NowMs(), type, 1000, priority, false);
    Pump();
  }
  void Pump() {
    if (!m_fetchDue) return;
    m_fetchDue = false;
    tagVlxEncodeParam param{};
    ASSERT_EQ(engine()->GetEncodeConfiguration(&param), VLX_S_OK);
    fetched.push_back({m_controller->CurrentLevel(), param});
  }

  struct Fetch {
    int level;
    tagVlxEncodeParam param;
  };
  int notices = 0;
  std::vector<Fetch> fetched;

 private:
  CVlxEncodeController* m_controller;
  bool m_fetchDue = false;
};

tagUpLinkNetStat Uplink(uint32_t bitsPerSecond, uint32_t congestion = 0) {
  tagUpLinkNetStat s{};
  s.rate = bitsPerSecond;
  s.congestion = congestion;
  return s;
}

tagVlxFilterInfo Window(uint32_t time, uint32_t total, uint32_t passed, int32_t lossFlag = 0) {
  return tagVlxFilterInfo{time, lossFlag, total, passed, 0, 0};
}

class EncodeControllerTest : public vlx_test::ManualTime {
 protected:
  void SetUp() override {
    ManualTime::SetUp();
    c = MakeController();
    c->SetEncodeControllerSink(&app);
  }
  void TearDown() override {
    c.reset();
    ManualTime::TearDown();
  }

  // The level jumps to what the uplink carries.
  void JumpTo(uint32_t uplink) {
    tagUpLinkNetStat s = Uplink(uplink, 8);
    ASSERT_EQ(c->UpdateUpLinkStat(&s, 0), VLX_S_OK);
  }
  void Report(uint32_t uplink) {
    tagUpLinkNetStat s = Uplink(uplink);
    ASSERT_EQ(c->UpdateUpLinkStat(&s, 0), VLX_S_OK);
  }
  // Send-filter windows every 500 ms with the given pass percentage, until
  // ms have passed.
  void Windows(int ms, uint32_t passedPerTenThousand = 10000) {
    for (int t = 0; t < ms; t += 500) {
      Advance(std::chrono::milliseconds(500));
      tagVlxFilterInfo w = Window(NowMs(), 10000, passedPerTenThousand);
      ASSERT_EQ(c->UpdateFilterInfo(1, &w), VLX_S_OK);
    }
  }
  // Everything HD needs: profile 3, subscription class 3, meeting quality 2,
  // a host level that supports HD, 2 Mbit/s and a 1280 x 720 camera.
  void MakeHd() {
    ASSERT_EQ(c->SetStaticPerformanceProfile(3), VLX_S_OK);
    ASSERT_EQ(c->SetMeetingVideoQuality(2), VLX_S_OK);
    ASSERT_EQ(c->SetPerformanceStatus(0), VLX_S_OK);
    video_subscription_struct_ sub{1280, 720, 30.0f, 0};
    ASSERT_EQ(c->SetSubscription(1, &sub), VLX_S_OK);
    Report(2000000);
    VlxCameraCapability out{};
    ASSERT_EQ(c->GetCaptureCapability(3, cameras, 4, &out), VLX_S_OK);
    ASSERT_EQ(out.dwWidth, 1280u);
  }

  VlxCameraCapability cameras[3] = {
      {2, 320, 180, 5.0f, 30.0f}, {2, 640, 360, 5.0f, 30.0f}, {2, 1280, 720, 5.0f, 30.0f}};
  AppSink app;
  ControllerPtr c;
};

TEST_F(EncodeControllerTest, StartsOnTheDefaultLevelOfModeTwo) {
  EXPECT_EQ(c->SourceType(), SourceType_Meeting_SVC);
  EXPECT_EQ(c->xGetModeIdx(), 2);
  EXPECT_EQ(c->CurrentLevel(), kDefaultLevel);
  tagVlxEncodeParam p{};
  ASSERT_EQ(c->GetEncodeConfiguration(&p), VLX_S_OK);
  EXPECT_EQ(p.nCodecType, 1);
  EXPECT_EQ(p.svc.nModeNum, 3);
  EXPECT_EQ(p.svc.nWidth[2], 640);
  EXPECT_EQ(p.svc.nRateControlMode, 1);
}

TEST_F(EncodeControllerTest, SubscriptionClassTakesEitherDimension) {
  struct Case {
    std::vector<video_subscription_struct_> subs;
    int wanted;
  };
  const Case cases[] = {
      {{{1280, 360, 30.0f, 0}}, 3},
      {{{300, 200, 30.0f, 0}}, 1},
      {{{100, 360, 30.0f, 0}}, 2},
      {{{319, 179, 30.0f, 0}}, 0},
      {{{160, 90, 15.0f, 0}, {640, 100, 30.0f, 0}, {320, 180, 30.0f, 0}}, 2},  // the highest entry
  };
  for (const Case& k : cases) {
    ControllerPtr ctl = MakeController();
    std::vector<video_subscription_struct_> subs = k.subs;
    EXPECT_EQ(ctl->SetSubscription(static_cast<int>(subs.size()), subs.data()), VLX_S_OK);
    EXPECT_EQ(ctl->SubscriptionStatus(), k.wanted) << subs[0].width << " x " << subs[0].height;
  }
}

TEST_F(EncodeControllerTest, ListsThatAreMissingOrNegativeAreRefused) {
  VlxCameraCapability out{};
  video_subscription_struct_ sub{640, 360, 30.0f, 0};
  EXPECT_EQ(c->SetCaptureCameraCapability(2, nullptr, 0), VLX_E_INVALIDARG);
  EXPECT_EQ(c->SetCaptureCameraCapability(0, cameras, 0), VLX_E_INVALIDARG);
  EXPECT_EQ(c->GetCaptureCapability(2, nullptr, 0, &out), VLX_E_INVALIDARG);
  EXPECT_EQ(c->GetCaptureCapability(3, cameras, 0, nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(c->GetCaptureCapability(-1, cameras, 0, &out), VLX_E_INVALIDARG);
  EXPECT_EQ(c->SetSubscription(2, nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(c->SetSubscription(-1, &sub), VLX_E_INVALIDARG);
  EXPECT_EQ(c->SetSubscription(0, &sub), VLX_E_INVALIDARG);
  EXPECT_EQ(c->SubscriptionStatus(), 2);
  EXPECT_EQ(app.captures.size(), 0u);
}

TEST_F(EncodeControllerTest, HdCaptureNeedsMoreThan900000BitsPerSecond) {
  ASSERT_EQ(c->SetStaticPerformanceProfile(3), VLX_S_OK);
  ASSERT_EQ(c->SetMeetingVideoQuality(2), VLX_S_OK);
  ASSERT_EQ(c->SetPerformanceStatus(0), VLX_S_OK);
  ASSERT_EQ(c->Generator()->CheckPerformanceSupportHD(), true);
  video_subscription_struct_ sub{1280, 720, 30.0f, 0};
  ASSERT_EQ(c->SetSubscription(1, &sub), VLX_S_OK);
  VlxCameraCapability out{};
  ASSERT_EQ(c->GetCaptureCapability(3, cameras, 4, &out), VLX_S_OK);  // camera type 4
  struct Case {
    uint32_t uplink;
    int required;
  };
  for (const Case& k : {Case{900000, 2}, Case{900001, 3}, Case{600000, 2}}) {
    Report(k.uplink);
    EXPECT_EQ(c->AvailableUpLinkBW(), k.uplink);
    EXPECT_EQ(c->xQueryCaptureRequirement(), k.required) << k.uplink;
  }
  // A camera that can only do class 1 wins over everything.
  int perf = 1;
  ASSERT_EQ(c->SetOption(ENCODECONTROL_CAMERA_PERFORMANCE, &perf), VLX_S_OK);
  Report(2000000);
  EXPECT_EQ(c->xQueryCaptureRequirement(), 1);
}

TEST_F(EncodeControllerTest, RaisingTheSubscriptionAsksForTheHdFormatOnce) {
  ASSERT_EQ(c->SetStaticPerformanceProfile(3), VLX_S_OK);
  ASSERT_EQ(c->SetMeetingVideoQuality(2), VLX_S_OK);
  ASSERT_EQ(c->SetPerformanceStatus(0), VLX_S_OK);
  Report(2000000);
  VlxCameraCapability out{};
  ASSERT_EQ(c->GetCaptureCapability(3, cameras, 4, &out), VLX_S_OK);
  EXPECT_EQ(out.dwWidth, 640u);
  EXPECT_TRUE(app.captures.empty());

  video_subscription_struct_ sub{1280, 720, 30.0f, 0};
  ASSERT_EQ(c->SetSubscription(1, &sub), VLX_S_OK);
  ASSERT_EQ(app.captures.size(), 1u);
  EXPECT_EQ(app.captures[0].dwWidth, 1280u);
  EXPECT_EQ(app.captures[0].dwHeight, 720u);
  EXPECT_EQ(c->CaptureVideoType(), 3);
  tagVlxEncodeParam p{};
  ASSERT_EQ(c->GetEncodeConfiguration(&p), VLX_S_OK);
  EXPECT_EQ(p.nDenoiseType, 1);

  // Later re-evaluations keep the format.
  Report(2500000);
  ASSERT_EQ(c->SetMeetingVideoQuality(3), VLX_S_OK);
  ASSERT_EQ(c->SetSubscription(1, &sub), VLX_S_OK);
  EXPECT_EQ(app.captures.size(), 1u);
}

TEST_F(EncodeControllerTest, HdOffCapsTheModeAtTwo) {
  MakeHd();
  EXPECT_EQ(c->xGetModeIdx(), 3);
  EXPECT_EQ(c->SetHDVideoFlag(0), VLX_S_OK);
  EXPECT_FALSE(c->HDByApplication());
  EXPECT_EQ(c->xGetModeIdx(), 2);
  EXPECT_EQ(c->SetHDVideoFlag(1), VLX_S_OK);
  EXPECT_EQ(c->xGetModeIdx(), 3);
}

TEST_F(EncodeControllerTest, HdFlagTwoIsRefusedAndChangesNothing) {
  vlx_test::TraceLines trace;
  FakeSourceChannel channel(c.get());
  EXPECT_EQ(c->SetHDVideoFlag(2), 1);
  EXPECT_TRUE(c->HDByApplication());
  EXPECT_EQ(channel.notices, 0);
  EXPECT_TRUE(trace.Has("Assert failed: (dwFlag==0 || dwFlag==1)"));
  EXPECT_FALSE(trace.Has("ENCODECONTROL_HD_BY_APPLICATION"));
}

TEST_F(EncodeControllerTest, AnUnchangedProfileReevaluatesNothing) {
  vlx_test::TraceLines trace;
  EXPECT_EQ(c->SetStaticPerformanceProfile(2), VLX_S_OK);
  EXPECT_EQ(c->SetMeetingVideoQuality(1), VLX_S_OK);
  EXPECT_FALSE(trace.Has("SetOption()"));
  EXPECT_FALSE(trace.Has("xUpdateDefaultLevel()"));

  // The host level changes once: re-evaluated; the same status again: not.
  EXPECT_EQ(c->SetPerformanceStatus(0), VLX_S_OK);
  EXPECT_EQ(trace.Starting("VLX Info: [Encode Control] CVlxEncodeController::xUpdateDefaultLevel()").size(), 1u);
  EXPECT_EQ(c->SetPerformanceStatus(0), VLX_S_OK);
  EXPECT_EQ(trace.Starting("VLX Info: [Encode Control] CVlxEncodeController::xUpdateDefaultLevel()").size(), 1u);
}

TEST_F(EncodeControllerTest, PeerToPeerSwitchBothWays) {
  FakeSourceChannel channel(c.get());
  // 600000 available: 85 % is 510000, which the peer ladder (480k at 16,
  // 520k at 17, mode 2's default) matches at 16. The default-level step
  // does not go above the up limitation, which is that same level.
  ASSERT_EQ(c->SetP2Pmode(true), VLX_S_OK);
  EXPECT_EQ(c->SourceType(), SourceType_Meeting_P2P);
  EXPECT_EQ(c->Generator()->GetDefaultLevel(2), 17u);
  EXPECT_EQ(c->CurrentLevel(), 16);
  EXPECT_EQ(channel.notices, 1);
  EXPECT_TRUE(app.probes.empty());  // 40k more is no probe
  tagVlxEncodeParam p{};
  ASSERT_EQ(c->GetEncodeConfiguration(&p), VLX_S_OK);
  EXPECT_EQ(p.svc.nLongTermRef, 1);
  EXPECT_EQ(p.svc.nModeNum, 1);

  // The peer's downlink report counts only here, and is forgotten on the
  // way back.
  tagVlxFilterInfo peer{NowMs(), 0, 1000, 1000, 50000, 0};
  ASSERT_EQ(c->UpdateFilterInfo(0, &peer), VLX_S_OK);
  EXPECT_EQ(c->DownlinkBandwidth(), 400000u);

  // Back to the meeting: 510000 matches 8 (484k); mode 2's default (16)
  // lies above the up limitation, and 280k more asks for a probe of
  // (764000 x 100 / 85 - 600000) / 1024 kbit/s.
  ASSERT_EQ(c->SetP2Pmode(false), VLX_S_OK);
  EXPECT_EQ(c->SourceType(), SourceType_Meeting_SVC);
  EXPECT_EQ(c->DownlinkBandwidth(), 0xFFFFFFFFu);
  EXPECT_EQ(c->CurrentLevel(), 8);
  ASSERT_EQ(app.probes.size(), 1u);
  EXPECT_EQ(app.probes[0].second, (764000 * 100 / 85 - 600000) / 1024);
  EXPECT_EQ(c->UpdateFilterInfo(0, &peer), VLX_E_INVALIDARG);
}

TEST_F(EncodeControllerTest, PeerToPeerDefaultStepRaisesOnlyWhileHdIsAllowed) {
  // With more uplink than the peer ladder's default needs, the match is
  // already above it: the step keeps the matched level, and with HD off it
  // goes back to the level before the option.
  Report(1000000);
  ASSERT_EQ(c->SetP2Pmode(true), VLX_S_OK);
  const int matched = c->CurrentLevel();
  EXPECT_EQ(matched, static_cast<int>(c->Generator()->GetMaxLevel(2)));  // 850000 matches above it
  EXPECT_GT(matched, static_cast<int>(c->Generator()->GetDefaultLevel(2)));
  EXPECT_EQ(c->SetHDVideoFlag(0), VLX_S_OK);
  EXPECT_EQ(c->CurrentLevel(), matched);
}

TEST_F(EncodeControllerTest, MultipleSlicesOnlyWithFourLayers) {
  tagVlxEncodeParam p{};
  ASSERT_EQ(c->GetEncodeConfiguration(&p), VLX_S_OK);
  EXPECT_EQ(p.svc.nModeNum, 3);
  EXPECT_EQ(p.svc.bMultipleSlices, 0);
  EXPECT_EQ(p.svc.nLongTermRef, 0);

  MakeHd();
  JumpTo(3000000);  // mode 3, 2550000 matches level 34 (2494k)
  EXPECT_EQ(c->CurrentLevel(), 34);
  ASSERT_EQ(c->GetEncodeConfiguration(&p), VLX_S_OK);
  EXPECT_EQ(p.svc.nModeNum, 4);
  EXPECT_EQ(p.svc.bMultipleSlices, 1);
  EXPECT_EQ(p.svc.nLongTermRef, 0);

  ASSERT_EQ(c->EnablePeriodicIntraCoding(1), VLX_S_OK);
  ASSERT_EQ(c->GetEncodeConfiguration(&p), VLX_S_OK);
  EXPECT_EQ(p.svc.bPeriodicIntra, 1);
}

TEST(EncodeControllerScale, SinglePrecisionProducts) {
  EXPECT_EQ(VlxScaleBandwidth(1000000, 1.0f - 0.2f), 800000ul);
  EXPECT_EQ(VlxScaleBandwidth(800000, 0.85f), 680000ul);
  EXPECT_EQ(VlxScaleBandwidth(800000, 1.05f), 839999ul);  // one below the exact 840000
  EXPECT_EQ(VlxScaleBandwidth(0xFFFFFFFFu, 1.05f), 0xFFFFFFFFul);
  EXPECT_EQ(VlxScaleBandwidth(1000, -0.5f), 0ul);
}

TEST_F(EncodeControllerTest, AnUplinkWithFecLeavesTheRestAvailable) {
  ASSERT_EQ(c->SetFecRedunancy(0.2f, true, false), VLX_S_OK);
  Report(1000000);
  EXPECT_EQ(c->AvailableUpLinkBW(), 800000u);
  IVlxEncodeParamGenerator* g = c->Generator();
  EXPECT_EQ(c->LevelUpLimitation(), static_cast<int>(g->GetMatchLevel(680000)));
  EXPECT_EQ(c->LevelDownLimitation(), static_cast<int>(g->GetMatchLevel(839999)));

  // Smoothed: 0.8 x 0.2 + 0.2 x 0.7; and never above 0.7.
  ASSERT_EQ(c->SetFecRedunancy(0.7f, false, false), VLX_S_OK);
  EXPECT_EQ(c->AvailableUpLinkBW(), VlxScaleBandwidth(1000000, 1.0f - (0.8f * 0.2f + 0.2f * 0.7f)));
  ASSERT_EQ(c->SetFecRedunancy(5.0f, true, false), VLX_S_OK);
  EXPECT_EQ(c->AvailableUpLinkBW(), VlxScaleBandwidth(1000000, 1.0f - 0.7f));
}

TEST_F(EncodeControllerTest, TheLevelDropsStraightToWhatTheNetworkCarriesUnlessPadding) {
  for (bool padding : {false, true}) {
    ControllerPtr ctl = MakeController();
    if (padding) {
      tagPaddingStat pad{true, 1, 100000};
      ASSERT_EQ(ctl->SetPaddingStat(&pad), VLX_S_OK);
    }
    tagUpLinkNetStat s = Uplink(600000, padding ? 256 : 0);
    s.rate = 600001;  // differs from the initial estimate
    ASSERT_EQ(ctl->UpdateUpLinkStat(&s, 0), VLX_S_OK);
    ASSERT_EQ(ctl->LevelDownLimitation(), 11);  // 630001 matches 604k
    tagVlxFilterInfo w = Window(NowMs(), 1000, 1000);
    ASSERT_EQ(ctl->UpdateFilterInfo(1, &w), VLX_S_OK);
    EXPECT_EQ(ctl->CurrentLevel(), padding ? kDefaultLevel : 11) << padding;
  }
}

TEST_F(EncodeControllerTest, FullPassRateStepsUpFrom98) {
  struct Case {
    uint32_t passed;  // per 10000
    int level;
  };
  for (const Case& k : {Case{9700, kDefaultLevel}, Case{9800, kDefaultLevel + 1}}) {
    ControllerPtr ctl = MakeController();
    tagUpLinkNetStat s = Uplink(2000000);
    ASSERT_EQ(ctl->UpdateUpLinkStat(&s, 0), VLX_S_OK);
    for (int i = 0; i < 6; ++i) {
      Advance(std::chrono::milliseconds(500));
      tagVlxFilterInfo w = Window(NowMs(), 10000, k.passed);
      ASSERT_EQ(ctl->UpdateFilterInfo(1, &w), VLX_S_OK);
    }
    EXPECT_EQ(ctl->CurrentLevel(), k.level) << k.passed;
  }
}

TEST_F(EncodeControllerTest, StepsUpNoFurtherThanTheModeTopOrTheUpLimitation) {
  Report(2000000);
  Windows(30000);
  EXPECT_EQ(c->CurrentLevel(), kModeTwoTop);

  ControllerPtr ctl = MakeController();
  tagUpLinkNetStat s = Uplink(1000000);  // 850000 matches 18 (844k)
  ASSERT_EQ(ctl->UpdateUpLinkStat(&s, 0), VLX_S_OK);
  for (int i = 0; i < 60; ++i) {
    Advance(std::chrono::milliseconds(500));
    tagVlxFilterInfo w = Window(NowMs(), 10000, 10000);
    ASSERT_EQ(ctl->UpdateFilterInfo(1, &w), VLX_S_OK);
  }
  EXPECT_EQ(ctl->CurrentLevel(), 18);
}

TEST_F(EncodeControllerTest, StepsDownByPassRate) {
  // Level 8 (484k) over 7 (304k): the level-down ratio is 304 x 100 / 484
  // - 10 = 52.
  struct Case {
    const char* name;
    uint32_t uplink;  // congestion 8 sets the level to its up limitation
    int start;
    uint32_t passed;  // per 10000, or 0 for a base-layer loss
    int level;
  };
  const Case cases[] = {
      {"below the ratio", 580000, 8, 5100, 7},
      {"at the ratio", 580000, 8, 5200, 8},
      {"at most four", 2000000, 19, 1000, 15},
      {"in proportion", 2000000, 19, 7400, 17},  // 74 x 884000 / 80 matches 17
      {"never below 0", 80000, 1, 1000, 0},
      {"base loss, 65", 2000000, 19, 0, 15},   // 65 x 884000 / 80 matches 14: four at most
      {"base loss, one", 580000, 8, 0, 7},     // 65 x 484000 / 80 matches 7
      {"base loss at 0", 52000, 0, 0, 0},
  };
  for (const Case& k : cases) {
    ControllerPtr ctl = MakeController();
    tagUpLinkNetStat s = Uplink(k.uplink, 8);
    ASSERT_EQ(ctl->UpdateUpLinkStat(&s, 0), VLX_S_OK);
    ASSERT_EQ(ctl->CurrentLevel(), k.start) << k.name;
    if (k.passed == 0) {
      Advance(std::chrono::milliseconds(500));
      tagVlxFilterInfo loss = Window(NowMs(), 0, 0, 1);
      ASSERT_EQ(ctl->UpdateFilterInfo(1, &loss), VLX_S_OK);
      EXPECT_EQ(ctl->CurrentLevel(), k.level) << k.name;
      continue;
    }
    int lowest = k.start;
    for (int i = 0; i < 6; ++i) {
      Advance(std::chrono::milliseconds(500));
      tagVlxFilterInfo w = Window(NowMs(), 10000, k.passed);
      ASSERT_EQ(ctl->UpdateFilterInfo(1, &w), VLX_S_OK);
      lowest = std::min(lowest, ctl->CurrentLevel());
    }
    EXPECT_EQ(lowest, k.level) << k.name;
  }
}

TEST_F(EncodeControllerTest, ProbesBeforeALargeStepPastTheUpLimitation) {
  ASSERT_EQ(c->SetSVSSourceID(77), VLX_S_OK);
  JumpTo(500000);  // 425000 matches 7 (304k); 8 (484k) needs 569411
  ASSERT_EQ(c->CurrentLevel(), 7);
  Windows(3000);
  ASSERT_EQ(app.probes.size(), 1u);
  EXPECT_EQ(app.probes[0].first, 77u);
  EXPECT_EQ(app.probes[0].second, 102400 / 1024);  // 69411 more, raised to 102400
  EXPECT_TRUE(c->IsProbing());
  EXPECT_EQ(c->CurrentLevel(), 7);

  // The probe found nothing more: the level stays, and no new probe comes
  // within 10 s of the last one.
  ASSERT_EQ(c->SetProbingBandwidth(500000), VLX_S_OK);
  EXPECT_FALSE(c->IsProbing());
  EXPECT_EQ(c->CurrentLevel(), 7);
  Windows(6500);
  EXPECT_EQ(app.probes.size(), 1u);
  Windows(3500);
  EXPECT_EQ(app.probes.size(), 2u);
  EXPECT_EQ(c->SetProbingBandwidth(-1), VLX_E_INVALIDARG);
}

TEST_F(EncodeControllerTest, NoProbeForLessThan102400More) {
  JumpTo(880000);  // 748000 matches 15 (724k); 16 is 40k more
  ASSERT_EQ(c->CurrentLevel(), 15);
  Windows(15000);
  EXPECT_TRUE(app.probes.empty());
  EXPECT_EQ(c->CurrentLevel(), 15);
}

TEST_F(EncodeControllerTest, ProbeResults) {
  struct Case {
    const char* name;
    uint32_t after;  // the uplink report taken as the result
    int level;
  };
  const Case cases[] = {
      {"the probed level fits", 2000000, 8},
      {"above the limitation, far below it", 500000, 7},
  };
  for (const Case& k : cases) {
    ControllerPtr ctl = MakeController();
    AppSink sink;
    ctl->SetEncodeControllerSink(&sink);
    FakeSourceChannel channel(ctl.get());
    tagUpLinkNetStat s = Uplink(500000, 8);
    ASSERT_EQ(ctl->UpdateUpLinkStat(&s, 0), VLX_S_OK);
    for (int i = 0; i < 6 && sink.probes.empty(); ++i) {
      Advance(std::chrono::milliseconds(500));
      tagVlxFilterInfo w = Window(NowMs(), 10000, 10000);
      ASSERT_EQ(ctl->UpdateFilterInfo(1, &w), VLX_S_OK);
    }
    ASSERT_EQ(sink.probes.size(), 1u) << k.name;
    const int notices = channel.notices;
    s = Uplink(k.after + 1);
    ASSERT_EQ(ctl->UpdateUpLinkStat(&s, 0), VLX_S_OK);
    EXPECT_FALSE(ctl->IsProbing()) << k.name;
    EXPECT_EQ(ctl->CurrentLevel(), k.level) << k.name;
    EXPECT_EQ(channel.notices, notices + (k.level != 7 ? 1 : 0)) << k.name;
  }

  // No level recorded: the level stays, and the parameters are announced
  // all the same.
  ControllerPtr ctl = MakeController();
  FakeSourceChannel channel(ctl.get());
  ASSERT_EQ(ctl->SetProbingBandwidth(1000), VLX_S_OK);
  EXPECT_EQ(ctl->CurrentLevel(), kDefaultLevel);
  EXPECT_EQ(channel.notices, 1);
  EXPECT_FALSE(ctl->IsProbing());
}

TEST_F(EncodeControllerTest, ProbedLevelAboveTheLimitationRaisesToFourBelowIt) {
  JumpTo(60000);  // level 0 (44k)
  ASSERT_EQ(c->CurrentLevel(), 0);
  // Any option raises towards mode 2's default, 16, which lies above the
  // up limitation: a probe for 16.
  ASSERT_EQ(c->SetMeetingVideoQuality(2), VLX_S_OK);
  ASSERT_TRUE(c->IsProbing());
  ASSERT_EQ(app.probes.size(), 1u);
  ASSERT_EQ(c->CurrentLevel(), 0);
  tagUpLinkNetStat s = Uplink(300000);  // 255000 matches 5 (244k)
  ASSERT_EQ(c->UpdateUpLinkStat(&s, 0), VLX_S_OK);
  EXPECT_EQ(c->LevelUpLimitation(), 5);
  EXPECT_EQ(c->CurrentLevel(), 1);
}

TEST_F(EncodeControllerTest, QualityModeAfter15SecondsAtTheTop) {
  FakeSourceChannel channel(c.get());
  JumpTo(2000000);
  ASSERT_EQ(c->CurrentLevel(), kModeTwoTop);
  Windows(15000);
  EXPECT_EQ(c->RateControlMode(), 1);
  Windows(1000);
  EXPECT_EQ(c->RateControlMode(), 0);
  channel.Pump();
  ASSERT_FALSE(channel.fetched.empty());
  EXPECT_EQ(channel.fetched.back().param.svc.nRateControlMode, 0);

  // The next step down goes back to following the bit rate.
  Advance(std::chrono::milliseconds(500));
  tagVlxFilterInfo loss = Window(NowMs(), 0, 0, 1);
  ASSERT_EQ(c->UpdateFilterInfo(1, &loss), VLX_S_OK);
  EXPECT_EQ(c->RateControlMode(), 1);
}

TEST(EncodeControllerFec, StatesAndRatios) {
  struct Case {
    unsigned loss;
    unsigned state;
  };
  for (const Case& k : {Case{0, 0}, Case{19, 0}, Case{20, 1}, Case{49, 1}, Case{50, 2}, Case{219, 5},
                        Case{249, 6}, Case{250, 7}, Case{1000, 7}})
    EXPECT_EQ(CVlxFecControl::GetFecState(k.loss), k.state) << k.loss;

  ControllerPtr c = MakeController();
  EXPECT_EQ(c->xCalculateRedundancyRatio(19, 0xFFFFFFFFu), 0.0f);
  for (unsigned loss : {20u, 120u, 250u, 900u}) {
    const float r = c->xCalculateRedundancyRatio(loss, 0xFFFFFFFFu);
    EXPECT_GT(r, 0.0f) << loss;
    EXPECT_LE(r, 0.70f) << loss;
  }
  // One 160 x 90 layer of 44000 at state 7: 1.1 x 7 x 10 / 100 of it,
  // 33880, is FEC, 43 % of 77880.
  tagUpLinkNetStat s = Uplink(52000, 8);
  ASSERT_EQ(c->UpdateUpLinkStat(&s, 0), VLX_S_OK);
  ASSERT_EQ(c->CurrentLevel(), 0);
  EXPECT_FLOAT_EQ(c->xCalculateRedundancyRatio(250, 0xFFFFFFFFu), 0.43f);
  EXPECT_FLOAT_EQ(c->xCalculateRedundancyRatio(20, 0xFFFFFFFFu), 0.09f);  // 4840 of 48840
}

TEST_F(EncodeControllerTest, CongestionStatusEightJumpsToTheUpLimitation) {
  FakeSourceChannel channel(c.get());
  JumpTo(2000000);
  EXPECT_EQ(c->CurrentLevel(), kModeTwoTop);
  EXPECT_EQ(channel.notices, 1);
  JumpTo(600000);  // 510000 matches 8
  EXPECT_EQ(c->CurrentLevel(), 8);
  EXPECT_EQ(channel.notices, 2);
  // Other bits beside 8 are no jump.
  tagUpLinkNetStat s = Uplink(2000000, 8 | 1);
  ASSERT_EQ(c->UpdateUpLinkStat(&s, 0), VLX_S_OK);
  EXPECT_EQ(c->CurrentLevel(), 8);
}

TEST_F(EncodeControllerTest, AnUnchangedUplinkReportDoesNothing) {
  vlx_test::TraceLines trace;
  Report(600000);  // the initial estimate
  EXPECT_FALSE(trace.Has("UpdateUpLinkStat()"));
  Report(700000);
  EXPECT_TRUE(trace.Has("UpdateUpLinkStat()"));
  EXPECT_EQ(c->UpdateUpLinkStat(nullptr, 0), VLX_E_INVALIDARG);
}

// The spatial mask from a 747-byte encoder record written out by hand:
// spatial_num at 20, layer i's width and height at 59 + 172 i and 63 + 172 i.
TEST_F(EncodeControllerTest, EncodedSpatialMaskFromAHandWrittenRecord) {
  std::vector<uint8_t> record(747, 0);
  auto put = [&](size_t at, const char* hex) {
    const std::vector<uint8_t> b = qvx_testing::Hex(hex);
    std::memcpy(record.data() + at, b.data(), b.size());
  };
  put(20, "04 00 00 00");                             // four layers
  put(59, "a0 00 00 00 5a 00 00 00");                 // 160 x 90
  put(59 + 172, "40 01 00 00 b4 00 00 00");           // 320 x 180
  put(59 + 2 * 172, "80 02 00 00 68 01 00 00");       // 640 x 360
  put(59 + 3 * 172, "14 05 00 00 e4 02 00 00");       // 1300 x 740
  unsigned char mask = 0;
  ASSERT_EQ(c->GetEncodedSptatial(mask, record.data()), VLX_S_OK);
  // Each layer is wider and higher than the top layer of the modes below
  // it (160 x 90, 320 x 180, 640 x 360, 1280 x 720 at their default levels).
  EXPECT_EQ(mask, 0x01 | 0x02 | 0x04 | 0x10);

  // Only four layer records exist, whatever the count says.
  put(20, "e8 03 00 00");
  mask = 0;
  ASSERT_EQ(c->GetEncodedSptatial(mask, record.data()), VLX_S_OK);
  EXPECT_EQ(mask, 0x17);
  put(20, "02 00 00 00");
  mask = 0x80;  // the caller's bits stay
  ASSERT_EQ(c->GetEncodedSptatial(mask, record.data()), VLX_S_OK);
  EXPECT_EQ(mask, 0x80 | 0x01 | 0x02);
  EXPECT_EQ(c->GetEncodedSptatial(mask, nullptr), VLX_E_INVALIDARG);
}

TEST(EncodeControllerRecord, EncoderRecordLayout) {
  EXPECT_EQ(offsetof(SVCEncodingParam, bit_rate), 12u);
  EXPECT_EQ(offsetof(SVCEncodingParam, spatial_num), 20u);
  EXPECT_EQ(offsetof(SVCEncodingParam, frame_rate), 28u);
  EXPECT_EQ(offsetof(SVCEncodingParam, iIntraPeriod), 36u);
  EXPECT_EQ(offsetof(SVCEncodingParam, denoise), 43u);
  EXPECT_EQ(offsetof(SVCEncodingParam, rc_mode), 47u);
  EXPECT_EQ(offsetof(SVCEncodingParam, enable_long_term_reference), 50u);
  EXPECT_EQ(offsetof(SVCEncodingParam, ltr_mark_period), 51u);
  EXPECT_EQ(offsetof(SVCEncodingParam, sSpatialLayers), 59u);
  EXPECT_EQ(offsetof(SVCSpatialLayerParam, iBitRate), 12u);
  EXPECT_EQ(offsetof(SVCSpatialLayerParam, iSliceMode), 20u);
  EXPECT_EQ(offsetof(SVCSpatialLayerParam, iSliceCount), 164u);
}

TEST_F(EncodeControllerTest, ActualCaptureSizeSelectsTheMode) {
  video_frame_struct_ small{2, 320, 180, 30.0f, 0};
  ASSERT_EQ(c->SetActualCaptureSize(small), VLX_S_OK);
  EXPECT_EQ(c->xGetModeIdx(), 1);
  EXPECT_EQ(c->CurrentLevel(), static_cast<int>(c->Generator()->GetDefaultLevel(1)));
  tagVlxEncodeParam p{};
  ASSERT_EQ(c->GetEncodeConfiguration(&p), VLX_S_OK);
  EXPECT_EQ(p.svc.nModeNum, 2);
  EXPECT_EQ(p.svc.nWidth[1], 320);
  video_frame_struct_ hd{2, 1280, 720, 30.0f, 0};
  ASSERT_EQ(c->SetActualCaptureSize(hd), VLX_S_OK);
  EXPECT_EQ(c->xGetModeIdx(), 2);
}

TEST_F(EncodeControllerTest, FilterIdsAndNullReports) {
  tagVlxFilterInfo w = Window(NowMs(), 100, 100);
  EXPECT_EQ(c->UpdateFilterInfo(1, nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(c->UpdateFilterInfo(0, &w), VLX_E_INVALIDARG);  // not peer-to-peer
  EXPECT_EQ(c->UpdateFilterInfo(5, &w), 1);
  EXPECT_EQ(c->SetPaddingStat(nullptr), VLX_E_POINTER);
  EXPECT_EQ(c->GetEncodeConfiguration(nullptr), VLX_E_INVALIDARG);
  unsigned long lo = 0, hi = 0;
  ASSERT_EQ(c->GetMinMaxLevelBitrate(lo, hi), VLX_S_OK);
  EXPECT_EQ(lo, 64000ul * 100 / 85);
  EXPECT_EQ(hi, 884000ul * 100 / 85);
}

TEST_F(EncodeControllerTest, SharedSourceUsesItsOwnLadder) {
  tagVideoSourceInfo bad{1, 640, 480, 15.0f};
  EXPECT_EQ(c->SetSourceInfo(&bad), VLX_E_INVALIDARG);
  tagVideoSourceInfo info{2, 640, 480, 15.0f};
  ASSERT_EQ(c->SetSourceInfo(&info), VLX_S_OK);
  EXPECT_EQ(c->SourceType(), SourceType_Video_Sharing);
  EXPECT_EQ(c->xGetModeIdx(), 1);
  tagVlxEncodeParam p{};
  ASSERT_EQ(c->GetEncodeConfiguration(&p), VLX_S_OK);
  EXPECT_EQ(p.svc.bPeriodicIntra, 1);
  EXPECT_EQ(p.svc.nLongTermRef, 0);
  EXPECT_EQ(p.svc.nWidth[p.svc.nModeNum - 1], 640);
  EXPECT_EQ(c->SetP2Pmode(true), VLX_E_INVALIDARG);
  EXPECT_EQ(c->SetHDVideoFlag(0), VLX_E_INVALIDARG);
  VlxCameraCapability out{};
  EXPECT_EQ(c->GetCaptureCapability(3, cameras, 4, &out), VLX_E_INVALIDARG);
}

// The uplink falls from 2 Mbit/s to 600 kbit/s (with a fifth of it spent on
// FEC) and recovers, while the fake source channel sends a packet every
// 20 ms through the send filter.
TEST_F(EncodeControllerTest, ScenarioUplinkFallsAndRecovers) {
  FakeSourceChannel channel(c.get());
  ASSERT_EQ(c->SetSVSSourceID(4242), VLX_S_OK);
  std::unique_ptr<IVlxEncodeParamGenerator> ladder(CVlxEncodeParamFactory::Create(SourceType_Meeting_SVC, 0));

  struct Change {
    uint32_t time;
    int level;
  };
  std::vector<Change> changes;
  auto run = [&](int ms, VlxFilterType type = VLX_PACKET_SEND) {
    for (int t = 0; t < ms; t += 20) {
      Advance(std::chrono::milliseconds(20));
      const int before = c->CurrentLevel();
      channel.Packet(type);
      if (c->CurrentLevel() != before) changes.push_back({NowMs(), c->CurrentLevel()});
    }
  };
  auto expectOneLevelPerTwoSeconds = [&](size_t from) {
    for (size_t i = from + 1; i < changes.size(); ++i) {
      EXPECT_EQ(changes[i].level, changes[i - 1].level + 1);
      EXPECT_GT(changes[i].time - changes[i - 1].time, 2000u);
      // Windows come every 500 ms and a check needs more than 2000 ms since
      // the last; right after a reset the first check finds too few windows
      // and the next comes 500 ms later.
      EXPECT_LE(changes[i].time - changes[i - 1].time, i == from + 1 ? 3020u : 2520u);
    }
  };

  ASSERT_EQ(channel.engine()->SetFecRedunancy(0.2f, true, false), VLX_S_OK);
  Report(2000000);
  run(9000);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes.back().level, kModeTwoTop);
  expectOneLevelPerTwoSeconds(0);

  // 480000 available: down at once to 8, the level 504000 carries.
  Report(600000);
  changes.clear();
  run(500);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].level, 8);
  run(5000);
  EXPECT_EQ(c->CurrentLevel(), 8);  // 9 is no more than the uplink's up limit
  EXPECT_TRUE(app.probes.empty());

  // A dropped base-layer packet steps down once more.
  Advance(std::chrono::milliseconds(20));
  channel.Packet(VLX_PACKET_DROP, 0);
  EXPECT_EQ(c->CurrentLevel(), 7);

  // Full pass rate at 7: the step to 8 adds 180k past the up limit, so a
  // probe comes first, for (569411 - 480000) / 0.8 bit/s.
  run(5000);
  ASSERT_EQ(app.probes.size(), 1u);
  EXPECT_EQ(app.probes[0].first, 4242u);
  EXPECT_EQ(app.probes[0].second, 111763 / 1024);
  EXPECT_EQ(c->CurrentLevel(), 7);

  // The uplink recovers; its report is the probe's result.
  const int notices = channel.notices;
  Report(2000000);
  EXPECT_EQ(c->CurrentLevel(), 8);
  EXPECT_EQ(channel.notices, notices + 1);
  changes.assign(1, Change{NowMs(), 8});
  run(30000);
  EXPECT_EQ(changes.back().level, kModeTwoTop);
  expectOneLevelPerTwoSeconds(0);
  EXPECT_EQ(c->RateControlMode(), 1);

  const uint32_t top = changes.back().time;
  while (c->RateControlMode() == 1 && NowMs() - top < 20000) run(20);
  EXPECT_EQ(c->RateControlMode(), 0);
  EXPECT_GT(NowMs() - top, 15000u);
  EXPECT_LE(NowMs() - top, 15520u);

  // Every change reached the channel, and what it fetched is the ladder's
  // mode set for the level it found.
  ASSERT_FALSE(channel.fetched.empty());
  EXPECT_EQ(channel.fetched.back().param.svc.nRateControlMode, 0);
  std::vector<int> levels;
  for (const FakeSourceChannel::Fetch& f : channel.fetched) {
    if (levels.empty() || levels.back() != f.level) levels.push_back(f.level);
    tagSvcEncodeParam want{};
    ASSERT_EQ(ladder->GetEncodeParam(&want, static_cast<unsigned>(f.level)), VLX_S_OK);
    EXPECT_EQ(f.param.svc.nModeNum, want.nModeNum) << f.level;
    for (int i = 0; i < want.nModeNum; ++i) {
      EXPECT_EQ(f.param.svc.nWidth[i], want.nWidth[i]) << f.level;
      EXPECT_EQ(f.param.svc.nHeight[i], want.nHeight[i]) << f.level;
      EXPECT_EQ(f.param.svc.nBitRate[i], want.nBitRate[i]) << f.level;
      EXPECT_EQ(f.param.svc.fFrameRate[i], want.fFrameRate[i]) << f.level;
    }
  }
  const std::vector<int> expected = {17, 18, 19, 8, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  EXPECT_EQ(levels, expected);
}

}  // namespace
