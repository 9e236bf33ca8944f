// The base framework's log lines, module "QLKBase".
#pragma once

#include "outside/tndrlogger/tndr_logger.h"

#define QLK_LOG(level, ...) TNDRLogger::log("QLKBase", level, __VA_ARGS__)
// "[pid:tid][class: operation] line:N" at level 1.
void QLKTraceLine(const char* className, const char* operation, int line);
#define QLK_TRACE(cls) QLKTraceLine(cls, __func__, __LINE__)
