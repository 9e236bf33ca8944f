// Pictures from four producer threads fan out through one list while a
// fifth thread changes the list's receivers, and frames come into an engine
// being torn down; run under the sanitizers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/tests/vlx_fake_deliverer.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/SvcClientEngine/vlx_deliverer.h"
#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/SvcClientEngine/vlx_video_sample.h"

namespace {

using vlx_test::FakeDeliverer;

unsigned long CountVisit(IVlxVideoDeliverer*, void* user) {
  static_cast<std::atomic<int>*>(user)->fetch_add(1);
  return 0;
}

class VlxEngineThreadsTest : public vlx_test::ManualTime {};

TEST_F(VlxEngineThreadsTest, ProducersAndAListChangingUnderThem) {
  IVlxVideoSampleAllocator* allocator = nullptr;
  ASSERT_EQ(CreateVideoSampleAllocator(64, &allocator), VLX_S_OK);
  CDelivererMgr list;
  FakeDeliverer steady(VLX_S_OK, /*keep=*/true);
  FakeDeliverer comings[3] = {FakeDeliverer(VLX_S_OK, true), FakeDeliverer(VLX_E_FAIL), FakeDeliverer()};
  list.AppendVideoDeliverer(&steady);

  constexpr int kPictures = 3000;
  std::atomic<bool> producing{true};
  std::atomic<int> visits{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kPictures; ++i) {
        IVlxVideoSample* sample = nullptr;
        // Three sizes, so samples are replaced as well as reused.
        const size_t size = 1024 * static_cast<size_t>(1 + (i + t) % 3);
        ASSERT_EQ(allocator->GetSample(size, &sample), VLX_S_OK);
        unsigned char* data = nullptr;
        sample->GetDataPointer(&data);
        data[0] = static_cast<unsigned char>(i);
        data[size - 1] = static_cast<unsigned char>(t);
        list.DoDeliverImage(sample);
        sample->Release();
        if (i % 16 == 0) list.EnumVideoDeliverer(&CountVisit, &visits);
      }
    });
  }
  std::thread changer([&] {
    int round = 0;
    while (producing.load()) {
      FakeDeliverer& d = comings[round++ % 3];
      list.AppendVideoDeliverer(&d);
      list.EnumVideoDeliverer(&CountVisit, &visits);
      list.RemoveVideoDeliverer(&d);
      d.DropKept();
    }
  });
  for (std::thread& t : producers) t.join();
  producing.store(false);
  changer.join();

  EXPECT_EQ(steady.delivered, 4 * kPictures);
  EXPECT_EQ(steady.refs, 1);
  for (FakeDeliverer& d : comings) EXPECT_EQ(d.refs, 0);
  EXPECT_GT(visits.load(), 0);
  steady.DropKept();
  list.ClearAll();
  EXPECT_EQ(steady.refs, 0);
  // Every sample came home.
  EXPECT_LE(static_cast<CVlxVideoSampleAllocator*>(allocator)->GetFreeCount(), 8u);
  allocator->AddRef();
  EXPECT_EQ(allocator->Release(), 1);
  allocator->Release();
}

// Capture threads hand frames in (each one reaching the engine's idle
// tick) while the engine is torn down on its own thread: none of them may
// reach the tick once it is gone.
TEST_F(VlxEngineThreadsTest, FramesComingWhileTheEngineIsTornDown) {
  for (int round = 0; round < 40; ++round) {
    IVlxEngine* engine = nullptr;
    ASSERT_EQ(VlxCreateEngine(&engine), VLX_S_OK);
    auto* imp = static_cast<CVlxEngineImp*>(engine);
    std::atomic<bool> feeding{true};
    std::atomic<int> fed{0};
    std::vector<std::thread> feeders;
    for (unsigned long t = 0; t < 3; ++t) {
      feeders.emplace_back([&, t] {
        for (unsigned long now = 0; feeding.load(); ++now) {
          imp->SendSdesPacket(now, 42 + t);
          fed.fetch_add(1);
        }
      });
    }
    while (fed.load() < 300) std::this_thread::yield();
    EXPECT_EQ(imp->Uninitialize(), VLX_S_OK);
    EXPECT_EQ(imp->GetTimerForTesting(), nullptr);
    const int at_end = fed.load();
    while (fed.load() < at_end + 300) std::this_thread::yield();
    feeding.store(false);
    for (std::thread& f : feeders) f.join();
    EXPECT_EQ(engine->Release(), 0);
  }
  // The armings the frames posted find their timers gone.
  platform::RunLoop::Current().RunUntilIdle();
}

// The host's RTCP thread hands receiver reports in while the engine is
// torn down: the controller goes only once no packet is in its hands.
TEST_F(VlxEngineThreadsTest, RtcpComingWhileTheEngineIsTornDown) {
  // A receiver report of one block, 32 bytes.
  unsigned char report[32] = {0x81, 201, 0, 7, 0, 0, 0, 9};
  for (int round = 0; round < 40; ++round) {
    IVlxEngine* engine = nullptr;
    ASSERT_EQ(VlxCreateEngine(&engine), VLX_S_OK);
    auto* imp = static_cast<CVlxEngineImp*>(engine);
    std::atomic<bool> feeding{true};
    std::atomic<int> fed{0};
    std::thread feeder([&] {
      std::vector<unsigned char> packet(report, report + sizeof report);
      while (feeding.load()) {
        imp->InputRTCPPacket(packet.data(), static_cast<int>(packet.size()), 0);
        fed.fetch_add(1);
      }
    });
    while (fed.load() < 200) std::this_thread::yield();
    EXPECT_EQ(imp->Uninitialize(), VLX_S_OK);
    const int at_end = fed.load();
    while (fed.load() < at_end + 200) std::this_thread::yield();
    feeding.store(false);
    feeder.join();
    EXPECT_EQ(imp->InputRTCPPacket(report, sizeof report, 0), VLX_E_POINTER);
    EXPECT_EQ(engine->Release(), 0);
  }
  platform::RunLoop::Current().RunUntilIdle();
}

}  // namespace
