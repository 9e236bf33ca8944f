/*
 * Writes an assertion's error line if the trace mask allows, then always calls the framework's
 * assertion report.
 */
#include "audio/AudioEngine/common/tnd_ae_trace.h"

#include "outside/util/cm_assertion_report.h"

void TndAeAssertFailed(const char* source, int line, const char* expression) {
  TNDAE_ERROR_TRACE(source << ":" << line << " Assert failed: " << expression << "[" << source
                           << ":" << line << "]");
  cm_assertion_report();
}
