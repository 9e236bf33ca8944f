// Where the mutex classes report a failed unlock or destroy. Until a
// library installs its own writer, the lines go to the trace adapter as
// errors. The writer is called with one finished line.
#pragma once

#include "platform/base/export.h"

using CmMutexFailureTrace = void (*)(const char* text);

// Null restores the trace adapter.
QVX_EXPORT void cm_set_mutex_failure_trace(CmMutexFailureTrace writer);
QVX_EXPORT void cm_mutex_failure_trace(const char* text);
