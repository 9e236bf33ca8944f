/*
 * Defines the engine's three process-wide variables and a helper that zeroes them.
 */
#include "audio/AudioEngine/common/tnd_ae_globals.h"

extern "C" {
int g_AEInstNum = 0;
int g_AETraceLevel = 0;
bool g_bNeedCallCleanup = false;
}

void TndAeResetGlobalsForTesting() {
  g_AEInstNum = 0;
  g_AETraceLevel = 0;
  g_bNeedCallCleanup = false;
}
