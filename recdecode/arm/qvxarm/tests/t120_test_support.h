// Helpers of the PDU codec tests: encoding into a buffer of the body's own
// bound, stream errors, byte runs.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "recdecode/arm/qvxarm/MCS_Pdu.h"
#include "recdecode/arm/qvxarm/tests/t120_field_filler.h"

namespace t120_test {

inline std::vector<uint8_t> EncodeWithin(auto& pdu) {
  std::vector<uint8_t> out(pdu.calc_encode_buf_size());
  T120_Byte_Stream stream{std::span<uint8_t>(out)};
  EXPECT_EQ(pdu.encode(stream), 1);
  out.resize(stream.tell());
  return out;
}

inline void ExpectError(auto&& action) {
  try {
    action();
    ADD_FAILURE() << "no stream error";
  } catch (int code) {
    EXPECT_EQ(code, 111);
  }
}

inline std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::vector<uint8_t> Repeat(const std::vector<uint8_t>& unit, size_t times) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

}  // namespace t120_test
