// Trace and assertion lines of the quality pipeline. Each unit defines
// kAqeSource, the engine's own name of its source ("AudioEngine/src/aqe/
// TndAeBaseModule"), which assertion and warning lines carry.
//
// Information lines need the engine's trace level at the given threshold
// (0 for plain lines, 20 to 200 for detailed ones), warnings at 0; both end
// with " this=" and the object's address.
#pragma once

#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"

#define AQE_INFO_TRACE_AT(threshold, message)                                        \
  do {                                                                               \
    if (g_AETraceLevel >= (threshold))                                               \
      TNDAE_INFO_TRACE(message << " this=" << static_cast<const void*>(this));       \
  } while (0)

#define AQE_INFO_TRACE(message) AQE_INFO_TRACE_AT(0, message)

#define AQE_WARNING_TRACE(message)                                                   \
  do {                                                                               \
    if (g_AETraceLevel >= 0)                                                         \
      TNDAE_WARNING_TRACE(message << " this=" << static_cast<const void*>(this)      \
                                  << " [" << kAqeSource << ":" << __LINE__ << "]"); \
  } while (0)

// A failed check: the assertion line and report, then the caller's result.
#define AQE_ASSERT_RETURN(condition, result)                   \
  do {                                                         \
    if (!(condition)) {                                        \
      TndAeAssertFailed(kAqeSource, __LINE__, #condition);     \
      return (result);                                         \
    }                                                          \
  } while (0)

#define AQE_ASSERT_INTERVAL_RETURN(name, result)                                                      \
  do {                                                                                                \
    if (!AqeIsValidInterval(name)) {                                                                  \
      TndAeAssertFailed(kAqeSource, __LINE__,                                                         \
                        #name "%AQE_LOW_INTERVAL_TIMER==0 && " #name ">=AQE_LOW_INTERVAL_TIMER && " #name \
                              "<=AQE_MAX_INTERVAL_TIMER");                                            \
      return (result);                                                                                \
    }                                                                                                 \
  } while (0)
