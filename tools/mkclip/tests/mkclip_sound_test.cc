// The clip writer's given sound track, written by the tool from a WAV file
// and read back with libavformat: the file's channels mixed to one at its
// own rate, then silence to the clip's end; a sound longer than the clip is
// cut; a file that is no WAV writes no clip.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/mkclip/clip_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;

struct Sound {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> first;  // the first channel's samples
  bool channels_equal = true;
};

// Every sample of the clip's sound track.
bool ReadSound(const std::string& path, Sound& out) {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return false;
  bool ok = avformat_find_stream_info(fmt, nullptr) >= 0;
  const int index = ok ? av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
  AVCodecContext* dec = nullptr;
  if (index >= 0) {
    const AVCodecParameters* par = fmt->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    dec = avcodec_alloc_context3(codec);
    ok = codec != nullptr && avcodec_parameters_to_context(dec, par) >= 0 && avcodec_open2(dec, codec, nullptr) >= 0 &&
         dec->sample_fmt == AV_SAMPLE_FMT_S16;
  } else {
    ok = false;
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (ok) {
    out.rate = dec->sample_rate;
    out.channels = dec->ch_layout.nb_channels;
  }
  auto drain = [&] {
    while (avcodec_receive_frame(dec, frame) >= 0) {
      const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
      for (int i = 0; i < frame->nb_samples; ++i) {
        out.first.push_back(s[i * out.channels]);
        for (int c = 1; c < out.channels; ++c)
          if (s[i * out.channels + c] != s[i * out.channels]) out.channels_equal = false;
      }
    }
  };
  while (ok && av_read_frame(fmt, pkt) >= 0) {
    if (pkt->stream_index == index && avcodec_send_packet(dec, pkt) >= 0) drain();
    av_packet_unref(pkt);
  }
  if (ok) {
    avcodec_send_packet(dec, nullptr);
    drain();
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  avformat_close_input(&fmt);
  return ok;
}

class MkclipSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("mkclip_sound_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  int Run(const std::string& args) {
    const int status = std::system((std::string(MKCLIP_PATH) + " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

// 8000 Hz, two channels, 16-bit PCM, four frames.
const std::vector<uint8_t> kStereoWav = {
    'R', 'I', 'F', 'F', 0x34, 0x00, 0x00, 0x00, 'W', 'A', 'V', 'E',  // RIFF, 36 + 16
    'f', 'm', 't', ' ', 0x10, 0x00, 0x00, 0x00,                      // fmt, 16 bytes
    0x01, 0x00, 0x02, 0x00,                                          // PCM, 2 channels
    0x40, 0x1F, 0x00, 0x00,                                          // 8000 Hz
    0x00, 0x7D, 0x00, 0x00,                                          // 32000 bytes/s
    0x04, 0x00, 0x10, 0x00,                                          // 4-byte frames, 16 bits
    'd', 'a', 't', 'a', 0x10, 0x00, 0x00, 0x00,                      // 16 bytes of samples
    0xE8, 0x03, 0xB8, 0x0B,                                          // 1000, 3000
    0x30, 0xF8, 0x30, 0xF8,                                          // -2000, -2000
    0xFF, 0x7F, 0xFF, 0x7F,                                          // 32767, 32767
    0x00, 0x00, 0x00, 0x80,                                          // 0, -32768
};

TEST_F(MkclipSoundTest, WavChannelsMixedAtTheirRateThenSilence) {
  const std::string wav = Write("in.wav", kStereoWav);
  const std::string clip = (dir_ / "out.mov").string();
  ASSERT_EQ(Run(clip + " --size 64x48 --fps 25 --seconds 0.5 --sound " + wav), 0);
  Sound s;
  ASSERT_TRUE(ReadSound(clip, s));
  EXPECT_EQ(s.rate, 8000);
  EXPECT_EQ(s.channels, 2);
  EXPECT_TRUE(s.channels_equal);
  ASSERT_EQ(s.first.size(), 4000u);
  const int want[] = {2000, -2000, 32766, -16384};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.first[i], want[i], 1) << "sample " << i;
  for (size_t i = 4; i < s.first.size(); ++i) ASSERT_EQ(s.first[i], 0) << "sample " << i;
}

TEST_F(MkclipSoundTest, SoundLongerThanTheClipIsCut) {
  mkclip::ClipOptions o;
  o.width = 64;
  o.height = 48;
  o.seconds = 0.25;
  o.sample_rate = 8000;
  o.channels = 1;
  for (int i = 0; i < 8000; ++i) o.sound.push_back(static_cast<float>(i % 100) / 200.0f);
  const std::string clip = (dir_ / "cut.mkv").string();
  std::string error;
  ASSERT_TRUE(mkclip::WriteClip(clip, o, &error)) << error;
  Sound s;
  ASSERT_TRUE(ReadSound(clip, s));
  ASSERT_EQ(s.first.size(), 2000u);
  for (size_t i = 0; i < s.first.size(); ++i)
    ASSERT_NEAR(s.first[i], std::lround(32767.0 * static_cast<double>(i % 100) / 200.0), 1) << "sample " << i;
}

TEST_F(MkclipSoundTest, FileThatIsNoWavWritesNoClip) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> cut(kStereoWav.begin(), kStereoWav.begin() + 30);
  std::vector<uint8_t> riff = kStereoWav;
  riff[0] = 'X';
  const Case cases[] = {{"cut", cut}, {"not_riff", riff}, {"empty", {}}};
  for (const Case& c : cases) {
    const std::string wav = Write(std::string(c.name) + ".wav", c.bytes);
    const fs::path clip = dir_ / (std::string(c.name) + ".mov");
    EXPECT_EQ(Run(clip.string() + " --seconds 0.2 --sound " + wav), 2) << c.name;
    EXPECT_FALSE(fs::exists(clip)) << c.name;
  }
  EXPECT_EQ(Run((dir_ / "none.mov").string() + " --sound " + (dir_ / "missing.wav").string()), 2);
}

}  // namespace
