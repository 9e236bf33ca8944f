// Node-command PDUs: the header and path, then the public- or
// private-data records of the body. Every record handed out must lie
// inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_pdu.h"

namespace {

void CheckInside(const CPDUReceiverBase& rx, const uint8_t* data, size_t size) {
  const auto inside = [&](const unsigned char* p, unsigned long n) {
    if (n == 0) return;
    if (p < data || n > size || p + n > data + size) std::abort();
  };
  inside(rx.GetData(), rx.GetDataSize());
  inside(rx.GetAddedData(), rx.GetAddedSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPDUReceiver pdu(data, size);
  if (!pdu.bValidPdu() || !pdu.bValidPath()) return 0;
  if (pdu.GetPath().GetCount() > 10) std::abort();
  CPDUReadArchive& ar = pdu.GetArchive();
  if (pdu.GetCmdType() == PD_NODECMD_PUBLIC_DATA) {
    CPDUReceiverPubdata rx(ar);
    for (; !rx.Eof(); rx.Next()) CheckInside(rx, data, size);
  } else if (pdu.GetCmdType() == PD_NODECMD_PRIVATE_DATA) {
    CPDUReceiverPridata rx(ar);
    for (; !rx.Eof(); rx.Next()) CheckInside(rx, data, size);
  }
  return 0;
}
