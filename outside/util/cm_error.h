// Result codes of the utility framework: 0 for success, one failure code.
#pragma once

constexpr int CM_OK = 0;
constexpr int CM_ERROR_FAILURE = 10001;
