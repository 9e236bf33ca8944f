// The browser's function table as the plug-in saved it at load time, and
// the pass-through calls the plug-in makes through it.
#pragma once

#include "gpc/common/npapi/npapi.h"

struct GpcBrowser {
  NPNetscapeFuncs funcs{};
  bool initialized = false;
  int minor_version = 0;  // low byte of the browser's version word
};
GpcBrowser& GpcBrowserState();
void ResetGpcBrowserForTesting();

void NPN_Version(int* plugin_major, int* plugin_minor, int* browser_major, int* browser_minor);
NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notify_data);
NPError NPN_PostURLNotify(NPP instance, const char* url, const char* target, uint32_t len, const char* buf,
                          NPBool file, void* notify_data);
NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value);
NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value);
void* NPN_MemAlloc(uint32_t size);
void NPN_MemFree(void* ptr);
uint32_t NPN_MemFlush(uint32_t size);
NPError NPN_GetURL(NPP instance, const char* url, const char* target);
NPError NPN_PostURL(NPP instance, const char* url, const char* target, uint32_t len, const char* buf, NPBool file);
NPError NPN_RequestRead(NPStream* stream, void* range_list);
NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* target, NPStream** stream);
int32_t NPN_Write(NPP instance, NPStream* stream, int32_t len, void* buffer);
NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
void NPN_Status(NPP instance, const char* message);
const char* NPN_UserAgent(NPP instance);
void NPN_ReloadPlugins(NPBool reload_pages);
void* NPN_GetJavaEnv();
void* NPN_GetJavaPeer(NPP instance);
void NPN_InvalidateRect(NPP instance, void* rect);
void NPN_InvalidateRegion(NPP instance, void* region);
void NPN_ForceRedraw(NPP instance);
