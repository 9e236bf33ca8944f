// mkclip OUT [--size WxH] [--fps N] [--seconds S] [--tone HZ] [--no-audio]
//        [--no-video] [--sar N:D] [--mpeg2] [--timescale N]
// Writes a test clip: MPEG-4 pictures whose colour codes the frame number,
// and a sine tone; the container follows OUT's extension (.mov, .mp4, .avi,
// .mkv, .wav, ...).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/mkclip/clip_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mkclip OUT [--size WxH] [--fps N] [--seconds S] [--tone HZ] "
                         "[--no-audio] [--no-video] [--sar N:D] [--mpeg2] [--timescale N]\n");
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
