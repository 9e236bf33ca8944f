#include "video/SvcClientEngine/vlx_main.h"

#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_colorspace_converter.h"
#include "video/SvcClientEngine/vlx_encode_controller.h"
#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/SvcClientEngine/vlx_mac_audio_player.h"
#include "video/SvcClientEngine/vlx_service_stand_ins.h"
#include "video/SvcClientEngine/vlx_performance_auditor.h"
#include "video/SvcClientEngine/vlx_static_performance_controller.h"
#include "video/SvcClientEngine/vlx_video_cropper.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_trace.h"

IVlxVideoSampleAllocator* g_pVlxVideoSampleAllocator = nullptr;

namespace {

// Serialises VlxInit and VlxUninit; made at load and never destroyed, so a
// late VlxUninit during exit still finds it.
CVlxMutex& g_lockGlobal = *new CVlxMutex();

uint32_t g_uGlobalRef = 0;

}  // namespace

int32_t VlxInit() {
  VLX_INFO_TRACE("VlxInit(). begin");
  CVlxMutexGuardT<CVlxMutex> guard(g_lockGlobal);
  if (g_uGlobalRef != 0) {
    ++g_uGlobalRef;
    VLX_INFO_TRACE("VlxInit(). inc ref");
    return VLX_S_OK;
  }
  const int rv = CreateVideoSampleAllocator(64, &g_pVlxVideoSampleAllocator);
  if (rv != 0) {
    VLX_ERROR_TRACE("VlxInit(), CreateVideoSampleAllocator failed! wrt = " << static_cast<unsigned int>(rv));
    return rv;
  }
  if (InitDecodeModule() != 0) {
    VLX_ERROR_TRACE("VlxInit(),  Init decode module failed.  ");
    // The next VlxInit starts from the beginning again.
    g_pVlxVideoSampleAllocator->Release();
    g_pVlxVideoSampleAllocator = nullptr;
    return VLX_E_CREATE;
  }
  g_uGlobalRef = 1;
  VLX_INFO_TRACE("VlxInit(). really done");
  return VLX_S_OK;
}

int32_t VlxUninit() {
  VLX_INFO_TRACE("VlxUninit(). begin");
  CVlxMutexGuardT<CVlxMutex> guard(g_lockGlobal);
  if (g_uGlobalRef == 0) {
    VLX_ERROR_TRACE("VlxUninit(), no VlxInit be called before!");
    return VLX_E_FAIL;
  }
  if (--g_uGlobalRef != 0) {
    VLX_INFO_TRACE("VlxUninit(). dec ref");
    return VLX_S_OK;
  }
  // Samples still held keep the allocator alive until they come home.
  if (g_pVlxVideoSampleAllocator != nullptr) g_pVlxVideoSampleAllocator->Release();
  g_pVlxVideoSampleAllocator = nullptr;
  UninitDecodeModule();
  VLX_INFO_TRACE("VlxUninit(). really done");
  return VLX_S_OK;
}

namespace {
constexpr const char* kModule = "client/SvcClientEngine/VlxMain";
}  // namespace

int32_t VlxInitThreadContext() { return VLX_S_OK; }
int32_t VlxUninitThreadContext() { return VLX_S_OK; }
int32_t InitDefalutEngine() { return VLX_S_OK; }

int32_t VlxCreateEngine(IVlxEngine** ppEngine) {
  if (ppEngine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppEngine)");
    return VLX_E_INVALIDARG;
  }
  *ppEngine = new CVlxEngineImp();
  if (*ppEngine == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(*ppEngine)");
    return VLX_E_CREATE;
  }
  (*ppEngine)->AddRef();
  return VLX_S_OK;
}

int32_t VlxSetExternalTraceSink(IVlxTraceSink* sink) {
  CVlxTrace::instance()->SetExternalSink(sink);
  return VLX_S_OK;
}

namespace {
// The argument test of the factories: the assertion line and
// VLX_E_INVALIDARG for a null pointer.
bool Present(const void* p, const char* text) {
  if (p != nullptr) return true;
  VLX_ASSERT_TRACE(kModule, text);
  return false;
}
}  // namespace

