// Shared by the session PDU tests, benchmarks and fuzz seeds: one call to
// encode or decode any PDU class, whatever its encoder or decoder is named.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "mediasession/common/h/MmSessionPDU.h"

namespace mmpdu_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Readable(const CCmMessageBlock& b) { return Bytes(b.m_pReadPtr, b.m_pWritePtr); }

template <class P>
CmResult DecodeAny(P& p, CCmMessageBlock& b) {
  if constexpr (std::is_same_v<P, CMmRosterChangePDUResponse>) {
    return p.Decode2(b);
  } else if constexpr (std::is_same_v<P, CMmSessionJoinPDUResponse> || std::is_same_v<P, CMmSessionJoinPDUResponseV2>) {
    return p.Decode(b, 1);
  } else if constexpr (std::is_same_v<P, CMmSVCClientInfoCollection>) {
    return p.Decode(b) ? CM_RESULT_OK : CM_RESULT_FAILURE;
  } else {
    return p.Decode(b);
  }
}

// The join responses are written without the optional server version.
template <class P>
CmResult EncodeAny(P& p, CCmMessageBlock& b) {
  if constexpr (std::is_same_v<P, CMmRosterChangePDUResponse>) {
    return p.Encode2(b);
  } else if constexpr (std::is_same_v<P, CMmSessionJoinPDUResponse> || std::is_same_v<P, CMmSessionJoinPDUResponseV2>) {
    return p.Encode(b, 0);
  } else if constexpr (std::is_same_v<P, CMmSVCClientInfoCollection>) {
    return p.Encode(b) ? CM_RESULT_OK : CM_RESULT_FAILURE;
  } else {
    return p.Encode(b);
  }
}

}  // namespace mmpdu_test
