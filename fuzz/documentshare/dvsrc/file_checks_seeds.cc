// Seeds for the file checks target: a stored-document header of the size
// it claims, the four picture signatures and a 2 x 2 thumbnail.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  std::vector<uint8_t> hmf = {'Z', 'P', 'D', 'F', 14, 0, 0, 24, 0, 0, 0};
  hmf.resize(24, 0);
  Save(dir, "hmf", hmf);
  Save(dir, "gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
  Save(dir, "png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  Save(dir, "jpeg", {0xFF, 0xD8, 0xFF, 0xE0});
  Save(dir, "bmp", {'B', 'M', 30, 0, 0, 0});
  std::vector<uint8_t> thumb(40, 0);
  thumb[0] = 2, thumb[4] = 2, thumb[16] = 8;
  thumb.resize(40 + 16, 0x7F);
  Save(dir, "thumbnail", thumb);
  return 0;
}
