// Result codes of the media session library; 0 is success.
#pragma once

#include <cstdint>

using CmResult = std::uint32_t;

constexpr CmResult CM_RESULT_OK = 0;
// The ticket tests write these values out as plain numbers, and the byte stream keeps them in an
// int, so they must stay fixed and fit in 31 bits.
constexpr CmResult CM_RESULT_FAILURE = 30000001;
constexpr CmResult CM_RESULT_NOT_INITIALIZED = 30000002;
constexpr CmResult CM_RESULT_ALREADY_INITIALIZED = 30000003;
constexpr CmResult CM_RESULT_NULL_POINTER = 30000005;
constexpr CmResult CM_RESULT_STREAM_ERROR = 30000006;
constexpr CmResult CM_RESULT_OUT_OF_MEMORY = 30000007;
constexpr CmResult CM_RESULT_INVALID_ARGUMENT = 30000008;
constexpr CmResult CM_RESULT_OUT_OF_RANGE = 30000009;
constexpr CmResult CM_RESULT_NOT_FOUND = 30000011;
