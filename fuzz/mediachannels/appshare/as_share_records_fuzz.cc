// Recorded share records into the plug-in's controller and on through the
// decoder, compiled in; a controller for each input, one decoder for all. Input: records framed as u8 kind (even: raw 1004,
// odd: ASP 1007), u8 sub code (bit 0: 2002, bit 1: 2003), u16 length
// (little-endian), the record's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "appshare/playback/as_playback_exports.h"
#include "fuzz/mediachannels/appshare/as_fuzz_host.h"
#include "mediachannels/appshare/kq_as_player_ctrl.h"
#include "mediachannels/appshare/share_playback_loader.h"
#include "outside/playercontract/qvx_pdu.h"

namespace {

void* Lookup(const char* name) {
  if (std::strcmp(name, "AsHandleData") == 0) return reinterpret_cast<void*>(&AsHandleData);
  if (std::strcmp(name, "AsGetOffScreenData") == 0) return reinterpret_cast<void*>(&AsGetOffScreenData);
  if (std::strcmp(name, "AsGetCursorData") == 0) return reinterpret_cast<void*>(&AsGetCursorData);
  if (std::strcmp(name, "AsQvx2Clear") == 0) return reinterpret_cast<void*>(&AsQvx2Clear);
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The decoder and its off-screen live for the process, as in playback;
  // each input starts from cleared caches and leaves them cleared.
  static const bool started = [] {
    SetSharePlaybackLookupForTesting(Lookup);
    return KQNewInstance(nullptr) == 1;
  }();
  if (!started) return 0;
  AsFuzzHost host;
  {
    CKqAsPlayerCtrl ctrl;
    IQVXCCPSESink* sink = nullptr;
    IQVXPlayCCCtl* ctl = nullptr;
    ctrl.Initialize(3, &host, nullptr, &sink, &ctl);
    size_t pos = 0;
    while (size - pos >= 4) {
      const uint8_t kind = data[pos], sub = data[pos + 1];
      const size_t length = std::min<size_t>(data[pos + 2] | data[pos + 3] << 8, size - pos - 4);
      const uint32_t subCode = sub & 1 ? QVX_PFW_SUBCODE_LAST_OF_DELIVERY : sub & 2 ? QVX_PFW_SUBCODE_RENDER_ON : 0;
      sink->OnDataIndication(3, subCode, kind & 1 ? QVX_PSE_SEND_CC_ASP_DATA : QVX_PSE_SEND_CC_RAW_DATA,
                             uint32_t(length), data + pos + 4);
      if (kind & 0x80) ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 0);
      pos += 4 + length;
    }
  }
  AsQvx2Clear();
  return 0;
}
