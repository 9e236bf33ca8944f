// Seeds for the movie reader's target: movies of our writer, of both
// script machines, with and without scripts, and one compressed.
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "fuzz/seed_writer.h"
#include "tools/mkswf/swf_writer.h"

namespace {

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& movie) {
  std::vector<uint8_t> out(movie.begin(), movie.begin() + 8);
  out[0] = 'C';
  uLongf room = compressBound(uLong(movie.size()));
  std::vector<uint8_t> body(room);
  if (compress2(body.data(), &room, movie.data() + 8, uLong(movie.size() - 8), 9) != Z_OK) return {};
  out.insert(out.end(), body.begin(), body.begin() + room);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::vector<uint8_t> counting = mkswf::CountingMovie(4, 12);
  bool ok = fuzzseeds::WriteSeed(argv[1], 0, counting);
  ok = fuzzseeds::WriteSeed(argv[1], 1, Compressed(counting)) && ok;
  ok = fuzzseeds::WriteSeed(argv[1], 2, mkswf::CountingMovie(4, 12, 320, 240, true)) && ok;
  ok = fuzzseeds::WriteSeed(argv[1], 3, mkswf::EnterFrameCountingMovie()) && ok;
  ok = fuzzseeds::WriteSeed(argv[1], 4, mkswf::ScriptCountingTimelineMovie(4)) && ok;
  return ok ? 0 : 1;
}
