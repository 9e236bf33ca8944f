// The file-transfer binary reader: every record class over the input, then
// the manager's reader, which shows what it recognises.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/channels/file_transfer/fs_file_pdu.h"
#include "player/channels/file_transfer/qvx_ft_cc_mgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<CDvPdu> pdus[] = {std::make_unique<CFsFilePdu>(), std::make_unique<CFsFileOfferPdu>(),
                                    std::make_unique<CFsNewFilePdu>(), std::make_unique<CIpUserInfoPdu>()};
  for (auto& pdu : pdus) {
    TNDMemoryInputStream in(data, size);
    TNDDataStream s(&in);
    s.SetByteOrder(TNDDataStream::kNetworkOrder);
    pdu->SerializeFrom(s);
  }
  IQVXUICtrl ui;
  CQVXCCMgr mgr(&ui);
  IQVXCCMgr::CTempPdu pdu(0, 1004, 0, std::span<const uint8_t>(data, size));
  mgr.ParseFtMessage(&pdu);
  // A second record names the users the first one made.
  mgr.ParseFtMessage(&pdu);
  return 0;
}
