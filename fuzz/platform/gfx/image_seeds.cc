// Seeds for the image fuzz target: small PNG, JPEG and GIF images from our
// own writers, into the folder given as the argument.
#include <cstdio>
#include <string>

#include "platform/gfx/image.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using platform::gfx::Image;
  const std::string dir = argv[1];
  bool ok = true;
  int i = 0;
  auto put = [&](const std::optional<std::vector<uint8_t>>& bytes, const char* ext) {
    if (!bytes) return false;
    FILE* f = std::fopen((dir + "/seed" + std::to_string(i++) + ext).c_str(), "wb");
    if (!f) return false;
    bool good = std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
    return std::fclose(f) == 0 && good;
  };
  for (auto [w, h] : {std::pair{1, 1}, std::pair{9, 3}, std::pair{17, 17}}) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img.SetPixel(x, y,
                     {uint8_t(x * 14), uint8_t(y * 15), uint8_t(x ^ y), uint8_t(x ? 255 : 0)});
    ok &= put(img.EncodePng(), ".png");
    ok &= put(img.EncodeJpeg(80), ".jpg");
    ok &= put(img.EncodeGif(), ".gif");
  }
  return ok ? 0 : 1;
}
