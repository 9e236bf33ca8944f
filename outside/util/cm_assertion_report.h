// Called after every assertion line: counts the report and returns, so the
// caller carries on with its own failure result.
#pragma once

#include "platform/base/export.h"

QVX_EXPORT void cm_assertion_report();
QVX_EXPORT long cm_assertion_report_count();
