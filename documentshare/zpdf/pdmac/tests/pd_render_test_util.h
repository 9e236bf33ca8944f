// Helpers of the renderer tests: a bitmap target at a given zoom and
// view-extent factor, graphics records made in a few lines, and the path a
// recording context was handed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_rendering.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdrendertest {

using platform::gfx::Image;

// A top-left bitmap of w x h device pixels with its GraphicContext and the
// drawing handle that holds it; zoom and extent set for the renderer.
struct BitmapTarget {
  BitmapTarget(int w, int h, double zoom = 1, double ex = 1, double ey = 1)
      : bitmap(w, h, platform::gfx::BitmapContext::Origin::kTopLeft) {
    DvSetZoomFactor(zoom);
    DvSetViewExtFactor(ex, ey);
  }
  ~BitmapTarget() {
    DvSetZoomFactor(1);
    DvSetViewExtFactor(1, 1);
  }
  void* handle() { return &gcPointer; }
  Image Pixels() const { return bitmap.ToImage(); }

  platform::gfx::BitmapContext bitmap;
  GraphicContext gc{&bitmap, PDFloatRect{}, 0};
  GraphicContext* gcPointer = &gc;
};

struct RecordingTarget {
  void* handle() { return &gcPointer; }
  platform::gfx::RecordingContext recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  GraphicContext* gcPointer = &gc;
};

// Renderers made in a test draw through the layer.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { PDInstallGraphicsRenderer(); }
  void TearDown() override { PDSetGraphicsDrawing(nullptr); }
};

inline tagPDColorAlpha Rgba(unsigned char r, unsigned char g, unsigned char b,
                            unsigned char a = 255) {
  return tagPDColorAlpha{r, g, b, a};
}

inline std::unique_ptr<CPDBrush2> SolidBrush(tagPDColorAlpha c) {
  auto b = std::make_unique<CPDBrush2>();
  b->SetColor(c);
  return b;
}

inline std::unique_ptr<CPDPen2> ColourPen(tagPDColorAlpha c, long width) {
  auto p = std::make_unique<CPDPen2>();
  p->SetColor(c);
  p->SetWidth(width);
  return p;
}

inline std::unique_ptr<CPDVector> RectVector(const tagPDRect& r) {
  auto* value = new CPDRect();
  value->SetRect(r);
  auto v = std::make_unique<CPDVector>();
  v->SetRect(value);
  return v;
}

inline CPDGraphicsPath* MakePath(const std::vector<tagPDPoint>& points,
                                 const std::vector<unsigned char>& types) {
  auto* data = new CPDPathData();
  data->SetPoints(static_cast<uint32_t>(points.size()), points.data(), types.data());
  auto* path = new CPDGraphicsPath();
  path->SetPathData(data);
  return path;
}

// The outline as text: M x,y  L x,y  C x,y x,y x,y  Z, space separated.
inline std::string Describe(const PDOutline& outline) {
  std::string s;
  auto pt = [&](platform::gfx::Point p) {
    s += std::to_string(static_cast<long>(p.x)) + "," + std::to_string(static_cast<long>(p.y));
  };
  for (const PDOutline::Element& e : outline.elements()) {
    if (!s.empty()) s += ' ';
    switch (e.op) {
      case PDOutline::Op::kMove: s += 'M'; pt(e.p[0]); break;
      case PDOutline::Op::kLine: s += 'L'; pt(e.p[0]); break;
      case PDOutline::Op::kCurve:
        s += 'C';
        pt(e.p[0]);
        s += ' ';
        pt(e.p[1]);
        s += ' ';
        pt(e.p[2]);
        break;
      case PDOutline::Op::kClose: s += 'Z'; break;
    }
  }
  return s;
}

inline bool Painted(const Image& image, int x, int y) { return image.PixelAt(x, y).a != 0; }

}  // namespace pdrendertest
