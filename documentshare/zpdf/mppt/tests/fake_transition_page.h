// A page for slide-transition tests: it records every step callback,
// copies the rectangles it is asked to show from the work context to a
// screen bitmap, and keeps the work context's picture when a transition
// finishes. A scripted clock and a fixed generator make runs exact.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/mppt/pdtransit_frame.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace transit_test {

namespace gfx = platform::gfx;

// Each read moves the time on by a fixed amount.
class ScriptedClock final : public pdtransit::TransitionClock {
 public:
  explicit ScriptedClock(uint64_t step) : m_step(step) {}
  uint64_t Now() override { return m_now += m_step; }
  void SetStep(uint64_t step) { m_step = step; }
  uint64_t now() const { return m_now; }

 private:
  uint64_t m_now = 0;
  uint64_t m_step;
};

// A bitmap drawing context of the page's size, top-left origin.
struct PageContext {
  PageContext(int width, int height)
      : bitmap(new gfx::BitmapContext(width, height, gfx::BitmapContext::Origin::kTopLeft)),
        gc(bitmap, PDFloatRect{0, 0, float(width), float(height)}, 1) {}
  void Fill(gfx::Color c) {
    bitmap->Save();
    bitmap->SetFillColor(c);
    bitmap->FillRect(gfx::Rect(0, 0, bitmap->width(), bitmap->height()));
    bitmap->Restore();
  }
  gfx::BitmapContext* bitmap;  // owned by gc
  GraphicContext gc;
  GraphicContext* target = &gc;  // what the routines are handed the address of
};

class FakeTransitionPage final : public CPDTransitionPage {
 public:
  struct Call {
    tagPDRect rect;
    unsigned long flags;
  };

  // Size in pixels; the page's twips are 15 times that.
  FakeTransitionPage(GraphicContext* work, int width, int height)
      : screen(width, height, gfx::BitmapContext::Origin::kTopLeft), m_work(work), m_width(width),
        m_height(height) {}

