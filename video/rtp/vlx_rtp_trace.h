// Trace lines of the video RTP library: the library's own trace object (its
// copy of the engine's trace code), with "[VlxRtp]: " after the level
// prefix.
#pragma once

#include "video/common/vlx_trace.h"

#define VLXRTP_ERROR_TRACE(stream) VLX_ERROR_TRACE("[VlxRtp]: " << stream)
#define VLXRTP_WARNING_TRACE(stream) VLX_WARNING_TRACE("[VlxRtp]: " << stream)
#define VLXRTP_INFO_TRACE(stream) VLX_INFO_TRACE("[VlxRtp]: " << stream)
