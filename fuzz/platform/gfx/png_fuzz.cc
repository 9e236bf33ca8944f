// PNG bytes from outside (recordings, resources) through the image reader;
// what decodes is drawn and written back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::gfx::Image;
  std::optional<Image> img = Image::FromPngData(std::span<const uint8_t>(data, size));
  if (!img) return 0;
  platform::gfx::BitmapContext ctx(16, 16);
  ctx.DrawImage(platform::gfx::Rect(0, 0, 16, 16), *img);
  (void)img->EncodePng();
  return 0;
}