  const tagPDTransition* GetPageTransition() override { return &transition; }
  unsigned short GetPageWidth() override { return static_cast<unsigned short>(m_width * 15); }
  unsigned short GetPageHeight() override { return static_cast<unsigned short>(m_height * 15); }
  using CPDTransitionPage::OnAfterTransitingOneStepCallback;
  unsigned long OnAfterTransitingOneStepCallback(tagPDRect* rect, void*, unsigned long flags) override {
    calls.push_back({*rect, flags});
    if (onCall) onCall(calls.back());
    if ((flags & 8) == 0 && rect->right > rect->left && rect->bottom > rect->top) {
      const gfx::RetainedImage picture = pdtransit::PictureOf(m_work);
      screen.Save();
      screen.SetBlendMode(gfx::BlendMode::kCopy);
      screen.ClipToRect(gfx::Rect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
      gfx::ImageDraw how;
      how.smooth = false;
      screen.DrawImage(gfx::Rect(0, 0, m_width, m_height), picture, how);
      screen.Restore();
    }
    if ((flags & 6) == 6) {
      ++finishes;
      if (auto* bitmap = dynamic_cast<gfx::BitmapContext*>(m_work->GetCurrentGC())) snapshot = bitmap->ToImage();
    }
    return 1;
  }

  // Shapes: the box is recorded as a call; the copy is clipped to the shape.
  unsigned long OnAfterTransitingOneStepCallback(const tagPDTransitionShape& shape, void*,
                                                 unsigned long flags) override {
    calls.push_back({shape.box, flags});
    shapes.push_back(shape);
    if (onCall) onCall(calls.back());
    const gfx::RetainedImage picture = pdtransit::PictureOf(m_work);
    screen.Save();
    screen.SetBlendMode(gfx::BlendMode::kCopy);
    screen.SetAntialias(false);
    screen.BeginPath();
    if (shape.ellipse) {
      // Four quarter curves through the box's edge midpoints.
      const double l = shape.box.left, t = shape.box.top, r = shape.box.right, b = shape.box.bottom;
      const double cx = (l + r) / 2, cy = (t + b) / 2, kx = (r - l) / 2 * 0.5523, ky = (b - t) / 2 * 0.5523;
      screen.MoveTo({r, cy});
      screen.CurveTo({r, cy + ky}, {cx + kx, b}, {cx, b});
      screen.CurveTo({cx - kx, b}, {l, cy + ky}, {l, cy});
      screen.CurveTo({l, cy - ky}, {cx - kx, t}, {cx, t});
      screen.CurveTo({cx + kx, t}, {r, cy - ky}, {r, cy});
    } else if (!shape.points.empty()) {
      screen.MoveTo({double(shape.points[0].x), double(shape.points[0].y)});
      for (const tagPOINT& p : shape.points) screen.LineTo({double(p.x), double(p.y)});
    }
    screen.ClosePath();
    screen.ClipToPath();
    screen.ClipToRect(gfx::Rect(shape.box.left, shape.box.top, shape.box.right - shape.box.left,
                                shape.box.bottom - shape.box.top));
    gfx::ImageDraw how;
    how.smooth = false;
    screen.DrawImage(gfx::Rect(0, 0, m_width, m_height), picture, how);
    screen.Restore();
    return 1;
  }

  // Calls that show a rectangle and do not finish.
  std::vector<tagPDRect> Steps() const {
    std::vector<tagPDRect> out;
    for (const Call& c : calls)
      if ((c.flags & 6) != 6) out.push_back(c.rect);
    return out;
  }

  tagPDTransition transition{};
  // Seen before the call's copy; the screen shows the frame so far.
  std::function<void(const Call&)> onCall;
  gfx::BitmapContext screen;
  gfx::Image snapshot;  // the work context's picture when it finished
  std::vector<Call> calls;
  std::vector<tagPDTransitionShape> shapes;
  int finishes = 0;

 private:
  GraphicContext* m_work;
  int m_width, m_height;
};

// Ticks a read that make every step of a routine of s steps a little over
// one whole step of progress (factor 0.5).
inline uint64_t OneStep(int s) { return static_cast<uint64_t>(50000.0 / s) + 1; }

inline const gfx::Color kOld = gfx::Color::FromRgba8(200, 0, 0);
// The new page's quadrants, so a picture put in the wrong place shows.
inline const gfx::Color kNew[4] = {gfx::Color::FromRgba8(0, 0, 200), gfx::Color::FromRgba8(0, 200, 0),
                                   gfx::Color::FromRgba8(200, 200, 0), gfx::Color::FromRgba8(0, 200, 200)};

// A transition from a red old page to a four-coloured new page, with the
// clock and generator fixed for the scene's life.
struct Scene {
  Scene(int width, int height, uint64_t tick = 1000)
      : work(width, height), next(width, height), page(&work.gc, width, height), clock(tick) {
    work.Fill(kOld);
    const int hw = width / 2, hh = height / 2;  // whole pixels: every pixel opaque
    for (int q = 0; q < 4; ++q) {
      next.bitmap->SetFillColor(kNew[q]);
      next.bitmap->FillRect(gfx::Rect(q % 2 != 0 ? hw : 0, q / 2 != 0 ? hh : 0, width, height));
    }
    page.screen.SetFillColor(kOld);
    page.screen.FillRect(gfx::Rect(0, 0, width, height));
    pdtransit::SetTransitionClock(&clock);
    pdtransit::SetTransitionRandom([this] {
      m_seed = m_seed * 1103515245u + 12345u;
      return static_cast<int>((m_seed >> 16) & 0x7FFF);
    });
  }
  ~Scene() { pdtransit::ResetTransitionHooks(); }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  unsigned char Play(unsigned short code, unsigned char speed = 0, unsigned long image = 1) {
    page.transition.wTransitionCode = code;
    page.transition.bySpeed = speed;
    return TransitSlide(&work.target, &next.target, image, &page, nullptr);
  }
  // The routine alone, on the page rectangle.
  template <class Routine>
  unsigned char Call(Routine routine, unsigned short code, unsigned char speed = 0) {
    tagPDRect rect{0, 0, work.bitmap->width(), work.bitmap->height()};
    return routine(&work.target, &next.target, 1, code, speed, &rect, &page, nullptr);
  }

  gfx::Image NewPage() const { return next.bitmap->ToImage(); }
  gfx::Image Screen() const { return page.screen.ToImage(); }

  PageContext work, next;
  FakeTransitionPage page;
  ScriptedClock clock;

 private:
  uint32_t m_seed = 1;
};

// Pixels that differ between two images of one size, up to a few named.
inline std::string Differences(const gfx::Image& a, const gfx::Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
  std::string out;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.PixelAt(x, y) == b.PixelAt(x, y)) && count++ < 4)
        out += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
  if (count > 4) out += "and " + std::to_string(count - 4) + " more";
  return out;
}

inline bool SameColor(gfx::Image::Pixel p, gfx::Color c) {
  return p.r == static_cast<uint8_t>(c.r * 255 + 0.5) && p.g == static_cast<uint8_t>(c.g * 255 + 0.5) &&
         p.b == static_cast<uint8_t>(c.b * 255 + 0.5) && p.a == 255;
}

}  // namespace transit_test
