// Poll record payloads through the channel's reader; every item made is
// formatted as the view would show it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "player/channels/polling/qvx_poll_cc_mgr.h"

namespace {

class Sink : public IQVXUICtrl {
 public:
  int AddItem(BaseItem* item) override {
    std::unique_ptr<BaseItem> owned(item);
    return item ? 1 : 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sink sink;
  CQVXCCMgr mgr(&sink);
  // An open record first, so results can match it; the input may be either.
  static const uint8_t kOpen[] = {0, 0, 0, 1, 0, 0, 0, 5};
  IQVXCCMgr::CTempPdu open(0, 1004, 0, std::span<const uint8_t>(kOpen, sizeof kOpen));
  mgr.ParsePollPdu(&open);
  IQVXCCMgr::CTempPdu pdu(0, 1004, 0, std::span<const uint8_t>(data, size));
  pdu.m_dwTimeStamp = 2000;
  mgr.ParsePollPdu(&pdu);
  return 0;
}
