// Access units through the decoder bundle: the input is cut before each
// 4-byte start code, every piece is decoded and its picture taken out, as
// the engine does; the last piece also goes through decode-into-a-buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "outside/cadex/svc_codec_api.h"

extern "C" int32_t CreateSVCDecoder(void** out);
extern "C" int32_t DestroySVCDecoder(void* decoder);

namespace {

// One decoder for the process, made once: making one allocates and clears
// its whole working memory, which cost more than the decode. It goes on
// from the stream before, as it does in a meeting.
ICadexDecoder* Decoder() {
  static ICadexDecoder* decoder = [] {
    void* object = nullptr;
    if (CreateSVCDecoder(&object) != 0 || object == nullptr) std::abort();
    auto* d = static_cast<ICadexDecoder*>(object);
    SvcDecodeParam param{};
    param.iOutputColorFormat = 5;
    if (d->Initialize(&param, 0) != 0) std::abort();
    return d;
  }();
  return decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ICadexDecoder* decoder = Decoder();
  {
    std::vector<size_t> cuts{0};
    for (size_t i = 1; i + 4 <= size; ++i) {
      if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1) cuts.push_back(i);
    }
    cuts.push_back(size);
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
      const auto* unit = data + cuts[c];
      const auto length = static_cast<int32_t>(cuts[c + 1] - cuts[c]);
      if (length == 0) continue;
      unsigned char* planes[3] = {};
      SvcDecodeOutputInfo info{};
      if (c + 2 == cuts.size()) {
        std::vector<unsigned char> out(64 * 64 * 3);
        int32_t capacity = static_cast<int32_t>(out.size()), w = 0, h = 0, unused = 0;
        decoder->DecodeFrameToBuffer(unit, length, out.data(), 0, &capacity, &w, &h, &unused);
      } else {
        decoder->DecodeFrame(unit, length, planes, &info);
        decoder->DecodeFrame(nullptr, 0, planes, &info);
      }
      int32_t value = 0;
      for (int32_t id : {4, 7, 8, 9, 10}) decoder->GetOption(id, &value);
    }
  }
  return 0;
}
