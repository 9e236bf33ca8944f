/*
 * Defines the trace module name, a const given external linkage by extern.
 */
#include "gpc/common/gpc_trace.h"

extern const char kGpcTraceModule[] = "GPCExtension";
