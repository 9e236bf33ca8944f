#include "mediasession/app/NewClientSession/MmAVSyncController.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "mediasession/app/NewClientSession/tests/avsync_test_support.h"

namespace {

using ControllerTest = AVSyncTest;

TEST_F(ControllerTest, OneInstanceThroughEveryEntry) {
  void* out = nullptr;
  ASSERT_EQ(MmGetAVSyncController(&out), 0);
  EXPECT_EQ(out, static_cast<IMmAVSyncController*>(c_));
  EXPECT_EQ(IMmAVSyncController::CreateInstance(), c_);
  EXPECT_EQ(CMmAVSyncController::s_pInstance.load(), c_);
  EXPECT_EQ(MmGetAVSyncController(nullptr), 30000001);
  // The listen side seen through its own interface reaches the same object.
  IAVSyncListenController* listen = c_;
  EXPECT_EQ(listen->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SOURCE, 1, 1), 1);
}

TEST_F(ControllerTest, BothMediaOfANodeShareOneEndpointWhichIdlesAndIsTakenOver) {
  ASSERT_EQ(c_->RegisterListen(7, 71, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  ASSERT_EQ(c_->RegisterListen(7, 72, AV_SYNC_MEDIA_TYPE_AUDIO), 0);
  ASSERT_EQ(c_->ListenTable().size(), 1u);
  EXPECT_EQ(c_->ListenCount(), 1u);
  EXPECT_EQ(CountLines("[AVSync]   CMmAVSyncController::RegisterListen, create a  node for nodeid:7, "
                       "m_dwAVsyncListenEndpointCount:1 this="),
            1);
  EXPECT_EQ(CountLines("[AVSync]   CMmAVSyncController::RegisterListen, find node(7) for nodeid:7"), 1);
  const AVSyncListenEndpoint* e = c_->ListenTable().at(0).get();
  EXPECT_EQ(e->CanBeReuse(), 30000001);

  EXPECT_EQ(c_->UnregisterListen(7, 71, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  EXPECT_EQ(c_->UnregisterListen(7, 999, AV_SYNC_MEDIA_TYPE_AUDIO), 30000001);  // not its source
  EXPECT_EQ(c_->UnregisterListen(7, 72, AV_SYNC_MEDIA_TYPE_AUDIO), 0);
  EXPECT_EQ(e->CanBeReuse(), 0);
  EXPECT_EQ(e->GetNodeID(), 7u);  // idle, still under its node

  ASSERT_EQ(c_->RegisterListen(9, 91, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  ASSERT_EQ(c_->ListenTable().size(), 1u);
  EXPECT_EQ(c_->ListenTable().at(0).get(), e);  // the old key
  EXPECT_EQ(e->GetNodeID(), 9u);
  EXPECT_EQ(e->m_dwVideoSourceID, 91u);
  EXPECT_EQ(c_->ListenCount(), 1u);
  EXPECT_EQ(CountLines("[AVSync]   CMmAVSyncController::RegisterListen, find a re-usable node(0) for nodeid:9"), 1);
}

TEST_F(ControllerTest, OfTwoIdleEndpointsTheLargerKeyIsReused) {
  for (std::uint32_t node : {1u, 2u}) ASSERT_EQ(c_->RegisterListen(node, node * 10, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  for (std::uint32_t node : {1u, 2u}) ASSERT_EQ(c_->UnregisterListen(node, node * 10, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  ASSERT_EQ(c_->RegisterListen(3, 30, AV_SYNC_MEDIA_TYPE_AUDIO), 0);
  ASSERT_EQ(c_->ListenTable().size(), 2u);
  EXPECT_EQ(c_->ListenTable().at(1)->GetNodeID(), 3u);
  EXPECT_EQ(c_->ListenTable().at(0)->GetNodeID(), 0u);
  EXPECT_EQ(c_->ListenCount(), 2u);

  // A registration that fails on a re-used endpoint resets it again; on a
  // new one nothing is added.
  EXPECT_EQ(c_->RegisterListen(4, 40, AV_SYNC_MEDIA_TYPE_ENDPOINT), 30000001);
  EXPECT_EQ(c_->ListenTable().at(0)->GetNodeID(), 0u);
  ASSERT_EQ(c_->RegisterListen(4, 40, AV_SYNC_MEDIA_TYPE_VIDEO), 0);  // takes key 0
  EXPECT_EQ(c_->RegisterListen(5, 50, AV_SYNC_MEDIA_TYPE_ENDPOINT), 30000001);
  EXPECT_EQ(c_->ListenTable().size(), 2u);
  EXPECT_EQ(c_->ListenCount(), 2u);
}

// A decision always reaches the endpoint that the table holds now, also
// right after the same stream was decided on.
TEST_F(ControllerTest, DecisionsFollowRegistrationChanges) {
  ASSERT_EQ(c_->RegisterListen(1, 11, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  ASSERT_EQ(c_->RegisterListen(1, 12, AV_SYNC_MEDIA_TYPE_AUDIO), 0);
  ASSERT_EQ(c_->SetAVSyncThreshold(1, 100, 100, 10000), 0);
  std::uint32_t strict = AV_SYNC_MODE_STRICT;
  ASSERT_EQ(c_->SetOption(1, AV_SYNC_OPTION_SYNC_MODE, &strict, nullptr), 0);
  ASSERT_EQ(c_->SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_SOURCE, 12, 5000), 0);
  const auto late = [&] { return c_->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SOURCE, 11, 1000); };
  EXPECT_EQ(late(), 0);  // late under strict sync: dropped
  EXPECT_EQ(late(), 0);
  ASSERT_EQ(c_->UnregisterListen(1, 11, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  EXPECT_EQ(late(), 1);  // no endpoint for the stream any more
  ASSERT_EQ(c_->RegisterListen(1, 11, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  EXPECT_EQ(late(), 0);
  EXPECT_EQ(c_->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_NODE, 1, 1000), 0);
  CMmAVSyncController::ResetForTesting();
  EXPECT_EQ(late(), 1);
  EXPECT_EQ(c_->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_NODE, 1, 1000), 1);
}

TEST_F(ControllerTest, SourceRegistrationRecyclesTheSameWay) {
  ASSERT_EQ(c_->RegisterSource(7, 71, AV_SYNC_MEDIA_TYPE_VIDEO, nullptr), 0);
  ASSERT_EQ(c_->RegisterSource(7, 72, AV_SYNC_MEDIA_TYPE_AUDIO, nullptr), 0);
  EXPECT_EQ(c_->SourceTable().size(), 1u);
  EXPECT_EQ(CountLines("CMmAVSyncController::RegisterSource, create a  node for nodeid:7, m_dwAVsyncSoureEndpointCount:1"),
            1);
  c_->UnRegisterSource(7, 0, AV_SYNC_MEDIA_TYPE_VIDEO);
  c_->UnRegisterSource(7, 0, AV_SYNC_MEDIA_TYPE_AUDIO);
  ASSERT_EQ(c_->RegisterSource(9, 91, AV_SYNC_MEDIA_TYPE_VIDEO, nullptr), 0);
  EXPECT_EQ(c_->SourceTable().size(), 1u);
  EXPECT_EQ(c_->SourceTable().at(0)->GetNodeID(), 9u);
  EXPECT_EQ(c_->SourceCount(), 1u);
}

TEST_F(ControllerTest, OptionsRouteByKindAndTheTraceLevelAnswersRefused) {
  ASSERT_EQ(c_->RegisterListen(1, 10, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  std::uint32_t level = 600;
  EXPECT_EQ(c_->SetOption(1, static_cast<AV_SYNC_OPTION>(9), &level, nullptr), 30000001);
  EXPECT_EQ(c_->SetOption(12345, AV_SYNC_OPTION_TRACE_LEVEL, &level, nullptr), 30000001);
  EXPECT_EQ(g_avsynctracelevel.load(), 600);
  EXPECT_EQ(CountLines("CMmAVSyncController::SetOption,AV_SYNC_OPTION_TRACE_LEVEL,g_avsynctracelevel:600"), 1);
  EXPECT_EQ(c_->SetOption(1, AV_SYNC_OPTION_TRACE_LEVEL, nullptr, nullptr), 30000001);
  EXPECT_EQ(CountLines("0 [UTIL] ERROR: [AVSync]   CMmAVSyncController::SetOption,AV_SYNC_OPTION_TRACE_LEVEL,pOption is NULL "),
            1);
  // From level 500 a registration dumps the table.
  lines_.clear();
  ASSERT_EQ(c_->RegisterListen(2, 20, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  EXPECT_EQ(CountLines("CMmAVSyncController::RegisterListen, after register listen"), 1);
  EXPECT_EQ(CountLines("[AVSync] AVSyncListenEndpoint::PrintInformation(), m_dwNodeID:"), 2);
  // Source refines go to source endpoints only: no source, refused.
  std::int32_t refine = 5;
  EXPECT_EQ(c_->SetOption(1, AV_SYNC_OPTION_SOURCE_VIDEO_REFINE, &refine, nullptr), 30000001);
  EXPECT_EQ(c_->SetOption(1, AV_SYNC_OPTION_LISTEN_VIDEO_REFINE, &refine, nullptr), 0);
}

TEST_F(ControllerTest, PrintAllEndPointInfoListsSourcesThenListeners) {
  ASSERT_EQ(c_->RegisterSource(1, 10, AV_SYNC_MEDIA_TYPE_VIDEO, nullptr), 0);
  ASSERT_EQ(c_->RegisterListen(2, 20, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  lines_.clear();
  c_->PrintAllEndPointInfo();
  ASSERT_EQ(lines_.size(), 4u);
  EXPECT_EQ(lines_[0].rfind("2 [UTIL] INFO: [AVSync]  CMMAVSyncController::PrintAllEndPointInfo this=", 0), 0u);
  EXPECT_EQ(lines_[1], "2 [UTIL] INFO: [AVSync]  Total source Endpoints:1");
  EXPECT_NE(lines_[2].find("AVSyncSourceEndpoint::PrintInformation(), m_dwNodeID:1  m_pAudioSourceSink:"),
            std::string::npos);
  EXPECT_NE(lines_[3].find("AVSyncListenEndpoint::PrintInformation(), m_dwNodeID:2  m_dwAudioSourceID:0"),
            std::string::npos);
}

// Told that its partner came, a source sink asks the controller for its
// time stamp and for a picture's decision: from inside the controller's own
// call, on the same thread.
class AskingSink : public IAVSyncSourceSink {
 public:
  explicit AskingSink(CMmAVSyncController* c) : c_(c) {}
  int OnAVSyncNotify(AV_SYNC_MEDIA_TYPE, AV_SYNC_MEDIA_TYPE, AV_SYNC_NOTIFY_TYPE type, void*, void*) override {
    if (type != AV_SYNC_NOTIFY_AUDIO_PRESENCE) return 0;
    stamp = c_->GetSourceTimeStamp(5, 0, AV_SYNC_MEDIA_TYPE_VIDEO);
    decision = c_->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SOURCE, 99, 1000);
    ++asked;
    return 0;
  }
  CMmAVSyncController* c_;
  unsigned int stamp = 1;
  int decision = -1;
  int asked = 0;
};

TEST_F(ControllerTest, ASinkMayCallBackFromItsNotification) {
  AskingSink sink(c_);
  ASSERT_EQ(c_->RegisterSource(5, 51, AV_SYNC_MEDIA_TYPE_VIDEO, &sink), 0);
  std::uint32_t stamp = 4321;
  ASSERT_EQ(c_->SetSourceInfo(5, 0, AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_NOTIFY_TIMESTAMP,
                              &stamp, nullptr),
            0);
  // Registered on a thread of its own, so a lock that the same thread cannot
  // take again shows as a wait that never ends rather than a hung run.
  auto done =
      std::async(std::launch::async, [&] { return c_->RegisterSource(5, 52, AV_SYNC_MEDIA_TYPE_AUDIO, nullptr); });
  if (done.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
    std::fputs("the sink's call back into the controller never returned\n", stderr);
    std::abort();
  }
  EXPECT_EQ(done.get(), 0);
  EXPECT_EQ(sink.asked, 1);
  EXPECT_EQ(sink.stamp, 4321u);  // the manual clock stands still
  EXPECT_EQ(sink.decision, 1);   // no listener for the stream: played
  // The lock is free again for other threads.
  auto other = std::async(std::launch::async, [&] { return c_->GetSourceTimeStamp(5, 0, AV_SYNC_MEDIA_TYPE_VIDEO); });
  if (other.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
    std::fputs("the controller's lock was left held\n", stderr);
    std::abort();
  }
  EXPECT_EQ(other.get(), 4322u);  // the same video stamp again moves on by one
}

// Four threads decide pictures, one reports audio, one registers and
// unregisters another node, all at once. Run under ThreadSanitizer by the
// threads build.
TEST_F(ControllerTest, ConcurrentCallersAreSerialised) {
  ASSERT_EQ(c_->RegisterListen(1, 11, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  ASSERT_EQ(c_->RegisterListen(1, 12, AV_SYNC_MEDIA_TYPE_AUDIO), 0);
  set_external_trace_mask(-1);
  constexpr int kRounds = 2000;
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const int r = c_->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SOURCE, 11,
                                     static_cast<unsigned long>(1000 + i + t));
        if (r < 0 || r > 2) ++bad;
      }
    });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i)
      c_->SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_SOURCE, 12, static_cast<unsigned long>(1000 + i));
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      c_->RegisterListen(2, 21, AV_SYNC_MEDIA_TYPE_VIDEO);
      c_->SetAVSyncAudioBufferStatus(2, Play);
      c_->UnregisterListen(2, 21, AV_SYNC_MEDIA_TYPE_VIDEO);
      c_->GetCommonTimestamp();
    }
  });
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(c_->ListenTable().size(), 2u);
  tagAVSyncStat stat{};
  ASSERT_EQ(c_->GetListenAVSyncStatistics(1, stat), 0);
  EXPECT_EQ(stat.dwTotalPlayOutCount >= 1, true);
}

}  // namespace
