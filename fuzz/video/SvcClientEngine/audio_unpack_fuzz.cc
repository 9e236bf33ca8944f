// Received bytes through the engine audio packets' unpacker: a packet is
// either refused or its payload lies wholly inside the bytes given, and
// packing it again gives a packet of header plus that payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/SvcClientEngine/vlx_audio_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  CVlxAudioPack unpack;
  tagVlxPacketParam p{};
  void* payload = nullptr;
  int length = -1;
  const int rv = unpack.DoUnPack(bytes.data(), static_cast<int>(bytes.size()), &p, &payload, length);
  if (rv != 0) {
    if (length != 0) std::abort();
    return 0;
  }
  if (length <= 0 || length > static_cast<int>(size) - 12) std::abort();
  CVlxAudioPack pack;
  void* out = nullptr;
  int n = 0;
  if (pack.DoPack(payload, length, &p, &out, n) != 0 || n != length + CVlxAudioPack::kHeaderBytes) std::abort();
  return 0;
}
