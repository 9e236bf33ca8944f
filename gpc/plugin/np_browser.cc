#include "gpc/plugin/np_browser.h"

GpcBrowser& GpcBrowserState() {
  static GpcBrowser browser;
  return browser;
}

void ResetGpcBrowserForTesting() { GpcBrowserState() = GpcBrowser{}; }

void NPN_Version(int* plugin_major, int* plugin_minor, int* browser_major, int* browser_minor) {
  const GpcBrowser& b = GpcBrowserState();
  if (plugin_major) *plugin_major = 0;
  if (plugin_minor) *plugin_minor = 18;
  if (browser_major) *browser_major = b.funcs.version >> 8;
  if (browser_minor) *browser_minor = b.funcs.version & 0xFF;
}

NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notify_data) {
  const GpcBrowser& b = GpcBrowserState();
  if (b.minor_version < 9) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  if (!b.funcs.geturlnotify) return NPERR_GENERIC_ERROR;
  return b.funcs.geturlnotify(instance, url, target, notify_data);
}

NPError NPN_PostURLNotify(NPP instance, const char* url, const char* target, uint32_t len, const char* buf,
                          NPBool file, void* notify_data) {
  const GpcBrowser& b = GpcBrowserState();
  if (b.minor_version < 9) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  if (!b.funcs.posturlnotify) return NPERR_GENERIC_ERROR;
  return b.funcs.posturlnotify(instance, url, target, len, buf, file, notify_data);
}

NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.getvalue ? b.funcs.getvalue(instance, variable, value) : NPERR_GENERIC_ERROR;
}

NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.setvalue ? b.funcs.setvalue(instance, variable, value) : NPERR_GENERIC_ERROR;
}

void* NPN_MemAlloc(uint32_t size) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.memalloc ? b.funcs.memalloc(size) : nullptr;
}

void NPN_MemFree(void* ptr) {
  const GpcBrowser& b = GpcBrowserState();
  if (b.funcs.memfree) b.funcs.memfree(ptr);
}

// The rest are plain pass-throughs; a function the browser left out
// answers an error (or nothing).
uint32_t NPN_MemFlush(uint32_t size) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.memflush ? b.funcs.memflush(size) : 0;
}

NPError NPN_GetURL(NPP instance, const char* url, const char* target) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.geturl ? b.funcs.geturl(instance, url, target) : NPERR_GENERIC_ERROR;
}

NPError NPN_PostURL(NPP instance, const char* url, const char* target, uint32_t len, const char* buf, NPBool file) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.posturl ? b.funcs.posturl(instance, url, target, len, buf, file) : NPERR_GENERIC_ERROR;
}

NPError NPN_RequestRead(NPStream* stream, void* range_list) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.requestread ? b.funcs.requestread(stream, range_list) : NPERR_GENERIC_ERROR;
}

NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* target, NPStream** stream) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.newstream ? b.funcs.newstream(instance, type, target, stream) : NPERR_GENERIC_ERROR;
}

int32_t NPN_Write(NPP instance, NPStream* stream, int32_t len, void* buffer) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.write ? b.funcs.write(instance, stream, len, buffer) : -1;
}

NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
  const GpcBrowser& b = GpcBrowserState();
  if (b.minor_version < 8) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  return b.funcs.destroystream ? b.funcs.destroystream(instance, stream, reason) : NPERR_GENERIC_ERROR;
}

void NPN_Status(NPP instance, const char* message) {
  const GpcBrowser& b = GpcBrowserState();
  if (b.funcs.status) b.funcs.status(instance, message);
}

const char* NPN_UserAgent(NPP instance) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.uagent ? b.funcs.uagent(instance) : nullptr;
}

void NPN_ReloadPlugins(NPBool reload_pages) {
  const GpcBrowser& b = GpcBrowserState();
  if (b.funcs.reloadplugins) b.funcs.reloadplugins(reload_pages);
}

void* NPN_GetJavaEnv() {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.getJavaEnv ? b.funcs.getJavaEnv() : nullptr;
}

void* NPN_GetJavaPeer(NPP instance) {
  const GpcBrowser& b = GpcBrowserState();
  return b.funcs.getJavaPeer ? b.funcs.getJavaPeer(instance) : nullptr;
}

void NPN_InvalidateRect(NPP instance, void* rect) {
  const GpcBrowser& b = GpcBrowserState();
  if (b.funcs.invalidaterect) b.funcs.invalidaterect(instance, rect);
}

void NPN_InvalidateRegion(NPP instance, void* region) {
  const GpcBrowser& b = GpcBrowserState();
  if (b.funcs.invalidateregion) b.funcs.invalidateregion(instance, region);
}

void NPN_ForceRedraw(NPP instance) {
  const GpcBrowser& b = GpcBrowserState();
  if (b.funcs.forceredraw) b.funcs.forceredraw(instance);
}
