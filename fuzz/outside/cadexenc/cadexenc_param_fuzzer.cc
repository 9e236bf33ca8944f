// Parameter records through the encoder bundle: the first 747 bytes are the
// record (zero-filled when shorter), the rest the start of the picture.
// An accepted record encodes one picture of its capture size, reconfigures
// with the same record and encodes a pause frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "outside/cadex/svc_codec_api.h"

extern "C" int32_t CreateSVCEncoder(void** out);
extern "C" int32_t DestroySVCEncoder(void* encoder);

namespace {

size_t PictureBytes(int32_t code, int w, int h) {
  const uint32_t base = static_cast<uint32_t>(code) & 0x7FFFFFFFu;
  const size_t area = static_cast<size_t>(w) * h;
  if (base == 1 || base == 5) return 3 * area;
  if (base == 20) return 2 * area;
  return area + 2 * static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SVCEncodingParam record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
  void* object = nullptr;
  if (CreateSVCEncoder(&object) != 0 || object == nullptr) return 0;
  auto* encoder = static_cast<ICadexEncoder*>(object);
  if (encoder->Initialize(&record, 0) == 0) {
    const int w = record.iPicWidth;
    const int h = record.iPicHeight;
    // Large pictures only slow the campaign down.
    if (static_cast<int64_t>(w) * h <= 320 * 240) {
      std::vector<unsigned char> picture(PictureBytes(record.iColorFormat, w, h), 0x80);
      if (size > sizeof record)
        std::memcpy(picture.data(), data + sizeof record, std::min(picture.size(), size - sizeof record));
      FrameBSInfo info;
      encoder->EncodeFrame(picture.data(), &info);
      encoder->SetOption(2, &record);
      encoder->ForceIntraFrame(1);
      encoder->PauseFrame(picture.data(), &info);
    }
    encoder->Uninitialize();
  }
  DestroySVCEncoder(encoder);
  return 0;
}
