// A received session PDU: the type byte picks the decoder, as the
// transports and the recorded-session reader pick it. What decodes is
// written again, and a combined voice PDU gives up its packets.
#include <cstdint>
#include <cstdlib>

#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/session/server/tests/pdu_test_support.h"
#include "outside/util/util_adapter_trace.h"
#include "recdecode/qvxsess/QvxSessPdu.h"

namespace {

// Only a crash or the harness's own checks can make an input count: a body the decoder refuses
// ends here quietly, and the result of the encode is dropped. P starts default constructed for
// each call, so no state passes from one input to the next.
template <class P>
void Try(const std::uint8_t* body, std::uint32_t size) {
  CCmMessageBlock in(body, size);
  P p;
  if (mmpdu_test::DecodeAny(p, in) != CM_RESULT_OK) return;
  // The body came without its type byte, so a written form that has one is longer than what was
  // read. The 16 extra bytes leave room for that: a 5-byte body gets a block of 21.
  CCmMessageBlock out(size + 16);
  mmpdu_test::EncodeAny(p, out);
}

// The recorded forms only the reader knows: written back by their own
// writers, which take the body without the type byte.
template <class P>
void TryRecorded(const std::uint8_t* body, std::uint32_t size) {
  CCmMessageBlock in(body, size);
  P p;
  if (p.Decode(in) != CM_RESULT_OK) return;
  CCmMessageBlock out(size + 16);
  p.Encode(out);
}

// Has its own path because decoding alone does not reach the packet splitting; GetPacket is called
// until it fails or reports nothing left.
void Voice(const std::uint8_t* body, std::uint32_t size) {
  CCmMessageBlock in(body, size);
  CMmVOIPDataCombinedPDUT27 p;
  if (p.Decode(in) != CM_RESULT_OK) return;
  // Clears the top bit before the first GetPacket, leaving a count of 0 to 127: 0x83 becomes 3.
  p.packet_num &= 0x7F;
  CCmString packet;
  unsigned char remaining = 0;
  // The test comes last because GetPacket sets remaining; it starts at 0, so a leading test would
  // never enter the loop.
  do {
    if (p.GetPacket(packet, &remaining) != CM_RESULT_OK) break;
    // A packet is a part of the body, so a longer one means a wrong length and must stop the run.
    if (packet.size() > size) std::abort();
  } while (remaining != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The lower bound makes data[0] readable and keeps size - 1 from wrapping. An input of one byte
  // is allowed and gives an empty body, n = 0, which the decoders must cope with.
  if (size < 1 || size > 70000) return 0;
  set_external_trace_mask(-1);
  const std::uint8_t* body = data + 1;
  const auto n = static_cast<std::uint32_t>(size - 1);
  switch (data[0]) {
    case 10: Try<CMmSessionJoinPDURequest>(body, n); break;
    case 12: Try<CMmSessionJoinPDUResponse>(body, n); break;
    case 13: Try<CMmSessionLeavePDURequest>(body, n); break;
    case 14: Try<CMmSessionLeavePDUResponse>(body, n); break;
    case 15: Try<CMmChannelJoinPDURequest>(body, n); break;
    case 16: Try<CMmChannelJoinPDUResponse>(body, n); break;
    case 17: Try<CMmChannelLeavePDURequest>(body, n); break;
    case 19: Try<CMmChangeRoleRequest>(body, n); break;
    case 21: Try<CMmBindDataChannelRequest>(body, n); break;
    case 22: Try<CMmBindDataChannelResponse>(body, n); break;
    case 23: Try<CMmChannelChangePDUResponse>(body, n); break;
    case 24: Try<CMmChannelSubscribePDUResponse>(body, n); break;
    case 25: Try<CMmRosterChangePDUResponse>(body, n); break;
    case 26: Try<CMmSessionStatusPUDResponse>(body, n); break;
    case 37: TryRecorded<CMmApplicationDataPDUT22>(body, n); break;
    case 39: Try<CMmApplicationDataPDUQVX2>(body, n); break;
    case 49: Try<CMmSessionJoinPDURequestQVX2Play>(body, n); break;
    // Both types share one decoder, which is not told which of them arrived.
    case 51:
    case 76: Try<CMmApplicationCommandPDUQVX2>(body, n); break;
    case 52: TryRecorded<CMmVOIPDataCombinedPDUQVX2>(body, n); break;
    case 68: Try<CMmPerfReptPDU>(body, n); break;
    case 69: Try<CMmSessionRejectUserPDU>(body, n); break;
    // Two forms are tried on the same bytes. Each Try wraps the body in a new block, so the second
    // reads from the start whatever the first consumed.
    case 70:
      Try<CMmRecvStausRptPDU>(body, n);
      Try<CMmSVCClientInfoCollection>(body, n);
      break;
    case 71: Try<CMmAppDataPduT27>(body, n); break;
    case 72: Voice(body, n); break;
    case 80: Try<CMmAppDataSvcEngine>(body, n); break;
    case 81: Try<CMmSessionServerEncryptInfoExPdu>(body, n); break;
    case 195: Try<CMmSessionJoinPDUResponseV2>(body, n); break;
    case 196: Try<CMmBindDataChannelRequestV2>(body, n); break;
    case 201: Try<CMmPduRoomlkVideoData>(body, n); break;
    case 206: Try<CMmCommPduStdJoinSessRequest>(body, n); break;
    case 209: Try<AppMediaStreamingData>(body, n); break;
    case 210: Try<CMmBindRequestEx>(body, n); break;
    case 212: Try<CMmQosDownLinkReportPdu>(body, n); break;
    case 213: Try<CMmQosControlPdu>(body, n); break;
    case 215: Try<CMmBindDataTptResponseNew>(body, n); break;
    case 216: Try<CMmBindRequestExV2>(body, n); break;
    case 220: Try<CMmPduSessionDataCRCNegotiateRqst>(body, n); break;
    case 221: Try<CMmPduSessionDataCRCNegotiateRspn>(body, n); break;
    case 252: Try<CMmPduSessionMediaNegotiateRqst>(body, n); break;
    case 253: Try<CMmPduSessionMediaNegotiateRspn>(body, n); break;
    default: break;
  }
  return 0;
}
