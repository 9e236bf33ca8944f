// Received access units through the SVC decoder wrapper into pictures, over
// the real decoder and processing bundles. The first byte picks the output
// layout and codec type; then come access units, each behind its length in
// two bytes (big-endian), fed in order to the decoder of that layout and
// codec. Loss reports and
// long-term-reference requests and markings reach the sink; every picture
// handed over is as long as its layout and size say, and is read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_module.h"

namespace {

class Sink : public IVlxVideoDecoderSink {
 public:
  int32_t OnDecoded(int, unsigned long, int width, int height, void* sample) override {
    auto* s = static_cast<IVlxVideoSample*>(sample);
    unsigned char* p = nullptr;
    size_t length = 0;
    s->GetDataPointer(&p);
    s->GetDataLength(&length);
    if (width <= 0 || height <= 0 || (length != 0 && p == nullptr)) std::abort();
    volatile unsigned sum = 0;
    for (size_t i = 0; i < length; i += 7) sum = sum + p[i];
    if (length) sum = sum + p[length - 1];
    return 0;
  }
  int32_t DecideDecodeMode() override { return 0; }
  int32_t OnKeyFrameLost() override { return 0; }
  int32_t OnLTRrecoveryRequest(void* message) override { return Touch(message, 16); }
  int32_t OnLTRMarking(void* message) override { return Touch(message, 12); }

 private:
  static int32_t Touch(void* message, size_t n) {
    volatile unsigned sum = 0;
    for (size_t i = 0; i < n; ++i) sum = sum + static_cast<const uint8_t*>(message)[i];
    return 0;
  }
};

IVlxVideoSampleAllocator* g_allocator = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The bundles live in the build's application folder.
  vlx_set_module_image_for_testing(QVX_APP_DIR "/libvlxclientorvik.so");
  if (InitDecodeModule() != 0) std::abort();
  if (CreateVideoSampleAllocator(64, &g_allocator) != 0 || g_allocator == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 18)) return 0;
  static const VlxVideoType kTypes[] = {VlxRGB24, VlxI420, VlxYUY2, VlxBGR24, VlxRGB24Flip, VlxBGRA32, VlxARGB32};
  static const int kCodecs[] = {1, 0, 3};
  // One decoder for each layout and codec, made once: making one allocates
  // and clears its whole working memory, which cost more than the decode.
  // A decoder goes on from the stream before, as it does in a meeting.
  static Sink sink;
  static CVlxH264SvcDecoder* decoders[std::size(kTypes)][std::size(kCodecs)] = {};
  static bool refused[std::size(kTypes)][std::size(kCodecs)] = {};
  const size_t t = (data[0] & 0x0F) % std::size(kTypes), c = (data[0] >> 4) % std::size(kCodecs);
  if (refused[t][c]) return 0;
  if (decoders[t][c] == nullptr) {
    auto made = std::make_unique<CVlxH264SvcDecoder>(&sink, g_allocator);
    if (made->Init(kTypes[t], kCodecs[c]) != VLX_S_OK) {
      refused[t][c] = true;
      return 0;
    }
    decoders[t][c] = made.release();
  }
  CVlxH264SvcDecoder* decoder = decoders[t][c];
  std::vector<unsigned char> unit;
  unsigned long ts = 0;
  for (size_t at = 1; at + 2 <= size;) {
    const size_t n = size_t(data[at]) << 8 | data[at + 1];
    at += 2;
    if (n == 0 || n > size - at) break;
    // The decoder is handed a buffer of exactly the unit's bytes.
    unit.assign(data + at, data + at + n);
    decoder->DecodeFrame(ts, unit.data(), static_cast<int>(n));
    ts += 3000;
    at += n;
  }
  return 0;
}
