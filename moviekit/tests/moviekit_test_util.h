// Helpers for the framework's view tests: solid images, an offscreen
// window to put views in, and its drawing recorded or snapshotted.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/view_image.h"
#include "platform/ui/window.h"

namespace moviekit_testing {

using Pixel = platform::gfx::Image::Pixel;
inline constexpr Pixel kRed{255, 0, 0, 255};
inline constexpr Pixel kGreen{0, 255, 0, 255};
inline constexpr Pixel kBlue{0, 0, 255, 255};
inline constexpr Pixel kWhite{255, 255, 255, 255};
inline constexpr Pixel kGrey{128, 128, 128, 255};
inline constexpr Pixel kNone{0, 0, 0, 0};

// An image of w x h pixels coloured by f(x, y), y up from the bottom row.
template <typename F>
platform::ui::ViewImage::Ptr MakeImage(int w, int h, F f) {
  platform::gfx::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, h - 1 - y, f(x, y));
  return platform::ui::ViewImage::FromImage(img);
}
inline platform::ui::ViewImage::Ptr Solid(int w, int h, Pixel p) {
  return MakeImage(w, h, [p](int, int) { return p; });
}
// The pixel of an image whose bottom-left corner is (x, y), y up.
inline Pixel ImageAt(const platform::ui::ViewImage& image, int x, int y) {
  const platform::gfx::Image& px = image.pixels();
  return px.PixelAt(x, px.height() - 1 - y);
}

// A window of w x h on a manual clock, text 6 points a character at 12.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    window_ = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {200, 100});
  }
  void TearDown() override {
    window_.reset();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::RunLoop::ResetForTesting();
  }
  template <typename T>
  T* Add(const platform::gfx::Rect& frame) {
    return static_cast<T*>(window_->content_view().AddSubview(std::make_unique<T>(frame)));
  }
  void Mouse(platform::ui::MouseEvent::Type type, platform::gfx::Point at, int clicks = 1,
             platform::ui::MouseEvent::Button button = platform::ui::MouseEvent::Button::kPrimary) {
    platform::ui::MouseEvent e;
    e.type = type;
    e.location = at;
    e.click_count = clicks;
    e.button = button;
    window_->DispatchMouseEvent(e);
  }
  std::vector<platform::gfx::RecordingContext::Op> Ops(platform::gfx::RecordingContext::OpKind kind) {
    platform::gfx::RecordingContext rec;
    window_->Draw(rec, platform::gfx::Rect(0, 0, window_->size().width, window_->size().height));
    return rec.OpsOfKind(kind);
  }
  Pixel At(int x, int y) { return window_->Snapshot().PixelAt(x, y); }
  void Advance(double seconds) {
    platform::RunLoop::Current().RunFor(
        std::chrono::round<platform::Duration>(std::chrono::duration<double>(seconds)));
  }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
  std::unique_ptr<platform::ui::Window> window_;
};

}  // namespace moviekit_testing

namespace platform::gfx {
inline void PrintTo(const Image::Pixel& p, std::ostream* os) {
  *os << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}
}  // namespace platform::gfx
