// A connection controller's answer as it arrives on the joining client
// session's request: the session joins, its request channel connects to an
// in-process peer, and the input answers through the channel's answer
// reader into the request's gathering of the body, then the session's
// reading of the whole answer.
//   byte 0: the status line (low three bits: 200, 600, 625, 628, 404, 500,
//           200 with Content-Length, or the input's own head); bit 0x08 the
//           racing server type, 0x10 a long conference id, 0x20 plain HTTP;
//           bit 0x40 keeps the connection open after the last piece, so
//           the session's wait for the answer runs out instead.
//   byte 1: the session type (low two bits) and how often it has
//           reconnected (next two).
//   byte 2: the seed of the piece lengths.
// The session goes on to the media server, gateway or controller the
// answer names: connectors refuse, and further channels stay unanswered.
#include <chrono>
#include <cstdint>
#include <string>

#include "fuzz/mediasession/app/NewClientSession/client_session_sink_fuzz.h"
#include "fuzz/mediasession/fuzz_pieces.h"
#include "fuzz/mediasession/loopback_fuzz.h"
#include "fuzz/mediasession/scripted_http_peer.h"
#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmMccTransport.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

using loopback_fuzz::ScriptedPeer;
using loopback_fuzz::ScriptedPeers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 70000) return 0;
  static platform::ManualClock clock;
  static const bool ready = [] {
    set_external_trace_mask(-1);
    loopback_fuzz::KeepNetworkLocal(loopback_fuzz::Refusing);
    ScriptedPeers::Get().Install();
    CmAttachCurrentThread();
    platform::RunLoop::Current().SetClock(&clock);
    return true;
  }();
  (void)ready;
  static const char* const kHeads[] = {"HTTP/1.1 200 OK\r\n\r\n",  "HTTP/1.1 600 Moved\r\n\r\n",
                                       "HTTP/1.1 625 Full\r\n\r\n", "HTTP/1.1 628 Full\r\n\r\n",
                                       "HTTP/1.1 404 Not Found\r\n\r\n", "HTTP/1.1 500 Error\r\n\r\n"};
  static const unsigned char kType[] = {8, 4, 16, 32};
  platform::RunLoop& loop = platform::RunLoop::Current();
  client_session_fuzz::Sink sink;
  {
    _NEWCS_::CMmClientSessionManager manager;
    IMmClientSession* made = nullptr;
    manager.AddSession(kType[data[1] & 3], &sink, made);
    auto* s = static_cast<_NEWCS_::CMmClientSession*>(made);
    if (s != nullptr) {
      s->m_dwServerType = (data[0] >> 3) & 1;
      s->m_nPlainHttp = (data[0] >> 5) & 1;
      s->m_strSpaLocationId = "spa-9";
      s->m_strProxySslGateway = "192.0.2.9:443";
      unsigned char ticket[] = "AbC+/9==";
      char controller[] = "10.1.2.3";
      const unsigned long long conf = (data[0] & 0x10) != 0 ? 0x100000001ull : 9999;
      if (s->JoinSession(controller, 80, 0, ticket, 8, nullptr, 0, nullptr, 0, 0, 0, conf) == 0) {
        s->m_dwReconnectCount = (data[1] >> 2) & 3;
        loop.RunUntilIdle();
        // Racing requests: the one that connected first holds the answer.
        ScriptedPeer* peer = nullptr;
        for (int i = 0; (peer = ScriptedPeers::Get().Find("GET ", i)) != nullptr && !peer->IsOpen(); ++i) {
        }
        if (peer != nullptr) {
          const int head = data[0] & 7;
          if (head < 6)
            peer->Answer(kHeads[head]);
          else if (head == 6)
            peer->Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size - 3) + "\r\n\r\n");
          unsigned seed = data[2];
          for (std::size_t at = 3; at < size && peer->IsOpen();) {
            const std::size_t n = std::min<std::size_t>(size - at, loopback_fuzz::NextPieceLength(seed));
            peer->Answer(data + at, n);
            at += n;
            loop.RunUntilIdle();
          }
          if ((data[0] & 0x40) == 0)
            peer->Close();
          else
            loop.RunFor(std::chrono::seconds(_NEWCS_::CMmMccTransport::kAnswerSeconds + 1));
          loop.RunUntilIdle();
        }
      }
      manager.RemoveSession(s);
    }
    manager.m_TptManager.ClearTptPairs();
    for (int i = 0; i < 3; ++i) loop.RunUntilIdle();
  }
  ScriptedPeers::Get().Clear();
  return 0;
}
