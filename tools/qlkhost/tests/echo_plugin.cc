// A plug-in for the host's tests: answers every message with an
// acknowledgement that quotes it, and "bye" with an answer over two lines.
#include <string>

#include "outside/qlkhost/qlk_host_contract.h"
#include "platform/base/export.h"

namespace {
struct Echo {
  QLKHostSendFunction send;
  void* context;
  int count = 0;
};
}  // namespace

extern "C" {

QVX_EXPORT void* QLKPluginCreate(QLKHostSendFunction send, void* context) { return new Echo{send, context}; }

QVX_EXPORT void QLKPluginHandleMessage(void* plugin, const char* json) {
  auto* e = static_cast<Echo*>(plugin);
  ++e->count;
  const std::string in = json;
  if (in == "bye") {
    e->send(e->context, "{\"type\":\n\"error\"}");
    return;
  }
  e->send(e->context, ("{\"type\":\"launch_meeting_ack\",\"n\":" + std::to_string(e->count) + ",\"got\":" + in + "}").c_str());
}

QVX_EXPORT void QLKPluginDestroy(void* plugin) { delete static_cast<Echo*>(plugin); }
}
