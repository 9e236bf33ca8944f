// The media channels' records read from any bytes and written back.
#include <cstddef>
#include <cstdint>

#include "outside/playercontract/qvx_pdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CRequestPSERawPDU request;
  if (QVXPduFromBytes(request, data, size) == 1) QVXPduToBytes(request);
  CPSESendSAInfoPDU info;
  if (QVXPduFromBytes(info, data, size) == 1) QVXPduToBytes(info);
  CPSESendASPPDU asp;
  if (QVXPduFromBytes(asp, data, size) == 1) QVXPduToBytes(asp);
  return 0;
}
