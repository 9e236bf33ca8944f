// The framework's trace front: printf-style lines, cut to 4095 characters,
// prefixed "Fuzzy Window " and handed to the remembered delegate as text.
// Without a remembered delegate the lines are dropped.
#pragma once

#include "platform/base/export.h"

class IGpcFuzzyWindowDelegate;

extern "C" {
QVX_EXPORT void trace_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
QVX_EXPORT void trace_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
QVX_EXPORT void trace_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
}

// The delegate the trace front writes to (borrowed); null: none.
void SetFuzzyWindowTraceDelegate(IGpcFuzzyWindowDelegate* delegate);
IGpcFuzzyWindowDelegate* FuzzyWindowTraceDelegate();
