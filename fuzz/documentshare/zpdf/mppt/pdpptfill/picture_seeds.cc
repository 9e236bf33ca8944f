// Writes the picture fuzz target's seed corpus: pictures of every kind
// made by the layer's own encoders and plain buffers.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "fuzz/documentshare/zpdf/mppt/pdpptfill/fill_fuzz_input.h"
#include "platform/gfx/image.h"

namespace {

// Returns true only if the whole buffer was written and the close succeeded, as closing may flush
// the last bytes.
bool Save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Takes the output directory as its first argument and returns 1 without it. A failed save does
// not stop the later ones, but it does make the exit code 1.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string pictures = argv[1];
  using platform::gfx::Image;
  Image img(6, 4);
  // The largest values, 40 * 5 = 200 and 60 * 3 = 180, still fit in a byte.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) img.SetPixel(x, y, {uint8_t(40 * x), uint8_t(60 * y), 200, 255});
  bool ok = true;
  ok &= Save(pictures, "png", pdpptfillfuzz::WritePicture(kPptImageFile, 6, 4, 32, img.EncodePng().value()));
  ok &= Save(pictures, "jpeg", pdpptfillfuzz::WritePicture(kPptJpeg, 6, 4, 24, img.EncodeJpeg().value()));
  ok &= Save(pictures, "gif", pdpptfillfuzz::WritePicture(kPptGif, 6, 4, 8, img.EncodeGif().value()));
  // Exactly 96 bytes, four for each of the 6 x 4 pixels.
  std::vector<uint8_t> raw(6 * 4 * 4, 0x7F);
  ok &= Save(pictures, "raw32", pdpptfillfuzz::WritePicture(0xFF, 6, 4, 32, raw));
  // Claims 6 x 4 pixels but carries three bytes, to start the fuzzer on a buffer much shorter than
  // its dimensions need.
  ok &= Save(pictures, "raw24_short", pdpptfillfuzz::WritePicture(0xFF, 6, 4, 24, {1, 2, 3}));
  return ok ? 0 : 1;
}
