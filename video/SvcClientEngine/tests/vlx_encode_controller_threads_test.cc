#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "video/SvcClientEngine/vlx_encode_controller.h"
#include "video/SvcClientEngine/vlx_encode_param_generator.h"
#include "video/common/vlx_result.h"

namespace {

// Counts notices from the sending thread's reports and the application's
// options alike; both arrive under the controller's lock.
class CountingChannel : public IVlxEncodeUpdateParamSink {
 public:
  int32_t OnEncodeParamModified() override {
    ++notices;
    return 0;
  }
  std::atomic<int> notices{0};
};

// The sending thread goes through the send filter's lock into the
// controller's; the application thread takes the controller's alone. Both
// run at once without a deadlock or a race, and the level stays on the
// ladder.
TEST(EncodeControllerThreads, SendingAndApplicationThreadsMeetUnderOneLock) {
  CVlxEncodeController* c = static_cast<CVlxEncodeController*>(CreateEncodeController(0));
  CountingChannel channel;
  c->SetEncodeUpdateParamSink(&channel);
  IVlxEncodeControllerForEngine* engine = c;

  std::thread sender([&] {
    for (uint32_t t = 1; t <= 20000; ++t) {
      engine->UpdateStat(100000 + t * 5, (t % 7) == 0 ? VLX_PACKET_DROP : VLX_PACKET_SEND, 1000,
                         static_cast<unsigned char>(t % 3), false);
      if (t % 500 == 0) engine->SetFecRedunancy(0.1f * static_cast<float>(t % 3), false, false);
    }
  });
  std::thread application([&] {
    for (int i = 0; i < 400; ++i) {
      tagUpLinkNetStat s{};
      s.rate = (i % 2) ? 2000000 : 500000;
      s.congestion = (i % 5) == 0 ? 8 : 0;
      EXPECT_EQ(c->UpdateUpLinkStat(&s, 0), VLX_S_OK);
      video_subscription_struct_ sub{(i % 3) ? 640 : 1280, 360, 30.0f, 0};
      EXPECT_EQ(c->SetSubscription(1, &sub), VLX_S_OK);
      tagVlxEncodeParam p{};
      EXPECT_EQ(c->GetEncodeConfiguration(&p), VLX_S_OK);
      EXPECT_GE(p.svc.nModeNum, 1);
    }
  });
  sender.join();
  application.join();

  const int level = c->CurrentLevel();
  EXPECT_GE(level, 0);
  EXPECT_LT(level, static_cast<int>(c->Generator()->GetTotalLevelNum()));
  EXPECT_GT(channel.notices.load(), 0);
  c->SetEncodeUpdateParamSink(nullptr);
  EXPECT_EQ(c->Release(), 0);
}

}  // namespace
