// Time texts of the control bar: "mm:ss" under an hour, "h:mm:ss" for one
// hour, "hh:mm:ss" from two hours (and whenever the long form is asked).
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/export.h"

namespace NSStringAddTime {
QVX_EXPORT std::string stringWithTime_useLongTime(int64_t seconds, bool long_time);
}  // namespace NSStringAddTime
