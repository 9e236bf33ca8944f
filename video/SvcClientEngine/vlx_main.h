// The library's start and end: the first VlxInit makes the process-wide
// sample allocator and loads the decode modules, the VlxUninit that
// matches the last VlxInit releases both. Calls are serialised by one
// recursive lock; any number of balanced pairs may follow each other.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

class IVlxVideoSampleAllocator;
class IVlxVideoDeliverer;
class IVlxEngine;
class IVlxTraceSink;
class IVlxVideoRenderer;
class IVlxEncodeController;
class IVlxPerformanceAuditor;
class IVlxStaticPerformanceController;
class IVlxAudioRender;
class IYwUnknown;
struct video_frame_struct_;

class IVlxNetworkProber;

extern "C" {
// 0; the allocator's own failure unchanged, or VLX_E_CREATE when the
// decode modules could not be made. A failed first call counts nothing.
QVX_EXPORT int32_t VlxInit();
// 0; VLX_E_FAIL without a VlxInit to match.
QVX_EXPORT int32_t VlxUninit();
// The default allocator of every producer made without its own; null
// while the library is not initialised.
QVX_EXPORT extern IVlxVideoSampleAllocator* g_pVlxVideoSampleAllocator;

// Nothing to set up per thread: 0.
QVX_EXPORT int32_t VlxInitThreadContext();
QVX_EXPORT int32_t VlxUninitThreadContext();
// A new engine with one reference; VLX_E_INVALIDARG for a null out. Needs
// no VlxInit: an engine made before it gives its listen channels no
// default allocator.
QVX_EXPORT int32_t VlxCreateEngine(IVlxEngine** ppEngine);
// Lines go to sink from the next one on; null sends them to the trace
// bundle again. 0.
QVX_EXPORT int32_t VlxSetExternalTraceSink(IVlxTraceSink* sink);

// The control factories (the renderer's is the render views' own, the
// capture ones the capture library's): each tests its pointer arguments
// (VLX_E_INVALIDARG, nothing created) and hands over.
// VLX_E_CREATE when no controller of that type could be made.
QVX_EXPORT int32_t VlxCreateEncodeController(IVlxEncodeController** ppEncodeController, int type);
QVX_EXPORT int32_t VlxCreatePerformanceAuditor(IVlxPerformanceAuditor** ppVlxPerformanceAuditor);
// 0x80000003 for a null out.
QVX_EXPORT int32_t VlxCreateNetworkProber(IVlxNetworkProber** out);
QVX_EXPORT int32_t VlxCreateStaticPerformanceController(IVlxStaticPerformanceController** ppVlxStaticController);
// 0 always; a null out creates nothing. The renderer is not reference
// counted: VlxDestroyAudioRenderer ends it (null is ignored).
QVX_EXPORT int32_t VlxCreateAudioRenderer(IVlxAudioRender** out);
QVX_EXPORT int32_t VlxDestroyAudioRenderer(IVlxAudioRender* renderer);

// The cropper and the colour-space converter, on the shared allocator
// when allocator is null; VLX_E_INVALIDARG for a null out.
QVX_EXPORT int32_t VlxCreateVideoCropper(unsigned long width, unsigned long height, IVlxVideoSampleAllocator* allocator,
                                         IVlxVideoDeliverer** out);
QVX_EXPORT int32_t VlxCreateVideoColorspaceConverter(int type, IVlxVideoSampleAllocator* allocator,
                                                     IVlxVideoDeliverer** out);
}

// Kept for hosts that call it; does nothing. 0.
int32_t InitDefalutEngine();

// Tests: the count of VlxInit calls not yet matched.
uint32_t VlxGetGlobalRefForTesting();
// Tests: back to a library never initialised (the allocator released,
// the decode modules destroyed).
void VlxResetMainForTesting();
