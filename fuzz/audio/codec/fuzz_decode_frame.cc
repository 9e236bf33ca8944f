// DecodeFrame of G.711, Opus, iLBC and the iSAC stand-in with random payloads, lost flags and FEC
// records, one decoder per input so state carries from frame to frame.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/codec/tnd_ae_codec_g711.h"
#include "audio/codec/tnd_ae_codec_ilbc.h"
#include "audio/codec/tnd_ae_codec_isac.h"
#include "audio/codec/tnd_ae_codec_opus.h"
#include "fuzz/audio/codec/decode_input.h"

namespace {

// Decodes a run of frames cut from the input with one codec object, and traps if a decode reports
// more bytes than its buffer holds. Reader hands out the input in order: the codec and rate bytes,
// then each frame's fields. It never moves past the end: Byte gives 0 there and Take gives what is
// left, so a cut-off frame is still decoded, with short or empty fields.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  bool Done() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint16_t Length() {
    // Read in a statement of its own, so that the low byte is taken before the high one.
    const uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  // A heap copy of exactly the bytes taken, so any over-read shows.
  std::vector<uint8_t> Take(size_t n) {
    n = std::min(n, size - std::min(at, size));
    std::vector<uint8_t> out(data + at, data + at + n);
    at += n;
    return out;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t codecByte = in.Byte();
  // The modulo lets any byte pick a rate: 7 gives index 1, which is 12000.
  const uint32_t rate = decodefuzz::kOutputRates[in.Byte() % std::size(decodefuzz::kOutputRates)];
  std::unique_ptr<ITndAeCodec> codec;
  uint32_t capacity;
  switch (codecByte % 6) {
    case 0: codec = std::make_unique<CTndAeCodecG711>(TNDAE_G711_ULAW); capacity = 2880; break;
    case 1: codec = std::make_unique<CTndAeCodecG711>(TNDAE_G711_ALAW); capacity = 2880; break;
    case 3: codec = std::make_unique<CTndAeCodeciLBC>(); capacity = 2880; break;
    case 4: codec = std::make_unique<CTndAeCodeciSAC>(ISAC_WIDEBAND); capacity = 2880; break;
    case 5: codec = std::make_unique<CTndAeCodeciSAC>(ISAC_SUPER_WIDEBAND); capacity = 2880; break;
    // Only remainder 2, Opus in the input layout, gets here.
    default:
      codec = std::make_unique<CTndAeCodecOpus>();
      // Apart from 44100, room for 60 ms of 16-bit mono samples: 5760 bytes at 48000, 960 at 8000.
      capacity = rate == 44100 ? 2880 : rate * 60 / 1000 * 2;
      break;
  }
  codec->InitializeDecode({1, 16, rate});

  for (int frames = 0; !in.Done() && frames < 64; ++frames) {
    const uint8_t flags = in.Byte();
    const std::vector<uint8_t> payload = in.Take(in.Length());
    // Declared outside the branch because fec.pData points into it until DecodeFrame returns.
    std::vector<uint8_t> record;
    tagTndAEFecRecoveStruct fec{};
    if (flags & decodefuzz::kFec) {
      record = in.Take(in.Length());
      fec.seq = static_cast<uint16_t>(frames);
      fec.bHasRtpHeader = (flags & decodefuzz::kRtpHeader) ? 1 : 0;
      fec.ulDataLen = static_cast<uint32_t>(record.size());
      fec.pData = record.empty() ? nullptr : record.data();
    }
    // A new heap block of exactly capacity bytes for each frame, so that a write past the end
    // leaves the block.
    std::vector<uint8_t> out(capacity);
    uint32_t len = 0, outRate = 0;
    codec->DecodeFrame(payload.empty() ? nullptr : payload.data(), static_cast<uint32_t>(payload.size()), out.data(),
                       capacity, len, outRate, (flags & decodefuzz::kLost) != 0,
                       (flags & decodefuzz::kFec) ? &fec : nullptr, (flags & decodefuzz::kFec) ? 1 : 0);
    if (len > capacity) __builtin_trap();
  }
  return 0;
}
