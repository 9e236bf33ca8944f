// Seeds for the text drawing fuzz target: both roads, a turned and a
// scaled string, advances with a tab, right to left.
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Save(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const std::vector<unsigned char> ab = {'A', 0, 'B', 0, 'A', 0};
  struct Seed {
    const char* name;
    std::vector<unsigned char> head;
    std::vector<unsigned char> tail;
  } seeds[] = {
      {"plain", {0x08, 0x12, 0, 0, 16, 16, 0, 0}, {}},
      {"turned", {0x08, 0x42, 0x84, 0x03, 16, 16, 50, 0}, {}},
      {"scaled", {0x05, 0x22, 0x84, 0x03, 32, 24, 0, 0}, {}},
      {"advances", {0x30, 0x12, 0, 0, 16, 16, 0, 99}, {0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0}},
      {"rtl mono", {0x82, 0x11, 0, 0, 16, 16, 0, 0}, {}},
  };
  int n = 0;
  for (const Seed& s : seeds) {
    std::vector<unsigned char> bytes = s.head;
    std::vector<unsigned char> text = ab;
    if (std::string(s.name) == "advances") text[2] = '\t';
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), s.tail.begin(), s.tail.end());
    Save(dir + "/" + s.name, bytes);
    ++n;
  }
  // Two turned glyphs on the scaled road with advances that spread them
  // over a box of hundreds of megabytes: slow until the bitmap was bounded
  // by what the device shows.
  Save(dir + "/huge advances", {0x5D, 0x22, 0x78, 0x03, 0x20, 0x18, 0, 0, 'A', 0, 'B', 0, 0, 0xFA, 0, 0, 0, 0, 0, 0,
                                'T', 'A', 0});
  return n > 0 ? 0 : 1;
}
