/*
 * Checks the G.722 coding functions and the CG722Codec class that codes whole frames. Synthetic
 * speech goes through OurEncode and OurDecode, and the results must equal libavcodec's exactly.
 * The same two helpers then serve as the reference for the stereo codec. They start from a fresh
 * state in each call, whereas a CG722Codec carries its state from frame to frame until Initialize.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "video/SvcClientEngine/g722_coder.h"
#include "video/SvcClientEngine/vlx_g722_codec.h"

namespace {

// A speech-like test signal: voiced syllables (harmonics of a gliding
// pitch shaped by two formants) with noisy consonants between them, made
// here so that no recording is needed.
std::vector<int16_t> SpeechLike(size_t samples, uint32_t seed = 1) {
  std::vector<int16_t> out(samples);
  double phase = 0;
  // The seed changes only the noise, so signals made with different seeds are equal in their
  // voiced parts.
  uint32_t noise = seed;
  for (size_t n = 0; n < samples; ++n) {
    const double t = static_cast<double>(n) / 16000.0;
    const double syllable = std::fmod(t, 0.25) / 0.25;  // four a second
    const double f0 = 110 + 60 * std::sin(2 * M_PI * 0.7 * t);
    // The phase is summed step by step because the pitch glides between 50 and 170 Hz; computing
    // it as pitch times t would bend the pitch away from f0.
    phase += 2 * M_PI * f0 / 16000.0;
    double v = 0;
    for (int h = 1; h <= 30; ++h) {
      const double f = h * f0;
      if (f > 7600) break;
      const double w = std::exp(-std::pow((f - 700) / 300, 2)) + 0.6 * std::exp(-std::pow((f - 1800) / 400, 2)) +
                       0.05;
      v += w * std::sin(h * phase) / std::sqrt(h);
    }
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits give 0 to just under 2 after the division, so hiss lies in [-1, 1).
    const double hiss = (static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
    // Each syllable lasts 250 ms: 175 ms of voice under a half-sine envelope, which starts and
    // ends at zero, then 75 ms of noise.
    double s = syllable < 0.7 ? 6000 * std::sin(M_PI * syllable / 0.7) * v : 2500 * hiss;
    // Without the clamp, a peak beyond 16 bits would wrap round to the opposite sign in the cast.
    s = std::max(-32768.0, std::min(32767.0, s));
    out[n] = static_cast<int16_t>(std::lround(s));
  }
  return out;
}

std::vector<uint8_t> OurEncode(const std::vector<int16_t>& pcm) {
  int state[kG722StateWords] = {};
  g722_reset_encoder(state);
  // The stride is set after the reset, so the reset cannot undo it. With 1, the samples of a
  // single channel lie next to each other.
  state[kG722StrideWord] = 1;
  // One code byte stands for two samples, so the input must have an even length. At 16,000 samples
  // a second that makes 64,000 bits a second.
  std::vector<uint8_t> out(pcm.size() / 2);
  std::vector<short> in(pcm.begin(), pcm.end());
  EXPECT_EQ(g722_encode(in.data(), reinterpret_cast<char*>(out.data()), static_cast<int>(in.size()), state),
            static_cast<int>(out.size()));
  return out;
}

std::vector<int16_t> OurDecode(const std::vector<uint8_t>& codes) {
  int state[kG722StateWords] = {};
  g722_reset_decoder(state);
  state[kG722StrideWord] = 1;
  std::vector<short> out(codes.size() * 2);
  // The result counts samples, two for each code byte, whereas g722_encode answers with a count of
  // bytes.
  EXPECT_EQ(g722_decode(reinterpret_cast<const char*>(codes.data()), out.data(), 0, static_cast<int>(codes.size()),
                        state),
            static_cast<int>(out.size()));
  return {out.begin(), out.end()};
}

// libavcodec's coder, an independent reading of the same standard.
std::vector<uint8_t> OracleEncode(const std::vector<int16_t>& pcm) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ADPCM_G722);
  // An empty result, here or when opening fails, is caught by the caller's ASSERT_FALSE, so a
  // libavcodec without this codec fails the test rather than passing it unchecked.
  if (codec == nullptr) return {};
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = 16000;
  av_channel_layout_default(&c->ch_layout, 1);
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  c->bit_rate = 64000;
  std::vector<uint8_t> out;
  if (avcodec_open2(c, codec, nullptr) == 0) {
    const int frame = c->frame_size > 0 ? c->frame_size : 320;
    AVFrame* f = av_frame_alloc();
    AVPacket* p = av_packet_alloc();
    // Only whole frames are sent and the encoder is not flushed, so the output may be shorter than
    // OurEncode's. The comparison therefore runs over the oracle's length.
    for (size_t pos = 0; pos + static_cast<size_t>(frame) <= pcm.size(); pos += static_cast<size_t>(frame)) {
      f->nb_samples = frame;
      f->format = AV_SAMPLE_FMT_S16;
      av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
      f->sample_rate = 16000;
      // The sample count, format and channel layout must be set before this call, since the buffer
      // is sized from them. The unref below clears them, so they are set again for each frame.
      av_frame_get_buffer(f, 0);
      std::memcpy(f->data[0], pcm.data() + pos, static_cast<size_t>(frame) * 2);
      avcodec_send_frame(c, f);
      av_frame_unref(f);
      while (avcodec_receive_packet(c, p) == 0) {
        out.insert(out.end(), p->data, p->data + p->size);
        av_packet_unref(p);
      }
    }
    av_packet_free(&p);
    av_frame_free(&f);
  }
  avcodec_free_context(&c);
  return out;
}

std::vector<int16_t> OracleDecode(const std::vector<uint8_t>& codes) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_G722);
  if (codec == nullptr) return {};
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = 16000;
  av_channel_layout_default(&c->ch_layout, 1);
  c->bits_per_coded_sample = 8;
  std::vector<int16_t> out;
  if (avcodec_open2(c, codec, nullptr) == 0) {
    AVFrame* f = av_frame_alloc();
    AVPacket* p = av_packet_alloc();
    // The decoder context keeps its state between packets, so cutting the codes into pieces of 240
    // bytes does not change the samples. The last piece may be shorter.
    for (size_t pos = 0; pos < codes.size(); pos += 240) {
      const size_t n = std::min<size_t>(240, codes.size() - pos);
      // Allocates the padding that libavcodec requires behind the input, which the vector's own
      // memory does not offer.
      av_new_packet(p, static_cast<int>(n));
      std::memcpy(p->data, codes.data() + pos, n);
      avcodec_send_packet(c, p);
      av_packet_unref(p);
      while (avcodec_receive_frame(c, f) == 0) {
        const auto* s = reinterpret_cast<const int16_t*>(f->data[0]);
        out.insert(out.end(), s, s + f->nb_samples);
        av_frame_unref(f);
      }
    }
    av_packet_free(&p);
    av_frame_free(&f);
  }
  avcodec_free_context(&c);
  return out;
}

TEST(G722Coder, CodeBytesAndSamplesEqualTheOraclesOnSpeech) {
  const std::vector<int16_t> speech = SpeechLike(16000 * 3);
  const std::vector<uint8_t> ours = OurEncode(speech);
  const std::vector<uint8_t> theirs = OracleEncode(speech);
  ASSERT_FALSE(theirs.empty());
  ASSERT_LE(theirs.size(), ours.size());
  size_t differing = 0;
  for (size_t i = 0; i < theirs.size(); ++i) differing += ours[i] != theirs[i];
  EXPECT_EQ(differing, 0u) << "of " << theirs.size();

  const std::vector<int16_t> decoded = OurDecode(ours);
  // Both decoders get our codes, so a difference here comes from decoding and not from encoding.
  const std::vector<int16_t> oracle = OracleDecode(ours);
  ASSERT_FALSE(oracle.empty());
  ASSERT_LE(oracle.size(), decoded.size());
  differing = 0;
  for (size_t i = 0; i < oracle.size(); ++i) differing += decoded[i] != oracle[i];
  EXPECT_EQ(differing, 0u) << "of " << oracle.size();
  // And it is speech again: the round trip follows the input closely.
  double err = 0, sig = 0;
  // The bound keeps i + 22 inside the decoded samples.
  for (size_t i = 0; i + 40 < speech.size(); ++i) {
    const double e = decoded[i + 22] - speech[i];  // the two filters' delay
    err += e * e;
    sig += static_cast<double>(speech[i]) * speech[i];
  }
  // 15 dB means that the signal holds more than about 32 times the energy of the error.
  EXPECT_GT(10 * std::log10(sig / err), 15.0);
}

TEST(G722Coder, SilenceStartsWithTheStandardsFirstCode) {
  // Zero input against the initial scale factors (32 and 8): the lower
  // band's smallest positive level (code 58 = 0b111010) and the upper
  // band's code 3 (bits 6 and 7): 0xFA.
  std::vector<int16_t> silence(8, 0);
  const std::vector<uint8_t> codes = OurEncode(silence);
  ASSERT_EQ(codes.size(), 4u);
  // The upper code fills the top two bits: 3 * 64 + 58 = 250 = 0xFA. Later bytes are not compared,
  // as they depend on how the state has adapted.
  EXPECT_EQ(codes[0], 0xFA);
}

TEST(G722Coder, NullArgumentsAnswerTheirCodes) {
  int state[kG722StateWords] = {};
  short pcm[4] = {};
  char out[4];
  EXPECT_EQ(g722_encode(pcm, out, 4, nullptr), 1);
  EXPECT_EQ(g722_encode(nullptr, out, 4, state), 3);
  EXPECT_EQ(g722_encode(pcm, nullptr, 4, state), 3);
  EXPECT_EQ(g722_decode(out, pcm, 0, 2, nullptr), 1);
  EXPECT_EQ(g722_decode(nullptr, pcm, 0, 2, state), 3);
  // The resets return nothing to compare; the test passes if they come back from a null state.
  g722_reset_encoder(nullptr);
  g722_reset_decoder(nullptr);
}

TEST(G722Codec, MonoFrameSizes) {
  CG722Codec codec;
  std::vector<int16_t> pcm = SpeechLike(480);
  void* out = nullptr;
  int n = 0;
  // Lengths are in bytes: 960 bytes are 480 samples, which make 240 codes. Decoding doubles the
  // count again into 480 samples, or 960 bytes.
  ASSERT_EQ(codec.EncodeFrame(pcm.data(), 960, &out, n), 0);
  EXPECT_EQ(n, 240);
  // The codec hands out a pointer instead of filling a buffer of the caller's, so the codes are
  // copied before the next call sets out again.
  std::vector<uint8_t> codes(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + n);
  ASSERT_EQ(codec.DecodeFrame(codes.data(), 240, &out, n), 0);
  EXPECT_EQ(n, 960);
  ASSERT_EQ(codec.EncodeFrame(pcm.data(), 640, &out, n), 0);
  EXPECT_EQ(n, 160);
}

TEST(G722Codec, StereoKeepsTheLeftChannelInTheEvenBytes) {
  const std::vector<int16_t> left = SpeechLike(480, 1), right = SpeechLike(480, 99);
  std::vector<int16_t> right_scaled(480);
  // Scaling makes the channels differ in the voiced parts too; otherwise swapped channels would
  // show only in the noise.
  for (size_t i = 0; i < 480; ++i) right_scaled[i] = static_cast<int16_t>(right[i] / 3);
  std::vector<int16_t> inter(960);
  for (size_t i = 0; i < 480; ++i) {
    inter[2 * i] = left[i];
    inter[2 * i + 1] = right_scaled[i];
  }
  CG722Codec codec;
  tagVlxAudioCodecProperty stereo = {64000, 16000, 2};
  ASSERT_EQ(codec.SetProperty(&stereo), 0);
  void* out = nullptr;
  int n = 0;
  ASSERT_EQ(codec.EncodeFrame(inter.data(), 1920, &out, n), 0);
  ASSERT_EQ(n, 480);
  std::vector<uint8_t> codes(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + n);
  // Each channel must come out as if coded alone, which holds only if the codec keeps a separate
  // state for each. Decoding is checked the same way below.
  const std::vector<uint8_t> l = OurEncode(left), r = OurEncode(right_scaled);
  for (size_t i = 0; i < 240; ++i) {
    ASSERT_EQ(codes[2 * i], l[i]) << i;
    ASSERT_EQ(codes[2 * i + 1], r[i]) << i;
  }
  ASSERT_EQ(codec.DecodeFrame(codes.data(), 480, &out, n), 0);
  ASSERT_EQ(n, 1920);
  const auto* pcm = static_cast<const int16_t*>(out);
  const std::vector<int16_t> dl = OurDecode(l), dr = OurDecode(r);
  for (size_t i = 0; i < 480; ++i) {
    ASSERT_EQ(pcm[2 * i], dl[i]) << i;
    ASSERT_EQ(pcm[2 * i + 1], dr[i]) << i;
  }
  audio_sample_struct_ f{};
  ASSERT_EQ(codec.GetDecodeFormat(&f), 0);
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nSampleRate, 16000);
}

TEST(G722Codec, PropertiesOutsideTheCodersAreRefused) {
  struct Row {
    tagVlxAudioCodecProperty p;
    int result;
    int channels;  // afterwards
  };
  const Row rows[] = {
      {{64000, 8000, 1}, -2, 1}, {{64000, 16000, 3}, -2, 1}, {{48000, 16000, 1}, -2, 1},
      {{64000, 16000, -1}, -2, 1}, {{128000, 16000, 2}, 0, 2}, {{0, 16000, 0}, 0, 1},
  };
  // One codec serves all rows, so their order matters: a refused row must leave the channel count
  // of the rows before it. The last row shows that 0 channels means mono, bringing the count back
  // from 2 to 1.
  CG722Codec codec;
  for (const Row& r : rows) {
    // Puts bit rate and channels into one number for the failure message: 64000 with 3 channels
    // gives 6400003.
    SCOPED_TRACE(r.p.nBitRate * 100 + r.p.nChannels);
    tagVlxAudioCodecProperty p = r.p;
    EXPECT_EQ(codec.SetProperty(&p), r.result);
    tagVlxAudioCodecPropertyArray a{};
    ASSERT_EQ(codec.GetPropertyArray(&a), 0);
    EXPECT_STREQ(a.szCodecName, "G.722");
    EXPECT_EQ(a.nPayloadType, 9);
    EXPECT_EQ(a.nPropertyCount, 1);
    EXPECT_EQ(a.pProperties->nChannels, r.channels);
    // The reported rate stays at 64000 even after 128000 was accepted for two channels.
    EXPECT_EQ(a.pProperties->nBitRate, 64000);
  }
  EXPECT_EQ(codec.SetProperty(nullptr), -2);
  EXPECT_EQ(codec.GetPropertyArray(nullptr), -2);
  EXPECT_EQ(codec.GetDecodeFormat(nullptr), -2);
  EXPECT_EQ(codec.GetPayLoadType(), 9);
}

TEST(G722Codec, StateCarriesOverUntilInitialize) {
  CG722Codec codec;
  std::vector<int16_t> pcm = SpeechLike(480);
  void* out = nullptr;
  int n = 0;
  codec.EncodeFrame(pcm.data(), 960, &out, n);
  const std::vector<uint8_t> first(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + n);
  codec.EncodeFrame(pcm.data(), 960, &out, n);
  const std::vector<uint8_t> carried(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + n);
  // The same samples give other codes the second time, because the coder has adapted to the first
  // frame.
  EXPECT_NE(first, carried);
  codec.Initialize();
  codec.EncodeFrame(pcm.data(), 960, &out, n);
  const std::vector<uint8_t> again(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + n);
  EXPECT_EQ(first, again);
  // A null frame is refused, not coded.
  EXPECT_EQ(codec.EncodeFrame(nullptr, 960, &out, n), -2);
  // n still held 240 from the frame before, so the refusal itself has to clear it.
  EXPECT_EQ(n, 0);
}

}  // namespace
