// Checks of the RTP library's own preconditions: a failed check writes an
// error line "<file>:<line> Assert failed: <expression>" through the trace
// front and the code carries on with what the caller does next.
#pragma once

#include "platform/base/export.h"

QVX_EXPORT void rtp_assert_failed(const char* file, int line, const char* expression);

#define RTP_ASSERT(expr) \
  ((expr) ? true : (rtp_assert_failed(__FILE__, __LINE__, #expr), false))
