// Trace lines of the media session library: "[UTIL] " and a level word,
// then the message streamed with CCmTextFormator, to the utility
// framework's trace adapter. A line is built only when the external trace
// mask lets its level through (errors from 0, information from 2). Error
// lines end with "[file:line]"; an assertion line names the missing
// argument or failed condition and is followed by the assertion report.
#pragma once

#include "outside/util/cm_text_formator.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/export.h"

#define MS_TRACE_LINE_(level, word, message)               \
  do {                                                     \
    if (get_external_trace_mask() >= (level)) {            \
      char ms_trace_buf_[1024];                            \
      CCmTextFormator ms_f_(ms_trace_buf_, 1024);          \
      ms_f_ << "[UTIL] " << word << message;               \
      util_adapter_trace((level), 0, ms_f_, ms_f_.tell()); \
    }                                                      \
  } while (0)

#define MS_ERROR_TRACE(message) \
  MS_TRACE_LINE_(0, "ERROR: ", message << "[" << __FILE__ << ":" << __LINE__ << "]")
#define MS_WARNING_TRACE(message) \
  MS_TRACE_LINE_(1, "WARNING: ", message << "[" << __FILE__ << ":" << __LINE__ << "]")
#define MS_INFO_TRACE(message) MS_TRACE_LINE_(2, "INFO: ", message)

QVX_EXPORT void MsAssertFailed(const char* source, int line, const char* expression);

// Answers `result` from the calling function when `ptr` is null.
#define MS_ASSERT_PTR_RETURN(ptr, result)              \
  do {                                                 \
    if ((ptr) == nullptr) {                            \
      MsAssertFailed(__FILE__, __LINE__, #ptr);        \
      return (result);                                 \
    }                                                  \
  } while (0)

#define MS_ASSERT_RETURN(cond, result)                 \
  do {                                                 \
    if (!(cond)) {                                     \
      MsAssertFailed(__FILE__, __LINE__, #cond);       \
      return (result);                                 \
    }                                                  \
  } while (0)
