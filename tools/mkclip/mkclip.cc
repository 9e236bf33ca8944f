// mkclip OUT [--size WxH] [--fps N] [--seconds S] [--tone HZ] [--no-audio]
//        [--no-video] [--sar N:D] [--mpeg2] [--timescale N] [--sound WAV]
// Writes a test clip: MPEG-4 pictures whose colour codes the frame number,
// and a sine tone; the container follows OUT's extension (.mov, .mp4, .avi,
// .mkv, .wav, ...). --sound puts the WAV file's sound (its channels mixed
// to one, at its own rate) in the clip's sound track in place of the tone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/wav_format.h"
#include "tools/mkclip/clip_writer.h"

namespace {

// The WAV file's sound mixed to one channel, and its rate.
bool ReadSound(const char* path, mkclip::ClipOptions& o, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "cannot read the file";
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  platform::audio::WavData wav;
  if (!platform::audio::ParseWav(bytes, wav, why)) return false;
  const int channels = static_cast<int>(wav.format.channels);
  if (channels <= 0 || wav.format.sample_rate == 0 || wav.format.sample_rate > 384000) {
    *why = "no channels, or a rate outside 1 to 384000 Hz";
    return false;
  }
  o.sample_rate = static_cast<int>(wav.format.sample_rate);
  o.sound.assign(wav.samples.size() / static_cast<size_t>(channels), 0.0f);
  for (size_t f = 0; f < o.sound.size(); ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += wav.samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)];
    o.sound[f] = sum / static_cast<float>(channels);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mkclip OUT [--size WxH] [--fps N] [--seconds S] [--tone HZ] "
                         "[--no-audio] [--no-video] [--sar N:D] [--mpeg2] [--timescale N] [--sound WAV]\n");
    return 2;
  }
  mkclip::ClipOptions o;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--size" && std::sscanf(v, "%dx%d", &o.width, &o.height) == 2) {
      ++i;
    } else if (a == "--fps") {
      o.fps = std::atoi(v);
      ++i;
    } else if (a == "--seconds") {
      o.seconds = std::atof(v);
      ++i;
    } else if (a == "--tone") {
      o.tone_hz = std::atof(v);
      ++i;
    } else if (a == "--timescale") {
      o.time_scale = std::atoi(v);
      ++i;
    } else if (a == "--sound" && i + 1 < argc) {
      std::string why;
      if (!ReadSound(v, o, &why)) {
        std::fprintf(stderr, "mkclip: %s: %s\n", v, why.c_str());
        return 2;
      }
      ++i;
    } else if (a == "--mpeg2") {
      o.mpeg2 = true;
    } else if (a == "--sar" && std::sscanf(v, "%d:%d", &o.sar_num, &o.sar_den) == 2) {
      ++i;
    } else if (a == "--no-audio") {
      o.audio = false;
    } else if (a == "--no-video") {
      o.video = false;
    } else {
      std::fprintf(stderr, "mkclip: cannot read %s\n", a.c_str());
      return 2;
    }
  }
  if (o.width <= 0 || o.height <= 0 || o.width % 2 || o.height % 2 || o.fps <= 0 || o.seconds <= 0) {
    std::fprintf(stderr, "mkclip: sizes must be even and positive, fps and seconds positive\n");
    return 2;
  }
  std::string error;
  if (!mkclip::WriteClip(argv[1], o, &error)) {
    std::fprintf(stderr, "mkclip: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
