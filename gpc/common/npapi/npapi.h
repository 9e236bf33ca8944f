// The browser plug-in interface as the plug-in and its test host use it:
// instances, streams, URL requests, values, and the two function tables
// exchanged at load time. Our own declarations, shaped by what the plug-in
// calls; only the members it uses carry behaviour.
#pragma once

#include <cstdint>

using NPError = int16_t;
using NPReason = int16_t;
using NPBool = unsigned char;
using NPMIMEType = char*;

inline constexpr NPError NPERR_NO_ERROR = 0;
inline constexpr NPError NPERR_GENERIC_ERROR = 1;
inline constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
inline constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
inline constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
inline constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;
inline constexpr NPError NPERR_NO_DATA = 12;

inline constexpr NPReason NPRES_DONE = 0;
inline constexpr NPReason NPRES_NETWORK_ERR = 1;
inline constexpr NPReason NPRES_USER_BREAK = 2;

inline constexpr uint16_t NP_NORMAL = 1;
inline constexpr uint16_t NP_FULL = 2;

// Values asked of the browser and set by the plug-in.
enum NPNVariable : int32_t {
  NPNVsupportsCoreGraphicsBool = 2001,
  NPNVsupportsCocoaBool = 3001,
};
enum NPPVariable : int32_t {
  NPPVpluginDrawingModel = 1000,
  NPPVpluginEventModel = 1001,
};
inline constexpr intptr_t NPDrawingModelCoreGraphics = 1;
inline constexpr intptr_t NPEventModelCocoa = 1;

struct NPP_t {
  void* pdata;  // the plug-in's
  void* ndata;  // the browser's
};
using NPP = NPP_t*;

struct NPStream {
  void* pdata;
  void* ndata;
  const char* url;
  uint32_t end;
  uint32_t lastmodified;
  void* notifyData;
  const char* headers;
};

struct NPWindow {
  void* window;
  int32_t x, y;
  uint32_t width, height;
};

struct NPFullPrint {
  NPBool pluginPrinted;  // the plug-in answers whether it printed the page
  NPBool printOne;
  void* platformPrint;
};
struct NPEmbedPrint {
  NPWindow window;
  void* platformPrint;
};
struct NPPrint {
  uint16_t mode;  // NP_FULL or NP_EMBED
  union {
    NPFullPrint fullPrint;
    NPEmbedPrint embedPrint;
  } print;
};

struct NPSavedData {
  int32_t len;
  void* buf;
};

// Browser functions, in the order the browser hands them over.
struct NPNetscapeFuncs {
  uint16_t size;
  uint16_t version;  // major in the high byte, minor in the low byte
  NPError (*geturl)(NPP, const char* url, const char* target);
  NPError (*posturl)(NPP, const char* url, const char* target, uint32_t len, const char* buf, NPBool file);
  NPError (*requestread)(NPStream*, void* range_list);
  NPError (*newstream)(NPP, NPMIMEType, const char* target, NPStream** stream);
  int32_t (*write)(NPP, NPStream*, int32_t len, void* buffer);
  NPError (*destroystream)(NPP, NPStream*, NPReason);
  void (*status)(NPP, const char* message);
  const char* (*uagent)(NPP);
  void* (*memalloc)(uint32_t size);
  void (*memfree)(void* ptr);
  uint32_t (*memflush)(uint32_t size);
  void (*reloadplugins)(NPBool reload_pages);
  void* (*getJavaEnv)();
  void* (*getJavaPeer)(NPP);
  NPError (*geturlnotify)(NPP, const char* url, const char* target, void* notify_data);
  NPError (*posturlnotify)(NPP, const char* url, const char* target, uint32_t len, const char* buf, NPBool file,
                           void* notify_data);
  NPError (*getvalue)(NPP, NPNVariable, void* value);
  NPError (*setvalue)(NPP, NPPVariable, void* value);
  void (*invalidaterect)(NPP, void* rect);
  void (*invalidateregion)(NPP, void* region);
  void (*forceredraw)(NPP);
};

// Plug-in functions, filled by NP_GetEntryPoints.
struct NPPluginFuncs {
  uint16_t size;
  uint16_t version;
  NPError (*newp)(NPMIMEType, NPP, uint16_t mode, int16_t argc, char* argn[], char* argv[], NPSavedData*);
  NPError (*destroy)(NPP, NPSavedData**);
  NPError (*setwindow)(NPP, NPWindow*);
  NPError (*newstream)(NPP, NPMIMEType, NPStream*, NPBool seekable, uint16_t* stype);
  NPError (*destroystream)(NPP, NPStream*, NPReason);
  void (*asfile)(NPP, NPStream*, const char* fname);
  int32_t (*writeready)(NPP, NPStream*);
  int32_t (*write)(NPP, NPStream*, int32_t offset, int32_t len, void* buffer);
  void (*print)(NPP, NPPrint* print);
  int16_t (*event)(NPP, void* event);
  void (*urlnotify)(NPP, const char* url, NPReason, void* notify_data);
  void* javaClass;
  NPError (*getvalue)(NPP, NPPVariable, void* value);
  NPError (*setvalue)(NPP, NPNVariable, void* value);
};

// What the bundle exports.
extern "C" {
using NP_InitializeFunc = NPError (*)(NPNetscapeFuncs*);
using NP_GetEntryPointsFunc = NPError (*)(NPPluginFuncs*);
using NP_ShutdownFunc = NPError (*)();
}
