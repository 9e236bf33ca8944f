// What a media server sends on the data connection of a joined session:
// the first byte picks the session type (classic play or audio), UDP or a
// stream, whether the bind completes first, and the stream's piece size;
// the rest arrives on the connection and goes through its dispatch, the
// session manager's routing and the session's handlers to the sink.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/tests/proxy_test_support.h"
#include "mediasession/app/NewClientSession/tests/session_test_support.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

namespace {

class Manager final : public _NEWCS_::CMmClientSessionManager {
 public:
  _NEWCS_::CMmDataTransportProxy* NewDataTpt(std::uint8_t aSessType, std::uint32_t aAppType, std::uint32_t) override {
    proxy = new proxy_testing::TestProxy(this, aAppType, aSessType);
    return proxy;
  }
  proxy_testing::TestProxy* proxy = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static const bool ready = [] {
    set_external_trace_mask(-1);
    CmAttachCurrentThread();
    return true;
  }();
  (void)ready;
  const bool classic = (data[0] & 1) != 0;
  const bool udp = (data[0] & 2) != 0;
  const bool bind = (data[0] & 4) != 0;
  const size_t piece = (data[0] >> 3) + 1;
  session_testing::Sink sink;
  CCmComAutoPtr<ICmTransport> wire;
  {
    Manager manager;
    IMmClientSession* out = nullptr;
    manager.AddSession(classic ? 16 : 8, &sink, out);
    auto* s = static_cast<_NEWCS_::CMmClientSession*>(out);
    signed char created = 0;
    s->m_pCmdTransport = manager.m_TptManager.GetCmdTpt(s->m_bySessionType, "192.0.2.1", 1270, &manager, created, 0);
    s->m_pszMCSAddr = "192.0.2.1";
    s->m_wMCSPort = 1270;
    s->m_wUdpPort = 5004;
    s->m_SessionId = CMmSID(0x10);
    s->m_UserId = CMmSID(0x20);
    s->sess_status = 4;
    s->BuildDataTpt();
    if (manager.proxy != nullptr && !manager.proxy->made.empty()) {
      proxy_testing::FakeConn* conn = manager.proxy->made[0];
      auto* w = new proxy_testing::Wire(udp ? CM_TRANSPORT_KIND_UDP : CM_TRANSPORT_KIND_TCP);
      w->record = false;
      wire = w;
      conn->OnConnectIndication(0, w, nullptr);
      if (bind && !classic) manager.proxy->OnMcsStunBindRespNew(0, conn);
      for (size_t at = 1; at < size && w->sink != nullptr && !s->m_DataTpts.empty();) {
        const size_t n = udp ? size - at : std::min(piece, size - at);
        // Exactly sized, so that any read past the piece is caught.
        std::vector<std::uint8_t> bytes(data + at, data + at + n);
        CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(n));
        w->sink->OnReceive(block, w, nullptr);
        at += n;
      }
    }
    for (_NEWCS_::CMmClientSession* x :
         std::vector<_NEWCS_::CMmClientSession*>(manager.m_Sessions.begin(), manager.m_Sessions.end()))
      manager.RemoveSession(x);
    manager.m_TptManager.ClearTptPairs();
  }
  platform::RunLoop::Current().RunUntilIdle();
  return 0;
}
