// Writes the seed corpus of audio_buffer_fuzz: a set-up for 320-byte frames,
// frames until playing starts and past the largest buffer, pulls into
// buffers larger and smaller than a frame, play times, a clear and timer
// passes; and a frame from another source and one of the wrong size.
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Put(Bytes& b, unsigned v, int n) {
  for (int i = 0; i < n; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}
void Init(Bytes& b, unsigned frame) {
  b.push_back(0);
  Put(b, frame + 16, 2);
  Put(b, 20, 1);
}
void Frame(Bytes& b, unsigned length, unsigned ts, bool other = false) {
  b.push_back(other ? 0x81 : 1);
  Put(b, length, 2);
  for (unsigned i = 0; i < length; ++i) b.push_back((unsigned char)(i * 3 + ts));
  Put(b, ts, 4);
}
void Pull(Bytes& b, unsigned length) {
  b.push_back(2);
  Put(b, length, 2);
}

bool Save(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  Bytes play;
  Init(play, 320);
  play.push_back(4);
  Put(play, 3, 1);
  Put(play, 40, 1);
  for (unsigned i = 0; i < 6; ++i) Frame(play, 320, i * 20);
  play.push_back(6);
  for (unsigned i = 0; i < 8; ++i) Pull(play, i % 2 ? 320 : 100);
  play.push_back(3);
  Put(play, 100, 4);
  Put(play, 90, 4);
  play.push_back(0);
  play.push_back(6);
  play.push_back(5);
  Pull(play, 320);
  Bytes flood;
  Init(flood, 64);
  for (unsigned i = 0; i < 220; ++i) Frame(flood, 64, i * 20);
  Frame(flood, 64, 9999, true);
  Frame(flood, 63, 9999);
  for (unsigned i = 0; i < 50; ++i) Pull(flood, 64);
  flood.push_back(7);
  Put(flood, 1, 1);
  Put(flood, 0, 1);
  return Save(dir + "/play", play) && Save(dir + "/flood", flood) ? 0 : 1;
}
