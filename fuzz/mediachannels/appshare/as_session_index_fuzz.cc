// The session table and the index entries of a recording, then data
// requests in every mode. Input: u8 session count (low 2 bits), that many
// 8-byte sessions, then the index record's payload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/mediachannels/appshare/as_fuzz_host.h"
#include "mediachannels/appshare/as_qvx2_playback.h"
#include "outside/playercontract/qvx_pdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t sessions = data[0] & 3;
  if (size < 1 + 8 * sessions) return 0;
  AsFuzzHost host;
  CAsQvx2Playback pb;
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  pb.Initialize(3, &host, nullptr, &sink, &ctl);
  CPSESendSAInfoPDU info;
  info.Set(0, std::span<const uint8_t>(data + 1, 8 * sessions));
  auto bytes = QVXPduToBytes(info);
  sink->OnDataIndication(3, 0, QVX_PSE_SEND_CC_SESSION_INFO_DATA, uint32_t(bytes.size()), bytes.data());
  CPSESendInitPDU index;
  index.Set(1, 1000, false, std::span<const uint8_t>(data + 1 + 8 * sessions, size - 1 - 8 * sessions));
  bytes = QVXPduToBytes(index);
  sink->OnDataIndication(3, 0, QVX_PSE_SEND_CC_INIT_DATA, uint32_t(bytes.size()), bytes.data());
  const uint32_t points[] = {0, 1, 1000, 2000, 2500, 5000, 0x7FFFFFFF, 0xFFFFFFFE};
  for (uint32_t start : points) {
    ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, start);
    sink->NotifyRequestData(1, 3, start, start + 1000 < start ? 0xFFFFFFFF : start + 1000, 0);
    ctl->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, start);
    sink->NotifyRequestData(1, 3, start, 0xFFFFFFFF, 0);
    sink->NotifyRequestData(1, 3, start, 0xFFFFFFFF, 1);
  }
  return 0;
}
