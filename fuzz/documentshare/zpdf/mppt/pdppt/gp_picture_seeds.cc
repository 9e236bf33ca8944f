// Seeds for the picture fill fuzz target: small pictures made by our own
// PNG, JPEG and GIF writers under stretch, tile, crops and adjustments.
#include "fuzz/documentshare/zpdf/mppt/pdppt/gp_picture_fuzz_input.h"
#include "fuzz/seed_writer.h"
#include "platform/gfx/image.h"

// Writes nine seeds, three variants for each of three encodings of one 4 by 3 picture, numbered 0
// to 8 in loop order. Returns 2 on a wrong argument count and 1 at the first seed that cannot be
// written.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  platform::gfx::Image image(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      image.SetPixel(x, y, {uint8_t(60 * x), uint8_t(100 * y), uint8_t(200 - 40 * x), uint8_t(x == 3 ? 128 : 255)});
  // Entries of encoded and kinds are paired by the index i, so a new format must go into both
  // arrays at the same place.
  const std::vector<uint8_t> encoded[] = {*image.EncodePng(), *image.EncodeJpeg(), *image.EncodeGif()};
  const uint8_t kinds[] = {kPptImageFile, kPptJpeg, kPptGif};
  int n = 0;
  for (int i = 0; i < 3; ++i)
    for (int variant = 0; variant < 3; ++variant) {
      gppicturefuzz::Input in;
      // Variants 0 and 1 keep a fixed kind, while variant 2 gives each encoding its own: 2, 3 or
      // 4.
      in.kind = static_cast<uint8_t>(variant == 0 ? 0 : variant == 1 ? 1 : i + 2);
      in.mode = static_cast<uint8_t>(variant == 2 ? 0 : 1);
      in.crop[0] = static_cast<int8_t>(variant == 1 ? -20 : 10);
      in.fillRect[3] = 5;
      in.transparency = static_cast<uint8_t>(variant * 20);
      in.brightness = static_cast<uint8_t>(40 + 10 * variant);
      in.contrast = 60;
      in.key[0] = 60;
      in.key[1] = 100;
      in.effect = static_cast<uint8_t>(variant + 2);
      in.rotation = static_cast<int8_t>(variant * 5);
      in.elapsed = 250;
      in.dataKind = kinds[i];
      in.image = encoded[i];
      const std::vector<uint8_t> bytes = gppicturefuzz::Encode(in);
      if (!fuzzseeds::WriteSeed(argv[1], n++, bytes)) return 1;
    }
  return 0;
}
