// What a streaming server answers on the GET half of an RTSP-over-HTTP
// tunnel: the session's TCP connect is refused, so its connector opens the
// tunnel (plain HTTP, or TLS with bit 0x10 of the first byte), and the
// input answers the GET through the channel's answer reader: a head picked
// by the low two bits of the first byte, then the rest of the input in
// pieces sized from the second byte. The pieces reach the connector's
// confirmation of the tunnel and, once it is confirmed, the session's RTSP
// reading. With bit 0x04 the first GET is confirmed by a fixed answer and
// the input instead answers the GET of a rebuild of the tunnel's
// downstream half. With bit 0x08 the server closes the connection after the
// last piece. When the tunnel is refused and the connector opens it anew on
// the next rung, the rest of the input answers the new GET the same way.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/mediasession/app/SessionDll/streaming_fuzz_rig.h"
#include "fuzz/mediasession/fuzz_pieces.h"
#include "fuzz/mediasession/scripted_http_peer.h"
#include "mediasession/app/SessionDll/CWSSConnector.h"
#include "outside/util/cm_message_block.h"
#include "platform/base/run_loop.h"

namespace {

using loopback_fuzz::ScriptedPeer;
using loopback_fuzz::ScriptedPeers;

// The GET half's head once its 500 ms wait has passed.
ScriptedPeer* OpenedGet(int aNth) {
  platform::RunLoop::Current().RunUntilIdle();
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(600));
  ScriptedPeer* get = ScriptedPeers::Get().Find("GET ", aNth);
  return get != nullptr && get->written.find("\r\n\r\n") != std::string::npos ? get : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 70000) return 0;
  static platform::ManualClock clock;
  static const bool ready = [] {
    streaming_fuzz::SetUpProcess(loopback_fuzz::Refusing);
    ScriptedPeers::Get().Install();
    platform::RunLoop::Current().SetClock(&clock);
    return true;
  }();
  (void)ready;
  const std::uint8_t flags = data[0];
  {
    streaming_fuzz::Rig rig(0);
    std::string answer = "url=rtsp://10.1.2.3:554/conf/1";
    CCmMessageBlock manager(answer.data(), static_cast<std::uint32_t>(answer.size()));
    rig.session->OnReceiveFromSSM(200, &manager);
    // The connector lives as long as the session.
    CWSSConnector* wss = rig.session->GetWssConnector();
    if (wss != nullptr && (flags & 0x10) != 0) wss->SwitchConnectionTypeSSL();
    ScriptedPeer* get = wss != nullptr ? OpenedGet(0) : nullptr;
    if (get != nullptr && (flags & 0x04) != 0) {
      get->Answer(std::string("HTTP/1.1 200 OK\r\n\r\n\x01\x02\x00\x07", 23));
      platform::RunLoop::Current().RunUntilIdle();
      const bool rebuilding = wss->Rebuild() == 0;
      platform::RunLoop::Current().RunUntilIdle();
      get = rebuilding ? ScriptedPeers::Get().Find("GET ", 1) : nullptr;
    }
    int nth = (flags & 0x04) != 0 ? 1 : 0;
    const bool chunked = (flags & 3) == 1;
    unsigned seed = data[1];
    for (std::size_t at = 2; get != nullptr;) {
      switch (flags & 3) {
        case 0: get->Answer("HTTP/1.1 200 OK\r\n\r\n"); break;
        case 1: get->Answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"); break;
        case 2: get->Answer("HTTP/1.1 503 Service Unavailable\r\n\r\n"); break;
        default: break;  // the input's own head
      }
      for (; at < size && get->IsOpen();) {
        const std::size_t n = std::min<std::size_t>(size - at, loopback_fuzz::NextPieceLength(seed));
        if (chunked) {
          char line[16];
          std::snprintf(line, sizeof line, "%zx\r\n", n);
          get->Answer(line);
        }
        get->Answer(data + at, n);
        if (chunked) get->Answer("\r\n");
        at += n;
        platform::RunLoop::Current().RunUntilIdle();
      }
      if ((flags & 0x08) != 0) get->Close();
      platform::RunLoop::Current().RunUntilIdle();
      // A rebuild still waiting gives up after its 3 s.
      if (wss->IsRebuilding()) platform::RunLoop::Current().RunFor(std::chrono::milliseconds(3100));
      // A refused tunnel moves to the next rung: the rest of the input
      // answers its GET.
      get = at < size ? OpenedGet(++nth) : nullptr;
    }
  }
  ScriptedPeers::Get().Clear();
  return 0;
}
