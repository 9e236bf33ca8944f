// Bind answers and STUN results of any bytes, handed to a data transport
// proxy in the state the first byte picks (single or multiple mode, UDP or
// a stream, main and first extended connection bound or not), from the
// main, an extended connection or one it does not own; drops are mixed in,
// and a send follows each answer.
//   byte 0: state bits; then records [selector] [length] [bytes]
//   selector low 2 bits: 0 type 22, 1 type 215, 2 STUN result, 3 drop;
//   bits 2-3: main, extended 0, extended 1, a stranger.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/app/NewClientSession/tests/proxy_test_support.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

using proxy_testing::FakeConn;
using proxy_testing::Manager;
using proxy_testing::TestProxy;
using proxy_testing::Wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) return 0;
  static const bool ready = [] {
    set_external_trace_mask(-1);
    CmAttachCurrentThread();
    return true;
  }();
  (void)ready;
  const std::uint8_t state = data[0];
  Manager manager;
  std::vector<CCmComAutoPtr<ICmTransport>> wires;
  auto up = [&](_NEWCS_::CMmDataTransport* c, std::uint32_t kind) {
    if (c == nullptr) return;
    auto* w = new Wire(kind);
    w->record = false;
    wires.emplace_back(w);
    c->OnConnectIndication(0, w, nullptr);
  };
  {
    TestProxy proxy(&manager, 2);
    manager.confirm = (state & 4) != 0;
    proxy.SetInfo(7, 5, (state & 1) ? 1 : 0, 7);
    proxy.InitStunBind("key", "own", "peer-key", "peer");
    proxy.Connect(CCmInetAddr("192.0.2.1", 5004), CCmInetAddr("192.0.2.1", 443), CCmInetAddr(), 0, 0, 0, "", 0,
                  nullptr);
    up(proxy.m_dataTp, (state & 2) ? CM_TRANSPORT_KIND_UDP : CM_TRANSPORT_KIND_TLS);
    up(proxy.m_extendDataTp[0], CM_TRANSPORT_KIND_TLS);
    if (state & 16) up(proxy.m_extendDataTp[1], CM_TRANSPORT_KIND_TLS);
    if (proxy.m_dataTp != nullptr) proxy.OnMcsStunBindRespNew(0, proxy.m_dataTp);
    if ((state & 8) && proxy.m_extendDataTp[0] != nullptr) proxy.OnMcsStunBindRespNew(0, proxy.m_extendDataTp[0]);
    FakeConn stranger(nullptr, &manager, 8, 2, 0);

    for (size_t at = 1; at + 2 <= size;) {
      const std::uint8_t sel = data[at];
      const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
      // Exactly sized, so that any read past the answer is caught.
      std::vector<std::uint8_t> bytes(data + at + 2, data + at + 2 + n);
      at += 2 + n;
      _NEWCS_::CMmDataTransport* from = nullptr;
      switch ((sel >> 2) & 3) {
        case 0: from = proxy.m_dataTp; break;
        case 1: from = proxy.m_extendDataTp[0]; break;
        case 2: from = proxy.m_extendDataTp[1]; break;
        default: from = &stranger; break;
      }
      if (from == nullptr) continue;
      CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(n));
      switch (sel & 3) {
        case 0: proxy.OnMCSBindDataChannel(&block, from); break;
        case 1: proxy.OnMcsBindRespNew(&block, from); break;
        case 2: {
          CmResult r = 0;
          for (size_t i = 0; i < n && i < 4; ++i) r = (r << 8) | bytes[i];
          proxy.OnMcsStunBindRespNew(r, from);
          break;
        }
        default: proxy.OnDisconnect(30000012, from); break;
      }
      CCmMessageBlock media("\x80\x60\x00\x01", 4);
      proxy.SendMultiMediaData(&media, 0);
      if (sel & 0x80) proxy.OnTimer(&proxy.m_rebuildTimer);
    }
  }
  platform::RunLoop::Current().RunUntilIdle();
  return 0;
}
