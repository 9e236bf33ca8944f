// Pixel helpers for the widget tests: a y-up bitmap that is the current
// context while it lives, read back at user-space points.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/image.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/window.h"
#include "platform/ui/current_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_image.h"
#include "platform/ui/window_system.h"
#include "widgetkit/country_source_data.h"

namespace widgetkit_testing {

using Pixel = platform::gfx::Image::Pixel;

inline constexpr Pixel kRed{255, 0, 0, 255};
inline constexpr Pixel kGreen{0, 255, 0, 255};
inline constexpr Pixel kBlue{0, 0, 255, 255};
inline constexpr Pixel kWhite{255, 255, 255, 255};
inline constexpr Pixel kBlack{0, 0, 0, 255};
inline constexpr Pixel kNone{0, 0, 0, 0};

class Canvas {
 public:
  Canvas(int w, int h) : bitmap_(w, h), current_(&bitmap_) {}
  platform::gfx::BitmapContext& context() { return bitmap_; }
  // The pixel whose bottom-left corner is (x, y), y up.
  Pixel At(int x, int y) const { return bitmap_.ToImage().PixelAt(x, bitmap_.height() - 1 - y); }

 private:
  platform::gfx::BitmapContext bitmap_;
  platform::ui::ScopedCurrentContext current_;
};

// An image of w x h pixels coloured by f(x, y), y up from the bottom row.
template <typename F>
platform::ui::ViewImage::Ptr MakeImage(int w, int h, F f) {
  platform::gfx::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, h - 1 - y, f(x, y));
  return platform::ui::ViewImage::FromImage(img);
}

// The pixel of an image whose bottom-left corner is (x, y), y up.
inline Pixel ImageAt(const platform::ui::ViewImage& image, int x, int y) {
  const platform::gfx::Image& px = image.pixels();
  return px.PixelAt(x, px.height() - 1 - y);
}

// The offscreen world a popup test runs in while it lives: a fresh window
// system, the run loop on a manual clock, text measured advance_em of its
// size a character (lines as high as the size), and a screen of the
// test's own size (its visible part the same unless set); all put back
// when it goes.
class PopupWorld {
 public:
  explicit PopupWorld(const platform::gfx::Rect& screen, double advance_em = 0.5) : measurer(advance_em) {
    platform::ui::WindowSystem::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock);
    platform::gfx::TextMeasurer::SetCurrent(&measurer);
    platform::ui::Screen::SetFrameForTesting(screen);
  }
  ~PopupWorld() {
    platform::RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::ui::Screen::SetFrameForTesting(platform::gfx::Rect());
    platform::ui::Screen::SetVisibleFrameForTesting(platform::gfx::Rect());
  }
  PopupWorld(const PopupWorld&) = delete;
  PopupWorld& operator=(const PopupWorld&) = delete;
  platform::ManualClock clock;
  platform::gfx::FixedTextMeasurer measurer;
};

// A private folder that stands for the library's pictures while it lives;
// Put writes a w x h picture of one colour into it as NAME.png.
class ScopedResourceFolder {
 public:
  ScopedResourceFolder() : before_(CountrySourceData::ResourceFolder()) {
    char dir[] = "/tmp/qvx-wkart-XXXXXX";
    if (mkdtemp(dir)) path_ = dir;
    CountrySourceData::SetResourceFolder(path_);
  }
  ~ScopedResourceFolder() {
    CountrySourceData::SetResourceFolder(before_);
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScopedResourceFolder(const ScopedResourceFolder&) = delete;
  ScopedResourceFolder& operator=(const ScopedResourceFolder&) = delete;
  bool Put(const std::string& name, int w, int h, Pixel colour) const {
    platform::gfx::Image img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.SetPixel(x, y, colour);
    return img.WritePngFile(path_ + "/" + name + ".png");
  }
  const std::string& path() const { return path_; }

 private:
  std::string before_, path_;
};

// An offscreen window of 200 x 100 to put controls in, drive with the
// mouse and record.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {200, 100});
  }
  template <typename T>
  T* Add(const platform::gfx::Rect& frame) {
    return static_cast<T*>(window_->content_view().AddSubview(std::make_unique<T>(frame)));
  }
  void Mouse(platform::ui::MouseEvent::Type type, platform::gfx::Point at) {
    platform::ui::MouseEvent e;
    e.type = type;
    e.location = at;
    window_->DispatchMouseEvent(e);
  }
  // The window's drawing ops of one kind, in order.
  std::vector<platform::gfx::RecordingContext::Op> Ops(platform::gfx::RecordingContext::OpKind kind) {
    platform::gfx::RecordingContext rec;
    window_->Draw(rec, platform::gfx::Rect(0, 0, 200, 100));
    std::vector<platform::gfx::RecordingContext::Op> out;
    for (const auto& op : rec.ops())
      if (op.kind == kind) out.push_back(op);
    return out;
  }
  std::unique_ptr<platform::ui::Window> window_;
};

// The same with text measured 6 points a character at 12 points (lines
// 12 high), whatever fonts are installed.
class FixedTextWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    WindowTest::SetUp();
  }
  void TearDown() override {
    window_.reset();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
  }
  platform::gfx::FixedTextMeasurer fixed_;
};

}  // namespace widgetkit_testing

namespace platform::gfx {
inline void PrintTo(const Image::Pixel& p, std::ostream* os) {
  *os << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}
}  // namespace platform::gfx
