// A connection controller's answer to a joining client session: the first
// byte picks its status and the session's server type, conference id
// length and plain HTTP, the second the session type and how often it has
// reconnected; the rest is the body. The session goes on to the media
// server, gateway or controller the answer names; every connector refuses.
#include <cstdint>
#include <vector>

#include "fuzz/mediasession/app/NewClientSession/client_session_sink_fuzz.h"
#include "fuzz/mediasession/loopback_fuzz.h"
#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmMccTransport.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

using client_session_fuzz::Sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  static const bool ready = [] {
    set_external_trace_mask(-1);
    loopback_fuzz::KeepNetworkLocal(loopback_fuzz::Refusing);
    CmAttachCurrentThread();
    return true;
  }();
  (void)ready;
  static const long kStatus[] = {200, 600, 625, 628, 404, 0, 200, 600};
  static const unsigned char kType[] = {8, 4, 1, 2};
  Sink sink;
  {
    _NEWCS_::CMmClientSessionManager manager;
    IMmClientSession* made = nullptr;
    manager.AddSession(kType[data[1] & 3], &sink, made);
    auto* s = static_cast<_NEWCS_::CMmClientSession*>(made);
    if (s != nullptr) {
      s->m_dwServerType = (data[0] >> 3) & 1;
      s->m_qwConfId = (data[0] & 0x10) != 0 ? 0x100000001ull : 9999;
      s->m_nPlainHttp = (data[0] >> 5) & 1;
      s->m_dwReconnectCount = (data[1] >> 2) & 3;
      s->m_strSpaLocationId = "spa-9";
      s->m_strProxySslGateway = "192.0.2.9:443";
      s->m_Ticket.assign({'A', 'b', 'C', '+', '/', '9', '=', '='});
      s->sess_status = 2;
      // Exactly sized, so that any read past the answer is caught.
      std::vector<std::uint8_t> body(data + 2, data + size);
      CCmMessageBlock block(body.data(), static_cast<std::uint32_t>(body.size()));
      s->OnReceiveMCCResponse(&block, kStatus[data[0] & 7]);
      platform::RunLoop::Current().RunUntilIdle();
      manager.RemoveSession(s);
    }
    manager.m_TptManager.ClearTptPairs();
    for (int i = 0; i < 3; ++i) platform::RunLoop::Current().RunUntilIdle();
  }
  return 0;
}
