#include "mediasession/common/ms_trace.h"

#include "outside/util/cm_assertion_report.h"

void MsAssertFailed(const char* source, int line, const char* expression) {
  MS_TRACE_LINE_(0, "ERROR: ", source << ":" << line << " Assert failed: " << expression << "["
                                      << source << ":" << line << "]");
  cm_assertion_report();
}
