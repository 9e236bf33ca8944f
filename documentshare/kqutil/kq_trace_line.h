// The utility layer's trace line, "%4d-%02d-%02d %02d:%02d:%02d.%03d %s[%d] %s",
// built from a broken-down local time and a processor clock count; apart
// from the sinks so that it can be checked for a fixed time.
#pragma once

#include <ctime>
#include <string>

namespace kqutil {

std::string FormatTraceLine(const std::tm& local, long clock_count, const char* module,
                            const char* message);

}  // namespace kqutil
