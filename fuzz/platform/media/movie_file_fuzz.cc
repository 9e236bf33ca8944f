// Arbitrary bytes as a movie file: open, read what it holds, decode the
// first picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/movie_file.h"

extern "C" {
#include <libavutil/mem.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A mutated size field asks FFmpeg for blocks as large as it says; cap
  // them so the campaign measures our code, not the machine's memory.
  static const bool capped = (av_max_alloc(32u << 20), true);
  (void)capped;
  auto movie = platform::media::MovieFile::OpenMemory(std::vector<uint8_t>(data, data + size));
  if (!movie) return 0;
  (void)movie->Duration();
  (void)movie->NaturalSize();
  (void)movie->FrameRate();
  (void)movie->Tracks();
  platform::gfx::Image picture;
  movie->PictureAt(platform::media::TimeValue{0, 1000}, picture);
  return 0;
}
