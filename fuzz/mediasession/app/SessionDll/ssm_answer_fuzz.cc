// A session manager's answer to a joining session: the first byte picks its
// status (200, 600, another) and whether the session asked over TLS, the
// rest is the answer's body. The session goes on to the server or manager
// the answer names; every connector it makes refuses, its HTTP channels'
// too, so no name it reads is looked up on a thread that outlives the input.
#include <cstdint>
#include <string>

#include "fuzz/mediasession/app/SessionDll/streaming_fuzz_rig.h"
#include "outside/quorvan/cm_channel_manager.h"
#include "outside/util/cm_message_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  static const bool ready = [] {
    streaming_fuzz::SetUpProcess(loopback_fuzz::Refusing);
    CCmChannelManager::SetConnectorFactoryForTesting(loopback_fuzz::Refusing);
    return true;
  }();
  (void)ready;
  static const long kStatus[] = {200, 600, 404, 0};
  streaming_fuzz::Rig rig((data[0] & 4) != 0 ? 2 : 0);
  // Exactly sized, so that any read past the answer is caught.
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  CCmMessageBlock block(body.data(), static_cast<std::uint32_t>(body.size()));
  rig.session->OnReceiveFromSSM(kStatus[data[0] & 3], &block);
  platform::RunLoop::Current().RunUntilIdle();
  return 0;
}
