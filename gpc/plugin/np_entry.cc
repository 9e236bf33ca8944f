// The plug-in's entry points: what the browser calls at load time and for
// every instance and stream. Nothing throws across this boundary.
#include <cstring>
#include <new>

#include "gpc/common/gpc_trace.h"
#include "gpc/common/npapi/npapi.h"
#include "gpc/plugin/gpc_provider.h"
#include "gpc/plugin/gpc_trace_catcher.h"
#include "gpc/plugin/gpc_window.h"
#include "gpc/plugin/np_browser.h"
#include "platform/base/export.h"

namespace {

struct PluginInstance {
  void* nativeWindow;
  uint16_t mode;
  CGpcWindow* window;
};

CGpcWindow* WindowOf(NPP instance) {
  if (!instance || !instance->pdata) return nullptr;
  return static_cast<PluginInstance*>(instance->pdata)->window;
}

bool IsHostSite(const void* notify_data) {
  return reinterpret_cast<intptr_t>(notify_data) == NOTIFICATION_GET_HOSTSITE;
}

bool IsHostSiteStream(const NPStream* stream) { return stream && IsHostSite(stream->notifyData); }

NPError NPP_Initialize() {
  MacDebugTrace("NPP_Initialize");
  return NPERR_NO_ERROR;
}

void NPP_Shutdown() { MacDebugTrace("NPP_Shutdown"); }

// The plug-in has no Java class.
void* NPP_GetJavaClass() {
  MacDebugTrace("NPP_GetJavaClass");
  return nullptr;
}

void NegotiateModel(NPP instance, NPNVariable supports, const char* supports_name, NPPVariable variable,
                    const char* variable_name, intptr_t model) {
  NPBool supported = 0;
  NPError err = NPN_GetValue(instance, supports, &supported);
  if (err != NPERR_NO_ERROR) {
    MacWarnTrace("Private_New,call gNetscapeFuncs.getvalue(%s) return value = %d", supports_name, err);
    return;
  }
  if (!supported) return;
  err = NPN_SetValue(instance, variable, reinterpret_cast<void*>(model));
  if (err != NPERR_NO_ERROR)
    MacWarnTrace("Private_New,call gNetscapeFuncs.setvalue(%s) return value = %d", variable_name, err);
}

NPError NPP_New(NPMIMEType, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[], NPSavedData*) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  void* memory = NPN_MemAlloc(sizeof(PluginInstance));
  if (!memory) return NPERR_OUT_OF_MEMORY_ERROR;
  auto* record = new (memory) PluginInstance{nullptr, mode, nullptr};
  CGpcWindow* window = new (std::nothrow) CGpcWindow(instance);
  if (!window) {
    NPN_MemFree(memory);
    return NPERR_OUT_OF_MEMORY_ERROR;
  }
  record->window = window;
  instance->pdata = record;
  // Its answer only decides whether the instance leaves the stopped state.
  window->SetParameters(argc < 0 ? 0 : argc, argn, argv);
  window->WriteErrorLog(1000, nullptr);
  return NPERR_NO_ERROR;
}

NPError Private_New(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                    NPSavedData* saved) {
  if (instance) {
    NegotiateModel(instance, NPNVsupportsCoreGraphicsBool, "NPNVsupportsCoreGraphicsBool", NPPVpluginDrawingModel,
                   "NPPVpluginDrawingModel", NPDrawingModelCoreGraphics);
    NegotiateModel(instance, NPNVsupportsCocoaBool, "NPNVsupportsCocoaBool", NPPVpluginEventModel,
                   "NPPVpluginEventModel", NPEventModelCocoa);
  }
  return NPP_New(type, instance, mode, argc, argn, argv, saved);
}

NPError NPP_Destroy(NPP instance, NPSavedData**) {
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  if (auto* record = static_cast<PluginInstance*>(instance->pdata)) {
    delete record->window;
    record->~PluginInstance();
    NPN_MemFree(record);
  }
  instance->pdata = nullptr;
  return NPERR_NO_ERROR;
}

NPError Private_Destroy(NPP instance, NPSavedData** saved) {
  NPError err = NPP_Destroy(instance, saved);
  NPP_Shutdown();
  GPCTraceCatcher::sharedInstance()->setAllTraceInfo({});
  GPCTraceCatcher::releaseGlobal();
  return err;
}

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
  CGpcWindow* w = WindowOf(instance);
  if (!w) return NPERR_INVALID_INSTANCE_ERROR;
  w->SetWindow(window ? window->window : nullptr);
  return NPERR_NO_ERROR;
}

NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype) {
  CGpcWindow* w = WindowOf(instance);
  if (!w) return NPERR_INVALID_INSTANCE_ERROR;
  if (IsHostSiteStream(stream)) return NPERR_NO_ERROR;
  return w->Provider().OnNppNewStream(type, stream, seekable, stype);
}

int32_t NPP_WriteReady(NPP instance, NPStream* stream) {
  CGpcWindow* w = WindowOf(instance);
  if (IsHostSiteStream(stream) || !w) return 0x0FFFFFFF;
  return w->Provider().OnNppWriteReady(stream);
}

int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer) {
  CGpcWindow* w = WindowOf(instance);
  if (IsHostSiteStream(stream)) {
    if (w) w->OnHostPageData(buffer, len);
    return len;
  }
  return w ? w->Provider().OnNppWrite(stream, offset, len, buffer) : len;
}

NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
  CGpcWindow* w = WindowOf(instance);
  if (!w) return NPERR_INVALID_INSTANCE_ERROR;
  if (IsHostSiteStream(stream)) return NPERR_NO_ERROR;
  // The provider's streams carry it as their private data; the others
  // answer frame targets.
  if (stream && stream->pdata) return w->Provider().OnNppDestroyStream(stream, reason);
  if (reason == NPRES_DONE) return w->OnNppDestroyStream(stream, reason);
  return NPERR_NO_DATA;
}

void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname) {
  if (CGpcWindow* w = WindowOf(instance)) w->Provider().OnNppStreamAsFile(stream, fname);
}

void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notify_data) {
  CGpcWindow* w = WindowOf(instance);
  if (!w || IsHostSite(notify_data)) return;
  w->Provider().OnNppUrlNotify(url, reason, notify_data);
  w->OnGetUrlNotify(url, reason);
}

void NPP_Print(NPP, NPPrint* print) {
  // Nothing is printed; a full-page print is told so.
  if (print && print->mode == NP_FULL) print->print.fullPrint.pluginPrinted = 0;
}

int16_t NPP_HandleEvent(NPP instance, void* event) {
  if (CGpcWindow* w = WindowOf(instance)) w->HandleEvent(event, true);
  return 0;
}

NPError Private_GetValue(NPP, NPPVariable, void*) {
  MacDebugTrace("Private_GetValue");
  return NPERR_GENERIC_ERROR;
}

NPError Private_SetValue(NPP, NPNVariable, void*) {
  MacDebugTrace("Private_SetValue");
  return NPERR_GENERIC_ERROR;
}

}  // namespace

extern "C" {

QVX_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browser) {
  GPCTraceCatcher::initGlobal();
  static bool trace_file_opened = GPCTraceCatcher::OpenTraceFile();
  (void)trace_file_opened;
  if (!browser) return NPERR_INVALID_FUNCTABLE_ERROR;
  if (browser->version > 255) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  GpcBrowser& b = GpcBrowserState();
  b.minor_version = browser->version & 0xFF;
  NPNetscapeFuncs copy = *browser;
  if (b.minor_version < 9) {
    copy.getJavaEnv = nullptr;
    copy.getJavaPeer = nullptr;
    copy.geturlnotify = nullptr;
    copy.posturlnotify = nullptr;
  }
  b.funcs = copy;
  b.initialized = true;
  return NPERR_NO_ERROR;
}

QVX_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* plugin) {
  if (!plugin) return NPERR_INVALID_FUNCTABLE_ERROR;
  std::memset(plugin, 0, sizeof *plugin);
  plugin->size = 120;
  plugin->version = 18;
  plugin->newp = Private_New;
  plugin->destroy = Private_Destroy;
  plugin->setwindow = NPP_SetWindow;
  plugin->newstream = NPP_NewStream;
  plugin->destroystream = NPP_DestroyStream;
  plugin->asfile = NPP_StreamAsFile;
  plugin->writeready = NPP_WriteReady;
  plugin->write = NPP_Write;
  plugin->print = NPP_Print;
  plugin->event = NPP_HandleEvent;
  if (GpcBrowserState().minor_version > 8) plugin->urlnotify = NPP_URLNotify;
  plugin->javaClass = NPP_GetJavaClass();
  plugin->getvalue = Private_GetValue;
  plugin->setvalue = Private_SetValue;
  return NPP_Initialize();
}

QVX_EXPORT NPError NP_Shutdown() {
  GPCTraceCatcher::releaseGlobal();
  NPP_Shutdown();
  return NPERR_NO_ERROR;
}

}  // extern "C"
