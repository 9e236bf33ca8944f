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
