// Small clips of each kind the movie files meet, written by mkclip.
#include <string>

#include "tools/mkclip/clip_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  mkclip::ClipOptions o;
  o.width = 32;
  o.height = 32;
  o.fps = 10;
  o.seconds = 0.3;
  o.sample_rate = 8000;
  o.channels = 1;
  bool ok = true;
  for (const char* name : {"clip.mov", "clip.avi", "clip.mkv"}) ok &= mkclip::WriteClip(folder + "/" + name, o);
  // MPEG-2 pictures, whose sequence header gives the encoded rate.
  mkclip::ClipOptions mpeg = o;
  mpeg.mpeg2 = true;
  mpeg.audio = false;
  mpeg.fps = 25;
  mpeg.time_scale = 600;
  ok &= mkclip::WriteClip(folder + "/mpeg2.mp4", mpeg);
  o.video = false;
  ok &= mkclip::WriteClip(folder + "/tone.wav", o);
  return ok ? 0 : 1;
}
