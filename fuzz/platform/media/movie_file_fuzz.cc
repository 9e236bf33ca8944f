// Arbitrary bytes as a movie file: open, read what it holds, decode the
// first picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/movie_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto movie = platform::media::MovieFile::OpenMemory(std::vector<uint8_t>(data, data + size));
  if (!movie) return 0;
  (void)movie->Duration();
  (void)movie->NaturalSize();
  (void)movie->FrameRate();
  platform::gfx::Image picture;
  movie->PictureAt(platform::media::TimeValue{0, 1000}, picture);
  return 0;
}
