// The proxy's send path on its own thread while the transport thread drops
// connections and the rebuild timer re-creates them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/app/NewClientSession/tests/proxy_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;
using _NEWCS_::CMmDataTransport;
using proxy_testing::Manager;
using proxy_testing::TestProxy;
using proxy_testing::Wire;

TEST(ProxyThreads, SendsWhileConnectionsAreDroppedAndRecreated) {
  util_reset_for_testing();
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  platform::SetProcessClock(&clock);
  ASSERT_EQ(CmAttachCurrentThread(), 0);
  {
    Manager manager;
    TestProxy proxy(&manager, 2);
    proxy.SetInfo(7, 5, 1, 7);
    proxy.InitStunBind("own-pwd", "ou", "srv-pwd", "su");
    std::vector<CCmComAutoPtr<ICmTransport>> wires;
    auto up = [&](CMmDataTransport* c) {
      auto* w = new Wire(CM_TRANSPORT_KIND_TLS);
      w->record = false;
      wires.emplace_back(w);
      c->OnConnectIndication(0, w, nullptr);
    };
    ASSERT_EQ(proxy.Connect(CCmInetAddr("127.0.0.1", 5004), CCmInetAddr("127.0.0.1", 443), CCmInetAddr(), 0, 2, 0,
                            "", 0, nullptr),
              0u);
    up(proxy.m_dataTp);
    for (auto* c : proxy.m_extendDataTp) up(c);
    proxy.OnMcsStunBindRespNew(0, proxy.m_dataTp);
    for (auto* c : proxy.m_extendDataTp) proxy.OnMcsStunBindRespNew(0, c);
    ASSERT_EQ(proxy.m_vecBindDataTpt.size(), 4u);

    constexpr int kSends = 100000;
    std::atomic<bool> done{false};
    int failed = 0;
    std::thread sender([&] {
      for (int i = 0; i < kSends; ++i) {
        CCmMessageBlock b("\x80\x01\x02\x03", 4);
        if (proxy.SendMultiMediaData(&b, 0) != 0) ++failed;
      }
      done = true;
    });
    // Drop one connection at a time, the main among them; the timer brings
    // each back after four ticks, and it binds again.
    int cycles = 0;
    while (!done || cycles < 8) {
      const int slot = cycles % 4;
      CMmDataTransport*& victim = slot == 3 ? proxy.m_dataTp : proxy.m_extendDataTp[slot];
      ASSERT_NE(victim, nullptr);
      proxy.OnDisconnect(30000012, victim);
      ASSERT_EQ(victim, nullptr);
      for (int t = 0; t < 4; ++t) platform::RunLoop::Current().RunFor(5s);
      ASSERT_NE(victim, nullptr) << cycles;
      up(victim);
      proxy.OnMcsStunBindRespNew(0, victim);
      ASSERT_EQ(proxy.m_vecBindDataTpt.size(), 4u);
      ++cycles;
    }
    sender.join();
    // Every send found a bound connection and reached one.
    EXPECT_EQ(failed, 0);
    long reached = 0;
    for (auto& w : wires) reached += static_cast<Wire*>(w.Get())->dataSends;
    EXPECT_EQ(reached, kSends);
    // No loss was the last one: nothing went up.
    for (const auto& c : manager.calls) EXPECT_EQ(c.rfind("disconnect", 0), std::string::npos) << c;
  }
  platform::RunLoop::Current().RunUntilIdle();
  CmDetachCurrentThread();
  CCmConnectionManager::ResetForTesting();
  platform::ResetProcessClockForTesting();
  platform::RunLoop::ResetForTesting();
  util_reset_for_testing();
}

}  // namespace
