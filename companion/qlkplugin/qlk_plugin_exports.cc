// The bundle's three entry points for the host: one plug-in per create,
// messages in and answers out as JSON texts.
#include <memory>
#include <optional>
#include <string>

#include "companion/qlkplugin/qlk_plugin.h"
#include "companion/qlkplugin/qlk_plugin_log.h"
#include "outside/qlkhost/qlk_host_contract.h"
#include "platform/base/export.h"
#include "platform/base/paths.h"

namespace {

// The host as the plug-in sees it: every answer written out as JSON.
class HostLink : public QLKMessageHandlerDelegate {
 public:
  HostLink(QLKHostSendFunction send, void* context) : send_(send), context_(context) {}
  void handleMessage(const QLKMessage& message, QLKMessageHandlerDelegate*) override {
    TNDRError error;
    std::optional<std::string> json = message.dumpJSONString(&error);
    if (!json) {
      QLK_PLUGIN_LOG(8, "Answer not written: %s", error.localizedDescription.c_str());
      return;
    }
    send_(context_, json->c_str());
  }

 private:
  QLKHostSendFunction send_;
  void* context_;
};

struct PluginInstance {
  HostLink host;
  QLKPlugin plugin;
};

}  // namespace

extern "C" {

QVX_EXPORT void* QLKPluginCreate(QLKHostSendFunction send, void* context) {
  if (send == nullptr) return nullptr;
  // The host's name keeps the plug-in's temporary files apart.
  return new PluginInstance{HostLink(send, context), QLKPlugin(platform::paths::ApplicationName())};
}

QVX_EXPORT void QLKPluginHandleMessage(void* plugin, const char* json) {
  if (plugin == nullptr || json == nullptr) return;
  auto* p = static_cast<PluginInstance*>(plugin);
  QLKMessage message;
  TNDRError error;
  if (!message.parseJSONString(json, &error)) {
    QLK_PLUGIN_LOG(4, "Message not read: %s", error.localizedDescription.c_str());
    return;
  }
  p->plugin.handleMessage(message, &p->host);
}

QVX_EXPORT void QLKPluginDestroy(void* plugin) { delete static_cast<PluginInstance*>(plugin); }
}
