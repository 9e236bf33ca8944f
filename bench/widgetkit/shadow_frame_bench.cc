// Redrawing an 800 x 600 shadow window's frame at an unchanged size and
// style, against drawing one 800 x 600 picture into the same bitmap: the
// frame is made once per size and style, so a redraw should cost about
// one picture.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"
#include "platform/ui/view_image.h"
#include "widgetkit/country_source_data.h"
#include "widgetkit/popups/rovanta_shadow_window.h"

namespace {

// A frame picture of the library's slicing in a private folder.
class FramePicture {
 public:
  FramePicture() {
    char dir[] = "/tmp/qvx-wkbench-XXXXXX";
    if (mkdtemp(dir)) folder_ = dir;
    platform::gfx::Image img(70, 70);
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 70; ++x)
        img.SetPixel(x, y, x > 10 && x < 60 && y > 10 && y < 60 ? platform::gfx::Image::Pixel{255, 255, 255, 255}
                                                               : platform::gfx::Image::Pixel{0, 0, 0, 40});
    img.WritePngFile(folder_ + "/bg_audio_dialog_witharrow.png");
    CountrySourceData::SetResourceFolder(folder_);
  }
  ~FramePicture() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::string folder_;
};

void BM_ShadowFrameRedraw800x600(benchmark::State& state) {
  FramePicture picture;
  RovantaShadowWindowContentView view(platform::gfx::Rect(0, 0, 800, 600));
  view.setRvStyleMask(0x03);
  platform::gfx::BitmapContext bitmap(800, 600);
  view.Draw(bitmap, view.bounds());  // the first drawing makes the frame
  for (auto _ : state) {
    view.Draw(bitmap, view.bounds());
    benchmark::ClobberMemory();
  }
  state.counters["frames_made"] = view.frames_made();
}
BENCHMARK(BM_ShadowFrameRedraw800x600);

void BM_Image800x600(benchmark::State& state) {
  platform::gfx::Image img(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) img.SetPixel(x, y, {255, 255, 255, uint8_t(x % 2 ? 255 : 200)});
  auto image = platform::ui::ViewImage::FromImage(img);
  platform::gfx::BitmapContext bitmap(800, 600);
  image->Draw(bitmap, platform::gfx::Rect(0, 0, 800, 600), {}, platform::ui::ViewImage::Operation::kSourceOver, 1.0);
  for (auto _ : state) {
    image->Draw(bitmap, platform::gfx::Rect(0, 0, 800, 600), {}, platform::ui::ViewImage::Operation::kSourceOver, 1.0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Image800x600);

}  // namespace
