// Result codes of the engine libraries: signed 32-bit, 0 for success.
#pragma once

#include <cstdint>

constexpr int32_t VLX_S_OK = 0;
constexpr int32_t VLX_E_FAIL = static_cast<int32_t>(0x80000001u);
constexpr int32_t VLX_E_CREATE = static_cast<int32_t>(0x80000002u);
constexpr int32_t VLX_E_INVALIDARG = static_cast<int32_t>(0x80000003u);
constexpr int32_t VLX_E_NOTIMPL = static_cast<int32_t>(0x80000004u);
constexpr int32_t VLX_E_NOINTERFACE = static_cast<int32_t>(0x80000005u);
constexpr int32_t VLX_E_POINTER = static_cast<int32_t>(0x80000006u);
// A timed wait of the threading kit expired.
constexpr int32_t VLX_E_TIMEOUT = 1000222;
