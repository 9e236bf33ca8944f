// STUN bytes from the network: the decoder, the integrity check and the
// bind operator on UDP and behind the stream framing take any bytes without
// reading past them, and a decoded message encodes again.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "mediasession/app/NewClientSession/ICmTransport.h"
#include "mediasession/app/NewClientSession/MmStunBindOperator.h"
#include "mediasession/app/NewClientSession/StunLib.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

namespace {

// A peer with a fixed address that swallows what the operator sends. Reference calls return a
// constant 1 since the object is a local, and options other than the peer address fail, leaving
// arg untouched.
class NullTransport : public ICmTransport {
 public:
  std::uint32_t AddReference() override { return 1; }
  std::uint32_t ReleaseReference() override { return 1; }
  CmResult OpenWithSink(ICmTransportSink*) override { return 0; }
  CmResult SendData(CCmMessageBlock&, void*) override { return 0; }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id != CM_OPT_TRANSPORT_PEER_ADDR) return 30000001;
    *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("192.0.2.1", 1);
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 30000001; }
  CmResult Disconnect(CmResult) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  set_external_trace_mask(-1);
  // Exactly sized, so that any read past the input is caught.
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size ? size : 1]);
  // Skipped for empty input, as memcpy wants valid pointers even for zero bytes.
  if (size) std::memcpy(bytes.get(), data, size);
  auto m = std::make_unique<StunMessage>();
  StunAtrUnknown unknowns{};
  if (stunlib_DecodeMessage(bytes.get(), static_cast<std::uint32_t>(size), m.get(), &unknowns, nullptr)) {
    // Both counts must stay within their limits, or a later walk over the entries would run too
    // far.
    if (unknowns.numAttributes > STUN_MAX_UNKNOWN_ATTRIBUTES || m->xorPeerAddrEntries > STUN_MAX_PEER_ADDR)
      __builtin_trap();
    // The verdict is ignored, as arbitrary bytes seldom carry a matching digest; the run is after
    // the reads made on the way.
    if (m->hasMessageIntegrity)
      stunlib_checkIntegrity(bytes.get(), static_cast<std::uint32_t>(size), m.get(),
                             reinterpret_cast<const std::uint8_t*>("key"), 3);
    // The data must end inside the input: with 40 bytes, offset 24 and length 16 pass, while
    // length 17 traps.
    if (m->hasData && m->data.offset + m->data.dataLen > size) __builtin_trap();
    std::vector<std::uint8_t> out(1200);
    // The result is dropped, so a message that cannot be encoded into 1200 bytes does not count as
    // a failure.
    stunlib_encodeMessage(m.get(), out.data(), static_cast<std::uint32_t>(out.size()),
                          reinterpret_cast<const std::uint8_t*>("key"), 3, nullptr);
  }
  NullTransport t;
  for (signed char udp : {1, 0}) {
    CMmStunBindOperator op(1);
    op.Initialize("key", "own", "peer-key", "peer", udp);
    CCmMessageBlock block(bytes.get(), static_cast<std::uint32_t>(size));
    op.ProcessStunMessage(block, &t);
    CCmString name;
    // A second block over the same bytes, so this parse starts at the first byte whatever
    // ProcessStunMessage did to the other block's read position. The returned message belongs to
    // the caller, and deleting null is harmless.
    CCmMessageBlock again(bytes.get(), static_cast<std::uint32_t>(size));
    delete CMmStunBindOperator::GetStunMessageIceUfrag(again, udp, name);
  }
  return 0;
}
