// The camera channel's jump policy on arbitrary records: a media packet's
// head and the index's key frame times are read without going past the
// record, and every time listed comes from a whole index item. The first
// byte picks the record's kind.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/plugin_policy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const qvxpfw::PluginPolicy policy = qvxpfw::PolicyFor("qvxvideo");
  if (policy.media_packet == nullptr || policy.key_frame_times == nullptr) std::abort();
  const uint32_t kind = data[0] & 1 ? QVX_PSE_SEND_CC_INIT_DATA : QVX_PSE_SEND_CC_RAW_DATA;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  qvxpfw::MediaPacketHead head;
  policy.media_packet(kind, bytes, &head);
  std::vector<uint32_t> times;
  policy.key_frame_times(kind, bytes, &times);
  // An index item is at least 23 bytes long.
  if (times.size() > bytes.size() / 23) std::abort();
  return 0;
}
