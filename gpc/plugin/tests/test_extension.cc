// A stand-in extension for the plug-in's load tests: it tells the
// instance, through the host table, where it was loaded from and how
// many heartbeats it had.
#include <dlfcn.h>

#include <string>

#include "gpc/common/gpc_interface.h"
#include "platform/base/export.h"

namespace {

struct Extension {
  void* cookie;
  const tagGPCInterface* table;
  int beats = 0;
};

}  // namespace

extern "C" {

QVX_EXPORT int32_t GpcInitInstance(void* cookie, const tagGPCInterface* table, void** out) {
  if (!out) return kGpcNullCookie;
  auto* e = new Extension{cookie, table};
  *out = e;
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&GpcInitInstance), &info);
  table->GpcSetParam(cookie, "test_ext_path", info.dli_fname ? info.dli_fname : "");
  return 0;
}

QVX_EXPORT int32_t GpcExitInstance(void*, void* handle) {
  if (!handle) return kGpcNullCookie;
  delete static_cast<Extension*>(handle);
  return 0;
}

QVX_EXPORT int32_t GpcHeartbeat(void*, void* handle) {
  if (!handle) return kGpcNullCookie;
  auto* e = static_cast<Extension*>(handle);
  ++e->beats;
  e->table->GpcSetParam(e->cookie, "test_ext_beats", std::to_string(e->beats).c_str());
  return 0;
}

QVX_EXPORT void GpcActionNotify(void*, uint32_t, uint32_t, void*) {}

QVX_EXPORT int32_t GpcSetWindow(void*, void*, void* handle) { return handle ? 0 : kGpcNullCookie; }

QVX_EXPORT uint8_t GpcHandleEvent(void*, void*, uint8_t, void*) { return 0; }
}
