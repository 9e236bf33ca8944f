/*
 * Passes a failed check from the trace macros to cm_assertion_failed.
 */
#include "mediasession/common/ms_trace.h"

#include "outside/util/cm_assertion_report.h"

void MsAssertFailed(const char* source, int line, const char* expression) {
  cm_assertion_failed(source, line, expression);
}
