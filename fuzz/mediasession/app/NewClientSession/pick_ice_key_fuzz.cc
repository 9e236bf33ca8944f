// An SDP answer of any bytes, searched for its ICE credentials by a client
// session; the first byte picks the section marker (none, audio, video).
#include <cstdint>
#include <string>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static const bool ready = [] {
    set_external_trace_mask(-1);
    return true;
  }();
  (void)ready;
  static const char* const kMarkers[] = {nullptr, "m=audio", "m=video"};
  _NEWCS_::CMmClientSession session;
  // A NUL-terminated copy: the answer is a C text.
  const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);
  CCmString ownPwd, ownUfrag, peerPwd, peerUfrag;
  const int r = session.PickICEKey(answer.c_str(), ownPwd, ownUfrag, peerPwd, peerUfrag, kMarkers[data[0] % 3]);
  if (r == 0 && (ownPwd != peerPwd || ownUfrag != peerUfrag || peerUfrag.empty() || peerPwd.empty())) __builtin_trap();
  return 0;
}
