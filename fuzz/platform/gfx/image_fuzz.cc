// Image bytes from outside (recordings, documents) through the sniffing
// reader for PNG, JPEG and GIF; what decodes is drawn and written back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::gfx::Image;
  const std::span<const uint8_t> bytes(data, size);
  (void)Image::Sniff(bytes);
  // Each reader on its own, so a sniff mistake cannot hide a reader's.
  (void)Image::FromJpegData(bytes);
  (void)Image::FromGifData(bytes);
  std::optional<Image> img = Image::FromData(bytes);
  if (!img) return 0;
  platform::gfx::BitmapContext ctx(16, 16);
  ctx.DrawImage(platform::gfx::Rect(0, 0, 16, 16), *img);
  if (uint64_t(img->width()) * uint64_t(img->height()) <= 4096) {
    (void)img->EncodeJpeg();
    (void)img->EncodeGif();
  }
  return 0;
}
