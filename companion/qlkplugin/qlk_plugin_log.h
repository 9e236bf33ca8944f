// The plug-in's log lines, module "QLKCommonPlugin".
#pragma once

#include "outside/tndrlogger/tndr_logger.h"

#define QLK_PLUGIN_LOG(level, ...) TNDRLogger::log("QLKCommonPlugin", level, __VA_ARGS__)