int32_t VlxCreateVideoCapEngine(IVlxVideoCapDevice* device, video_frame_struct_* format,
                                IVlxVideoSampleAllocator* allocator, IVlxVideoCapEngine** ppCapEngine) {
  if (!Present(ppCapEngine, "(ppCapEngine)")) return VLX_E_INVALIDARG;
  return CreateVideoCapEngine(device, format, allocator != nullptr ? allocator : g_pVlxVideoSampleAllocator,
                              ppCapEngine);
}

int32_t VlxCreateEnumVideoCapDevice(IVlxEnumVideoCapDevice** ppCapEnum) {
  if (!Present(ppCapEnum, "(ppCapEnum)")) return VLX_E_INVALIDARG;
  return CreateEnumVideoCapDevice(ppCapEnum);
}

int32_t VlxCreateVideoCapDevicesNotifier(IVlxVideoCapDeviceNotifierSink* pSink,
                                         IYwUnknown** ppVideoCapDevicesNotifier) {
  if (!Present(pSink, "(pSink)") || !Present(ppVideoCapDevicesNotifier, "(ppVideoCapDevicesNotifier)"))
    return VLX_E_INVALIDARG;
  return CreateVideoCapDevicesNotifier(pSink, ppVideoCapDevicesNotifier);
}

int32_t VlxCreateEncodeController(IVlxEncodeController** ppEncodeController, int type) {
  if (!Present(ppEncodeController, "(ppEncodeController)")) return VLX_E_INVALIDARG;
  *ppEncodeController = CreateEncodeController(type);
  return *ppEncodeController != nullptr ? VLX_S_OK : VLX_E_CREATE;
}

int32_t VlxCreatePerformanceAuditor(IVlxPerformanceAuditor** ppVlxPerformanceAuditor) {
  if (!Present(ppVlxPerformanceAuditor, "(ppVlxPerformanceAuditor)")) return VLX_E_INVALIDARG;
  return CreatePerformanceAuditor(ppVlxPerformanceAuditor);
}

int32_t VlxCreateStaticPerformanceController(IVlxStaticPerformanceController** ppVlxStaticController) {
  if (!Present(ppVlxStaticController, "(ppVlxStaticController)")) return VLX_E_INVALIDARG;
  return CreateStaticPerformanceController(ppVlxStaticController);
}

int32_t VlxCreateAudioRenderer(IVlxAudioRender** out) {
  if (out != nullptr) *out = new CVlxMacAudioPlayer();
  return VLX_S_OK;
}

int32_t VlxDestroyAudioRenderer(IVlxAudioRender* renderer) {
  delete renderer;
  return VLX_S_OK;
}

int32_t VlxCreateVideoCropper(unsigned long width, unsigned long height, IVlxVideoSampleAllocator* allocator,
                              IVlxVideoDeliverer** out) {
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppCropper)");
    return VLX_E_INVALIDARG;
  }
  return CreateVideoCropper(width, height, allocator != nullptr ? allocator : g_pVlxVideoSampleAllocator, out);
}

int32_t VlxCreateVideoColorspaceConverter(int type, IVlxVideoSampleAllocator* allocator, IVlxVideoDeliverer** out) {
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppVideoColorspaceConverter)");
    return VLX_E_INVALIDARG;
  }
  return CreateVideoColorspaceConverter(type, allocator != nullptr ? allocator : g_pVlxVideoSampleAllocator, out);
}

uint32_t VlxGetGlobalRefForTesting() {
  CVlxMutexGuardT<CVlxMutex> guard(g_lockGlobal);
  return g_uGlobalRef;
}

void VlxResetMainForTesting() {
  CVlxMutexGuardT<CVlxMutex> guard(g_lockGlobal);
  if (g_pVlxVideoSampleAllocator != nullptr) g_pVlxVideoSampleAllocator->Release();
  g_pVlxVideoSampleAllocator = nullptr;
  g_uGlobalRef = 0;
  VlxResetDecodeModuleForTesting();
}
