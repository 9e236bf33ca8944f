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
  o.video = false;
  ok &= mkclip::WriteClip(folder + "/tone.wav", o);
  return ok ? 0 : 1;
}
