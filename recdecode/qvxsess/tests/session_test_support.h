// Shared by the reader's tests: blocks built with the PDU writers, bytes
// from hex, and a fixture base that captures every trace line with a fresh
// session decryptor.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "mediasession/common/h/MmSessionPDU.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/testing/hex_bytes.h"
#include "recdecode/qvxsess/MmClientReader.h"

namespace qvxsess_test {

using Bytes = std::vector<std::uint8_t>;

using qvx_testing::Hex;

inline Bytes Readable(const CCmMessageBlock& b) { return Bytes(b.m_pReadPtr, b.m_pWritePtr); }

// The type byte, then the body the PDU's writer makes. A session PDU
// writes its own type byte, which the record's type replaces.
template <class Pdu>
Bytes Block(std::uint8_t type, const Pdu& pdu) {
  CCmMessageBlock mb(70000);
  if constexpr (std::is_base_of_v<CMmSessionPDUBase, Pdu>) {
    Pdu copy = pdu;
    copy.m_byType = type;
    EXPECT_EQ(copy.Encode(mb), CM_RESULT_OK);
  } else {
    mb.Write(&type, 1);
    EXPECT_EQ(pdu.Encode(mb), CM_RESULT_OK);
  }
  return Readable(mb);
}

// A recorded voice PDU's packet area starts with 4 lead bytes.
inline void AddRecordedPacket(CMmVOIPDataCombinedPDUT27& pdu, const CCmString& packet) {
  if (pdu.m_strPacketArea.empty()) pdu.m_strPacketArea.assign(4, '\0');
  MmAppendLengthPrefixed(pdu.m_strPacketArea, packet);
}

inline Bytes WithByte(Bytes b, size_t at, std::uint8_t value) {
  b.at(at) = value;
  return b;
}

class TracingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    set_external_trace_mask(5);
    util_set_trace_capture_for_testing([this](int, std::string_view l) { lines.emplace_back(l); });
    MmEncryHandleResetForTesting();
  }
  void TearDown() override {
    MmEncryHandleResetForTesting();
    util_reset_for_testing();
  }
  bool Traced(const std::string& text) const {
    for (const auto& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

}  // namespace qvxsess_test
