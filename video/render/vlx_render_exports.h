// The engine library's entry point for renderers.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

class IVlxVideoRenderer;

extern "C" {
// What CreateVideoRenderer gives for a host view (a platform::ui::View*);
// VLX_E_INVALIDARG, with an assertion line, for a null host or out.
QVX_EXPORT int32_t VlxCreateVideoRenderer(void* hostView, IVlxVideoRenderer** out);
// For the host to call when the displays change (the GTK backend calls it
// when monitors change): posts kTndDisplayReconfigurationNotification,
// without an object, once per call whatever the arguments.
QVX_EXPORT void VlxDisplayReconfigurationCallBack(unsigned display, unsigned flags, void* userInfo);
}
