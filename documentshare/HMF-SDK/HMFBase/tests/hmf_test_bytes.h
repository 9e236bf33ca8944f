// Hex fixtures for the stream and node tests.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"

namespace hmftest {

using qvx_testing::Hex;

// A copy of n bytes at p (none for null).
inline std::vector<unsigned char> Bytes(const unsigned char* p, unsigned long n) {
  return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}

}  // namespace hmftest
