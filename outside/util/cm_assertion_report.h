// Called after every assertion line: counts the report and returns, so the
// caller carries on with its own failure result.
#pragma once

#include "platform/base/export.h"

QVX_EXPORT void cm_assertion_report();
QVX_EXPORT long cm_assertion_report_count();

// Writes the error line "[UTIL] ERROR: file:line Assert failed: condition
// [file:line]" (when the trace mask lets errors through), then reports.
QVX_EXPORT void cm_assertion_failed(const char* file, int line, const char* condition);
