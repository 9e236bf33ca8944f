// Writes the fill record fuzz target's seed corpus: one record of each
// kind over a triangle, pictures made by the layer's own encoder.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "fuzz/documentshare/zpdf/mppt/pdpptfill/fill_fuzz_input.h"
#include "platform/gfx/image.h"

namespace {

// Closes the file even after a short write, and counts a failed close as a failure because
// buffered bytes may be flushed only then. The directory must already exist, since fopen does not
// create it.
bool Save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string fills = argv[1];
  using platform::gfx::Image;
  Image img(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) img.SetPixel(x, y, {uint8_t(40 * x), uint8_t(60 * y), 200, 255});
  bool ok = true;
  const std::vector<tagPOINT> tri = {{0, 0}, {20, 0}, {10, 15}};
  // Origin (2, 3), box 20 x 16, no angle.
  const uint8_t box[] = {2, 3, 20, 16, 0, 0, 0, 0};
  // The kind byte is the fill kind plus 2, so 0 to 17 writes files kind-2 to kind15. The top bit
  // stays clear, which keeps these seeds in pixel mode.
  for (uint8_t kind = 0; kind <= 17; ++kind) {
    std::vector<uint8_t> tail;
    if (kind == 15) {
      // Stops are written in their in-memory layout because the target casts the tail back to the
      // same struct; a layout change means regenerating this seed.
      const tagPDPptgs stops[] = {{0x0000FF, 0, 0}, {0xFF0000, 0.5f, 100}};
      tail.assign(reinterpret_cast<const uint8_t*>(stops), reinterpret_cast<const uint8_t*>(stops) + sizeof(stops));
    } else if (kind == 6 || kind == 8 || kind == 12 || kind == 14 || kind == 16) {
      tail = img.EncodePng().value();
    }
    ok &= Save(fills, "kind" + std::to_string(kind - 2), pdpptfillfuzz::WriteFill(kind, box, sizeof(box), tri, tail));
  }
  return ok ? 0 : 1;
}
