// Picture files from presenters: JPEG bytes imported as they are, and any
// PNG, JPEG or GIF decoded and imported as a 4-byte-a-pixel image.
#include "documentshare/recordzpdf/pd_picture_page.h"
#include "fuzz/documentshare/recordzpdf/import_fuzz_support.h"
#include "platform/gfx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  importfuzz::Scene scene;
  auto bytes = importfuzz::Exact(data, size);
  AddJpgPageFromMemory(reinterpret_cast<const char*>(bytes.get()), size, scene.doc.get(), &scene.shape);
  // Decoding is the platform's; pictures are kept small so each input
  // stays quick.
  const std::span<const uint8_t> input(bytes.get(), size);
  const auto info = platform::gfx::Image::Sniff(input);
  if (info && int64_t(info->width) * info->height <= 512 * 512) {
    platform::gfx::Image image;
    if (GetCGImageFromImageData(input, &image))
      AddPixMapPageFromCGImage(PDPixelImageOf(image), 0, scene.doc.get(), &scene.shape, 1);
  }
  return 0;
}
