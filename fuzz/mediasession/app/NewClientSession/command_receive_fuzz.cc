// PDUs from a media server on the command connection: the type byte, then
// the handler of that type with the rest, for any bytes.
#include <cstdint>
#include <vector>

#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

namespace {

// Reads what each handler is given, to the end, as a decoder would.
class Reader final : public _NEWCS_::CMmClientSessionManager {
 public:
  using _NEWCS_::CMmClientSessionManager::OnMcsDownLinkReport;
  void Drain(CCmMessageBlock* b) {
    std::uint8_t byte = 0;
    while (b->Read(&byte, 1) == 0) sum += byte;
  }
  void OnMCSSessionJoin(CCmMessageBlock* b, signed char, _NEWCS_::CMmSessionTransport*) override { Drain(b); }
  void OnMCSRosterChange(CCmMessageBlock* b, _NEWCS_::CMmSessionTransport*) override { Drain(b); }
  void OnMcsDownLinkReport(CCmMessageBlock* b, unsigned int) override { Drain(b); }
  void OnMCSBindDataChannel(CCmMessageBlock* b, _NEWCS_::CMmDataTransportProxy*, void*) override { Drain(b); }
  unsigned sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  set_external_trace_mask(-1);
  Reader manager;
  _NEWCS_::CMmCommandTransport transport(CCmConnectionManager::Instance(), &manager, 0);
  // Exactly sized, so that any read past the PDU is caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(size));
  transport.OnReceive(block, nullptr, nullptr);
  return 0;
}
