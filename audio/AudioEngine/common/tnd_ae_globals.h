// The engine library's process-wide variables, all exported and zero at
// load. g_AETraceLevel is its verbosity (negative silences the lines gated
// on it); g_bNeedCallCleanup is never set by the library. Read and written
// without a lock, as the engine does.
#pragma once

#include "platform/base/export.h"

extern "C" {
QVX_EXPORT extern int g_AEInstNum;
QVX_EXPORT extern int g_AETraceLevel;
QVX_EXPORT extern bool g_bNeedCallCleanup;
}

// Puts all three back to zero.
QVX_EXPORT void TndAeResetGlobalsForTesting();
