// Result codes of the media blocks and the RED payload.
#pragma once

#include "audio/AudioEngine/common/tnd_ae_types.h"  // TNDAE_SUCCESS

constexpr int TNDAE_ERR_BLOCK_OVERRUN = 10001;   // a position outside the buffer
constexpr int TNDAE_ERR_NULL_POINTER = 10003;    // null buffer; inconsistent block list
constexpr int TNDAE_ERR_INVALID_PARAM = 10004;   // bad arguments; zero pool size or growth
constexpr int TNDAE_ERR_RED_OVERSIZE = 10005;    // a redundant block above 1024 bytes
constexpr int TNDAE_ERR_RED_MALFORMED = 10028;   // a malformed or unsupported RED payload
