// One media message through the data transport proxy's send path over four
// bound connections, beside one copy of the message.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/mediasession/app/NewClientSession/null_transport.h"
#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/app/NewClientSession/tests/proxy_test_support.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"

namespace {

using bench_testing::NullTransport;


// The proxy is brought up by hand: Connect, then a connect indication that gives each connection
// its null transport, then a bind response for it. Only the sends are timed.
void BM_ProxySendMultiMediaData1200(benchmark::State& state) {
  const bool multi = state.range(0) != 0;
  set_external_trace_mask(-1);
  CmAttachCurrentThread();
  proxy_testing::Manager manager;
  manager.sendBind = false;
  // Declared outside the block below, so that the transports outlive the proxy whose connections
  // hold them.
  NullTransport wires[4];
  {
    proxy_testing::TestProxy proxy(&manager, 2);
    proxy.SetInfo(7, 5, multi ? 1 : 0, 7);
    proxy.Connect(CCmInetAddr("192.0.2.1", 5004), CCmInetAddr("192.0.2.1", 443), CCmInetAddr(), 0, 3, 0, "", 0,
                  nullptr);
    proxy.m_dataTp->OnConnectIndication(0, &wires[0], nullptr);
    proxy.OnMcsStunBindRespNew(0, proxy.m_dataTp);
    if (multi) {
      // The main connection has wires[0], so extended connection i takes wires[i + 1]: 0, 1 and 2
      // take 1, 2 and 3.
      for (int i = 0; i < 3; ++i) proxy.m_extendDataTp[i]->OnConnectIndication(0, &wires[i + 1], nullptr);
      for (auto* c : proxy.m_extendDataTp) proxy.OnMcsStunBindRespNew(0, c);
    }
    // A wrong number of bound connections would time a different path under the same name, so the
    // run is reported as an error.
    if (proxy.m_vecBindDataTpt.size() != (multi ? 4u : 1u)) state.SkipWithError("not bound as meant");
    std::vector<std::uint8_t> p(1200, 0x80);
    CCmMessageBlock block(p.data(), 1200);
    for (auto _ : state) {
      if (proxy.SendMultiMediaData(&block, 0) != 0) state.SkipWithError("send failed");
    }
  }
  // The proxy went with its block, so its destructor ran while this thread was still attached.
  CmDetachCurrentThread();
}
// 1: four bound connections in turn; 0: the main alone.
BENCHMARK(BM_ProxySendMultiMediaData1200)->Arg(1)->Arg(0);

// The same message through one bound connection alone: what the proxy adds
// is the difference.
void BM_ConnectionSend1200(benchmark::State& state) {
  set_external_trace_mask(-1);
  NullTransport wire;
  _NEWCS_::CMmDataTransport tpt(nullptr, nullptr, 8, 2, 0);
  // The connect indication is all the set-up here: the bind response is the proxy's, and there is
  // no proxy.
  tpt.OnConnectIndication(0, &wire, nullptr);
  std::vector<std::uint8_t> p(1200, 0x80);
  CCmMessageBlock block(p.data(), 1200);
  for (auto _ : state) {
    if (tpt.Send(&block) != 0) state.SkipWithError("send failed");
  }
}
BENCHMARK(BM_ConnectionSend1200);

void BM_Memcpy1200(benchmark::State& state) {
  std::vector<std::uint8_t> p(1200, 0x80), a(1202);
  for (auto _ : state) {
    // The copy lands two bytes in, at 2 to 1,201 of the 1,202, leaving the first two untouched.
    std::memcpy(a.data() + 2, p.data(), 1200);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy1200);

}  // namespace
