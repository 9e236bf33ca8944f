// The extension's six exports, bound by name by the plug-in. The handle is
// the instance's CGpcExtension; the cookie is kept by GpcInitInstance and
// ignored afterwards.
#include "gpc/common/gpc_interface.h"
#include "gpc/common/gpc_trace.h"
#include "gpc/pluginext/gpc_extension.h"
#include "platform/base/export.h"

namespace {

void AssertFailed(const char* expression, int line) {
  MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", expression, "gpc_ext_entry.cc", line);
}

}  // namespace

extern "C" {

QVX_EXPORT int32_t GpcInitInstance(void* cookie, const tagGPCInterface* table, void** out) {
  if (!out) {
    AssertFailed("ppComponent", __LINE__);
    return kGpcNullCookie;
  }
  auto* extension = new CGpcExtension(cookie);
  MacInfoTrace("Begin initializing extension...");
  extension->InitInstance(table);
  *out = extension;
  return 0;
}

QVX_EXPORT int32_t GpcExitInstance(void* /*cookie*/, void* handle) {
  MacInfoTrace("GpcExitInstance");
  if (!handle) {
    AssertFailed("pComponent", __LINE__);
    return kGpcNullCookie;
  }
  auto* extension = static_cast<CGpcExtension*>(handle);
  extension->ExitInstance();
  delete extension;
  MacInfoTrace("GpcExitInstance Exit");
  return 0;
}

QVX_EXPORT int32_t GpcHeartbeat(void* /*cookie*/, void* handle) {
  if (!handle) {
    AssertFailed("pComponent", __LINE__);
    return kGpcNullCookie;
  }
  static_cast<CGpcExtension*>(handle)->Heartbeat();
  return 0;
}

QVX_EXPORT void GpcActionNotify(void* /*cookie*/, uint32_t action, uint32_t parameter, void* handle) {
  if (!handle) {
    AssertFailed("pComponent!=nil", __LINE__);
    return;
  }
  static_cast<CGpcExtension*>(handle)->HandleActionNotify(action, parameter);
}

QVX_EXPORT int32_t GpcSetWindow(void* /*cookie*/, void* window, void* handle) {
  if (!handle) {
    AssertFailed("pComponent", __LINE__);
    return kGpcNullCookie;
  }
  return static_cast<CGpcExtension*>(handle)->SetWindow(window);
}

QVX_EXPORT uint8_t GpcHandleEvent(void* /*cookie*/, void* event, uint8_t flag, void* handle) {
  if (!handle) {
    AssertFailed("pComponent!=nil", __LINE__);
    return 0;
  }
  return static_cast<CGpcExtension*>(handle)->HandleEvent(event, flag) ? 1 : 0;
}
}
