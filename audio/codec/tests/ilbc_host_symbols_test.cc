// The speech codec in a host process that defines functions of the same
// names as the codec library's own helpers: the library's frames still
// decode to the speech.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/codec/ilbc/ilbc.h"
#include "audio/codec/tests/codec_test_util.h"

namespace {

TEST(IlbcHostSymbolsTest, FramesDecodeToTheSpeechBesideAHostFunctionOfTheSameName) {
  audiofixture::Wav wav;
  ASSERT_TRUE(codectest::LoadFixture("vowels", 8000, wav));
  initILBC();
  for (int mode : {20, 30}) {
    SCOPED_TRACE(std::to_string(mode) + " ms frames");
    iLBC_Enc_Inst_t enc{};
    iLBC_Dec_Inst_t dec{};
    initEncode(&enc, mode);
    initDecode(&dec, mode, 1);
    const size_t blockl = static_cast<size_t>(enc.blockl);
    std::vector<unsigned char> bytes(static_cast<size_t>(enc.no_of_bytes));
    float block[BLOCKL_MAX], decoded[BLOCKL_MAX];
    std::vector<int16_t> out;
    for (size_t at = 0; at + blockl <= wav.samples.size(); at += blockl) {
      for (size_t i = 0; i < blockl; ++i) block[i] = wav.samples[at + i];
      iLBC_encode(bytes.data(), block, &enc);
      // A frame the encoder made is read as one: its last bit (the empty
      // frame mark) is clear.
      iLBC_Frame_Params params;
      ASSERT_EQ(iLBC_unpack(bytes.data(), &params, mode), 0) << "frame at " << at;
      iLBC_decode(decoded, bytes.data(), &dec, 1);
      for (size_t i = 0; i < blockl; ++i)
        out.push_back(static_cast<int16_t>(std::fmax(-32768.0f, std::fmin(32767.0f, decoded[i]))));
    }
    const audiofixture::Snr snr = audiofixture::MeasureSnr(wav.samples, out, 200, 160);
    EXPECT_GE(snr.segmental, 3.0);
  }
}

}  // namespace
