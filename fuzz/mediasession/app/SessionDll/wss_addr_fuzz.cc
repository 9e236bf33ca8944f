// A session manager's answer: a server it accepts has a host without colon
// or slash and a port of 1 to 65535; nothing is read outside the answer.
#include <cstdint>
#include <cstring>

#include "mediasession/app/SessionDll/CSession.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  set_external_trace_mask(-1);
  static CSession* session = new CSession(nullptr);  // lives with the process
  CCmMessageBlock body(data, static_cast<std::uint32_t>(size));
  char* host = nullptr;
  std::uint16_t port = 0;
  if (session->GetWssAddr(&body, host, port) == 0) {
    if (host == nullptr || host[0] == 0 || port == 0) __builtin_trap();
    if (std::strchr(host, ':') != nullptr || std::strchr(host, '/') != nullptr) __builtin_trap();
    if (session->IsSpa() && session->GetSpaPort() == 0) __builtin_trap();
  }
  delete[] host;
  return 0;
}
