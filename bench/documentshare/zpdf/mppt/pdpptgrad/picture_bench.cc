// A picture fill of a 2-Mpixel JPEG with a duotone effect and a brightness
// shift, into a box of the picture's size and into one of half its size,
// against decoding the same JPEG.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

const std::vector<uint8_t>& Jpeg() {
  static const std::vector<uint8_t> bytes = [] {
    platform::gfx::Image img(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        img.SetPixel(x, y, {uint8_t(x * 255 / kWidth), uint8_t(y * 255 / kHeight), uint8_t((x ^ y) & 0xFF), 255});
    return img.EncodeJpeg(85).value();
  }();
  return bytes;
}

void Fill(benchmark::State& state, int boxWidth, int boxHeight) {
  std::vector<uint8_t> bytes = Jpeg();
  platform::gfx::BitmapContext page(boxWidth, boxHeight, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&page, PDFloatRect{0, 0, float(boxWidth), float(boxHeight)}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  std::unique_ptr<PDMutablePath> region(CreateRectRgn(0, 0, boxWidth, boxHeight));
  tagPDPptXMLPicFill fill{};
  fill.picture = {{}, kWidth, kHeight, 24, kPptJpeg, static_cast<uint32_t>(bytes.size()), bytes.data()};
  fill.brightness = 70;
  fill.contrast = 60;
  fill.mode = 1;
  fill.effect = 4;
  fill.effectData.duotone[0] = 0x402000;
  fill.effectData.duotone[1] = 0xF0E0FF;
  for (auto _ : state) {
    page.Save();
    PDAddPath(page, *region);
    benchmark::DoNotOptimize(
        pdpptwin::FillPicture(&gc, region.get(), {0, 0}, {boxWidth, boxHeight}, 0, {0, 0}, &fill));
    page.Restore();
  }
  DvSetCurrentGC(nullptr);
}

void BM_PictureFill(benchmark::State& state) { Fill(state, kWidth, kHeight); }
BENCHMARK(BM_PictureFill)->Unit(benchmark::kMillisecond);

// Halving the picture runs the layer's smoothing filter over every pixel.
void BM_PictureFillHalved(benchmark::State& state) { Fill(state, kWidth / 2, kHeight / 2); }
BENCHMARK(BM_PictureFillHalved)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Jpeg();
  for (auto _ : state) benchmark::DoNotOptimize(platform::gfx::Image::FromJpegData(bytes));
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

// What the layer alone takes: decoding the picture and drawing it unchanged,
// clipped to the region as the fill is.
void BM_DecodeClipAndDraw(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Jpeg();
  platform::gfx::BitmapContext page(kWidth, kHeight, platform::gfx::BitmapContext::Origin::kTopLeft);
  for (auto _ : state) {
    std::optional<platform::gfx::Image> img = platform::gfx::Image::FromJpegData(bytes);
    page.Save();
    std::unique_ptr<PDMutablePath> region(CreateRectRgn(0, 0, kWidth, kHeight));
    PDAddPath(page, *region);
    page.ClipToPath();
    page.DrawImage(platform::gfx::Rect(0, 0, kWidth, kHeight), *img);
    page.Restore();
  }
}
BENCHMARK(BM_DecodeClipAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
