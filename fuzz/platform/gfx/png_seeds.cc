// Seeds for the PNG fuzz target: small images from our own writer, into
// the folder given as the argument.
#include <cstdio>
#include <string>

#include "platform/gfx/image.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using platform::gfx::Image;
  const std::string dir = argv[1];
  bool ok = true;
  int i = 0;
  for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 5}}) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img.SetPixel(x, y, {uint8_t(x * 40), uint8_t(y * 50), uint8_t(x + y), uint8_t(255 - x)});
    std::optional<std::vector<uint8_t>> png = img.EncodePng();
    if (!png) return 1;
    FILE* f = std::fopen((dir + "/seed" + std::to_string(i++) + ".png").c_str(), "wb");
    if (!f) return 1;
    ok &= std::fwrite(png->data(), 1, png->size(), f) == png->size();
    ok &= std::fclose(f) == 0;
  }
  return ok ? 0 : 1;
}
