// Writes the counting Flash movie: mkswf OUT.swf [FRAMES [FPS]].
#include <cstdio>
#include <cstdlib>

#include "platform/base/file_io.h"
#include "tools/mkswf/swf_writer.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: mkswf OUT.swf [FRAMES [FPS]]\n");
    return 2;
  }
  const int frames = argc > 2 ? std::atoi(argv[2]) : 48;
  const double fps = argc > 3 ? std::atof(argv[3]) : 12;
  if (frames < 1 || frames > 10000 || !(fps > 0 && fps <= 120)) {
    std::fprintf(stderr, "mkswf: 1 to 10000 frames, at more than 0 and at most 120 a second\n");
    return 2;
  }
  const std::vector<uint8_t> movie = mkswf::CountingMovie(frames, fps);
  if (!platform::WriteFileAtomically(argv[1], movie, 0644)) {
    std::fprintf(stderr, "mkswf: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
