// The option-record layer over arbitrary option records and packet runs:
// the input is a sequence of (u8 option length, u16 run length, option,
// run) into one fresh share context; afterwards the pending list is
// released, so the leak check sees any entry or copy left behind.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_option_layer.h"

namespace {

int Request(tagTsAsce*, uint32_t, uint32_t, uint16_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tagTsAsce* context = [] {
    auto* c = new tagTsAsce;
    tagTShareRegistration r;
    r.slot[kTShRequestCacheSlot] = TShAsCallback(Request);
    TShareInitialize(c, &r, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 8, "TEMP");
    return c;
  }();
  context->remoteASCEInfo.asceId = 4;
  while (size >= 3) {
    const size_t optionLength = std::min<size_t>(data[0], size - 3);
    const size_t runLength = std::min<size_t>(size_t(data[1] | (data[2] << 8)), size - 3 - optionLength);
    const uint8_t* option = data + 3;
    const uint8_t* run = option + optionLength;
    TShRcvConnectDataCallBack(context, run, int(runLength), optionLength ? option : nullptr, int(optionLength));
    data = run + runLength;
    size -= 3 + optionLength + runLength;
  }
  TShareClearLocalCache(context);
  g_GlobalCtrl.Initialize();
  return 0;
}
