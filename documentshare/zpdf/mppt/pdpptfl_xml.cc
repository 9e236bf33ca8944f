// XML gradient fills: linear and circle gradients as the layer's shadings,
// rectangle and path gradients as triangles shaded from a focus point in an
// off-screen bitmap drawn once into the shape.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdmac/pd_triangle_fill.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/context.h"
#include "platform/gfx/image.h"

namespace pdpptwin {
namespace {

// Used just for the turned branch of ThroughBitmap, where the image has to follow the rotated
// context; the upright branch draws with the default options.
platform::gfx::ImageDraw Follow() {
  platform::gfx::ImageDraw how;
  how.follow_transform = true;
  return how;
}

using platform::gfx::BitmapContext;
using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Gradient;
using platform::gfx::Image;
using platform::gfx::Point;

// Reinterprets the points in place instead of copying them, so tagPOINT and tagGemIntPoint must
// keep the same memory layout. A change to either struct breaks each rotation and bounds call that
// goes through here.
const tagGemIntPoint* G(const tagPOINT* p) { return reinterpret_cast<const tagGemIntPoint*>(p); }

// Two deleters are needed because two allocators are in play: the stop arrays come from
// PDAllocMem, while the point arrays returned by RotatePointByDegree are released with std::free.
// Swapping them would hand memory to the wrong heap.
struct FreeMem {
  void operator()(void* p) const { PDFreeMem(p); }
};
struct FreeGem {
  void operator()(tagGemIntPoint* p) const { std::free(p); }
};

// Truncated toward zero and kept inside 32 bits.
int32_t Trunc(double v) {
  // NaN is the one value unequal to itself. It is caught first because it would pass both range
  // tests below and reach the cast, and casting NaN or an out-of-range double to an integer is
  // undefined behaviour.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

struct Box {
  int32_t x, y, w, h;
};

// BoundBox takes the origin and size by pointer and overwrites them, so the box is copied into o
// and s first and the result is read back from the same variables.
Box TurnedBounds(Box b, float rotation, tagPOINT center) {
  tagGemIntPoint o{b.x, b.y}, s{b.w, b.h};
  BoundBox(&o, &s, rotation, G(&center));
  return {o.x, o.y, s.x, s.y};
}

// The stops sorted into the layer's gradient.
struct Stops {
  // Parallel arrays: stop i has its position in locations[i] and its four colour values in
  // components[4 * i] to components[4 * i + 3]. Anything that reorders one must reorder the other.
  std::unique_ptr<float, FreeMem> components, locations;
  unsigned long count = 0;
};
bool MakeStops(const tagPDPptXMLGradFill* fill, Stops* out) {
  float* c = nullptr;
  float* l = nullptr;
  if (!GenerateColorAndPositionArr(fill, &c, &l, out->count)) return false;
  out->components.reset(c);
  out->locations.reset(l);
  // The last index is inclusive. The subtraction cannot wrap, because GenerateColorAndPositionArr
  // has already failed for a count of zero; a single stop gives the range 0 to 0, which the sort
  // leaves alone.
  QuickSort(l, c, 0, out->count - 1);
  return true;
}
// Copies the stops, so the gradient does not depend on the arrays afterwards. Of the callers here,
// the radial fill alone asks for the end to be extended.
Gradient LayerGradient(const Stops& s, bool extendEnd) {
  Gradient g;
  const float* c = s.components.get();
  for (unsigned long i = 0; i < s.count; ++i) {
    g.stops.push_back({double(s.locations.get()[i]), Color{c[4 * i], c[4 * i + 1], c[4 * i + 2], c[4 * i + 3]}});
  }
  g.extend_end = extendEnd;
  return g;
}

// The inset focus rectangle of the box, as stored (16-bit).
struct Focus {
  int16_t x1, y1, x2, y2;
};
// Each percentage is an inset from its own side. For x = 0, w = 200, left = 30 and right = 50, x1
// is 60 and x2 is 200 - 100 = 100. The edges are truncated to whole units and then narrowed to 16
// bits.
Focus FocusRect(Box b, const tagPDPptFillRect& f) {
  const float x = float(b.x), y = float(b.y), w = float(b.w), h = float(b.h);
  Focus r;
  r.y1 = static_cast<int16_t>(Trunc(y + h * float(f.top) / 100));
  r.x1 = static_cast<int16_t>(Trunc(x + w * float(f.left) / 100));
  r.x2 = static_cast<int16_t>(Trunc(x + w - w * float(f.right) / 100));
  r.y2 = static_cast<int16_t>(Trunc(y + h - h * float(f.bottom) / 100));
  // Insets that add up to more than 100 cross over. With w = 200, left = 80 and right = 40, x1 is
  // 160 but x2 would be 120, so x2 is pulled to 160 and the rectangle collapses onto its left
  // edge. The sum is taken in 64 bits so that large insets cannot overflow it.
  if (int64_t(f.left) + f.right > 100 && f.left > f.right) r.x2 = r.x1;
  if (int64_t(f.top) + f.bottom > 100 && f.top > f.bottom) r.y2 = r.y1;
  return r;
}

tagPOINT Apex(Box b, const tagPDPptXMLGradFill* fill) {
  tagPOINT p{};
  CalRctangleCenter({b.x, b.y}, {b.w, b.h}, fill, nullptr, 0, p);
  return p;
}

// The part of a w x h image drawn into dst (user space; its top row at dst's
// max y when topAtMax, else at its min y) that lies within clip, in image
// pixels from the top left with a margin that keeps the cut edges out of
// sight, and the rectangle that part goes to.
struct Window {
  int64_t x = 0, y = 0, w = 0, h = 0;
  platform::gfx::Rect dst;
};
// For a 1000 x 1000 image over a dst of the same size at the origin, a clip of 0..100 on both axes
// and topAtMax, the margin is 3. Rows start at 1000 - 100 - 3 = 897 and run to the end, columns
// are 0 to 103, and the returned rectangle is 103 x 103 at the origin. An empty intersection
// returns a zero-sized window, which the caller takes as nothing to draw.
Window VisibleWindow(const platform::gfx::Rect& dst, const platform::gfx::Rect& clip, int64_t w, int64_t h,
                     bool topAtMax) {
  const platform::gfx::Rect v = dst.Intersection(clip);
  if (v.IsEmpty()) return {};
  const double px = double(w) / dst.width(), py = double(h) / dst.height();
  // Two pixels plus at least the number of pixels that one user unit covers, so the margin grows
  // with the density of the image.
  const double margin = 2 + std::ceil(std::max(px, py));
  // Clamping happens in double, before the conversion, so a far-off clip edge never reaches the
  // integer cast as an unrepresentable value.
  const auto cut = [](double v, int64_t n) { return int64_t(std::max(0.0, std::min(double(n), v))); };
  const double top = topAtMax ? dst.max_y() - v.max_y() : v.min_y() - dst.min_y();
  const double bottom = topAtMax ? dst.max_y() - v.min_y() : v.max_y() - dst.min_y();
  Window win;
  win.x = cut(std::floor((v.min_x() - dst.min_x()) * px - margin), w);
  win.y = cut(std::floor(top * py - margin), h);
  win.w = cut(std::ceil((v.max_x() - dst.min_x()) * px + margin), w) - win.x;
  win.h = cut(std::ceil(bottom * py + margin), h) - win.y;
  // Converted back from the rounded pixel window, not taken from v, so that each kept pixel lands
  // exactly where it would have landed had the whole image been drawn.
  const double x0 = dst.min_x() + double(win.x) / px, ww = double(win.w) / px, hh = double(win.h) / py;
  const double y0 = topAtMax ? dst.max_y() - double(win.y + win.h) / py : dst.min_y() + double(win.y) / py;
  win.dst = platform::gfx::Rect(x0, y0, ww, hh);
  // When nothing was cut, the exact rectangle replaces the one rebuilt by division, which could
  // differ by rounding.
  if (win.x == 0 && win.y == 0 && win.w == w && win.h == h) win.dst = dst;
  return win;
}

// Draws the triangles into a bitmap over bitmapBox and the bitmap into the
// page; false when the bitmap cannot be made. Only the part of the bitmap
// the clip leaves visible is made: a box can span far more than the page.
template <typename Draw>
bool ThroughBitmap(GraphicContext* gc, Context* cg, Box bitmapBox, const Gradient& gradient, Draw draw,
                   bool turn, tagPOINT apex, float rotation, Box box) {
  // Leaves before the first Save, so this early return needs no matching Restore.
  if (bitmapBox.w <= 0 || bitmapBox.h <= 0) return false;
  cg->Save();
  DvSetCurrentGC(gc);
  cg->ClipToPath();
  // The page is turned about the apex, which therefore keeps its place. This comes before the
  // transform and the clip bounds are read below, since both must be expressed in the turned space
  // that dst is in.
  if (turn) {
    cg->Save();
    cg->Translate(apex.x, apex.y);
    cg->Rotate(rotation);
    cg->Translate(-apex.x, -apex.y);
  }
  const platform::gfx::Rect dst = turn ? platform::gfx::Rect(box.x, box.y, box.w, box.h)
                                       : platform::gfx::Rect(bitmapBox.x, bitmapBox.y, bitmapBox.w, bitmapBox.h);
  // A turned image follows the transform (top row at max y); an upright one
  // puts its top row at max y under a mirroring transform.
  const platform::gfx::AffineTransform ctm = cg->CurrentTransform();
  const bool topAtMax = turn || ctm.a * ctm.d - ctm.b * ctm.c < 0;
  const Window win = dst.IsEmpty() ? Window{} : VisibleWindow(dst, cg->ClipBoundingBox(), bitmapBox.w, bitmapBox.h, topAtMax);
  // A bitmap far finer than the device it lands on (the turned outline's
  // bounds squeezed into the shape's box) is drawn at twice the device's
  // resolution: the same picture without the pixels the squeeze drops.
  double k = 1;
  if (win.w > 0 && win.h > 0) {
    // The square root of the determinant's magnitude is the average number of device pixels per
    // user unit, whatever the rotation. For a window 4000 pixels wide going to 500 units at scale
    // 1, fine is 8 and k is 0.25, which gives a bitmap 1000 pixels wide, twice the 500 on the
    // device.
    const double device = std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c));
    const double fine = std::max(double(win.w) / win.dst.width(), double(win.h) / win.dst.height()) / device;
    if (fine > 2) k = 2 / fine;
  }
  const int64_t bw = k < 1 ? int64_t(std::ceil(double(win.w) * k)) : win.w;
  const int64_t bh = k < 1 ? int64_t(std::ceil(double(win.h) * k)) : win.h;
  // The product is formed in 64 bits so that it cannot wrap before the comparison. An empty or
  // over-limit window skips the drawing but still reaches the Restore calls, and the function
  // still returns true.
  if (bw > 0 && bh > 0 && uint64_t(bw) * uint64_t(bh) <= Image::kMaxPixels && bw <= Image::kMaxSide &&
      bh <= Image::kMaxSide) {
    BitmapContext bitmap(int(bw), int(bh), BitmapContext::Origin::kTopLeft);
    // Uses the rounded size over the window size instead of k, because bw and bh were rounded up;
    // this way the window fills the bitmap to its last row and column. It has to precede the
    // translation, whose offsets are in unscaled pixels.
    if (k < 1) bitmap.Scale(double(bw) / double(win.w), double(bh) / double(win.h));
    // Lets draw work in the shape's own coordinates. With bitmapBox.x = 100 and win.x = 40 the
    // shift is -140, so x = 140 lands in the first column. Widening to 64 bits keeps the negation
    // from overflowing.
    bitmap.Translate(double(-int64_t{bitmapBox.x} - win.x), double(-int64_t{bitmapBox.y} - win.y));
    draw(bitmap, gradient);
    const platform::gfx::RetainedImage image = bitmap.Snapshot();
    if (turn)
      cg->DrawImage(win.dst, image, Follow());
    else
      cg->DrawImage(win.dst, image);
  }
  if (turn) cg->Restore();
  cg->Restore();
  return true;
}

Point Pt(tagPOINT p) { return {double(p.x), double(p.y)}; }

// One trace shared by the whole process, created on first use. It stays installed until
// SetTriangleTraceForTesting replaces it, so a test has to clear it itself.
TriangleTrace& Triangle() {
  static TriangleTrace trace;
  return trace;
}
// The trace sees the corners in the shape's coordinates, before the bitmap's scale and shift
// apply, so what it records does not depend on the clip or the chosen resolution.
void Shade(Context* bitmap, Point a, Point b, Point c, const Gradient* g) {
  if (Triangle()) Triangle()(a, b, c);
  GradientTriangleFill(bitmap, a, b, c, g);
}

}  // namespace

void SetTriangleTraceForTesting(TriangleTrace trace) { Triangle() = std::move(trace); }

// On success the caller owns both arrays and must release them with PDFreeMem, as Stops does. On
// failure the two pointers are left untouched, though count may already have been written. Stops
// come out in their stored order; sorting is the caller's job.
bool GenerateColorAndPositionArr(const tagPDPptXMLGradFill* fill, float** components, float** locations,
                                 unsigned long& count) {
  if (fill == nullptr || components == nullptr || locations == nullptr) return false;
  // A negative stop count or a missing stop array counts as zero, so the cast to unsigned never
  // sees a negative number.
  count = fill->stopCount > 0 && fill->stops != nullptr ? static_cast<unsigned long>(fill->stopCount) : 0;
  if (count == 0) return false;
  auto* c = static_cast<float*>(PDAllocMem(size_t(count) * 16));
  auto* l = static_cast<float*>(PDAllocMem(size_t(count) * 4));
  if (c == nullptr || l == nullptr) {
    PDFreeMem(c);
    PDFreeMem(l);
    return false;
  }
  for (unsigned long i = 0; i < count; ++i) {
    const tagPDPptgs& s = fill->stops[i];
    // The low byte becomes the first component. Dividing by 256 means a full byte gives 255 / 256
    // = 0.996, not 1. Alpha is the complement of the transparency, so 0.25 becomes 0.75, and a
    // position of 50 becomes 0.5.
    c[4 * i] = static_cast<float>((s.color & 0xFF) / 256.0);
    c[4 * i + 1] = static_cast<float>(((s.color >> 8) & 0xFF) / 256.0);
    c[4 * i + 2] = static_cast<float>(((s.color >> 16) & 0xFF) / 256.0);
    c[4 * i + 3] = static_cast<float>(1.0 - double(s.transparency));
    l[i] = static_cast<float>(s.position / 100.0);
  }
  *components = c;
  *locations = l;
  return true;
}

namespace {
// Sorts the inclusive range first..last by partitioning around the middle key. For 0.5, 0, 1 the
// pivot is 0: i stops at index 0, j at index 1, they swap to give 0, 0.5, 1, and the loop goes on
// with the right-hand part. Equal keys can change places, so stops that share a position may not
// keep their stored order.
template <typename Less, typename Swap>
void Hoare(const float* keys, int64_t first, int64_t last, Less less, Swap swap) {
  while (first < last) {
    // Copied by value, because the swaps below can move the element it came from.
    const float pivot = keys[(first + last) / 2];
    // Signed indices matter: j may step to one below first, which is -1 when first is 0.
    int64_t i = first, j = last;
    do {
      while (less(keys[i], pivot) && i < last) ++i;
      while (less(pivot, keys[j]) && j > first) --j;
      if (i <= j) {
        // Equal indices need no exchange, but both still have to move past each other or the do
        // loop would not end.
        if (i < j) swap(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    // The smaller side recursively, the larger in the loop, so depth stays
    // logarithmic.
    if (j - first < last - i) {
      if (first < j) Hoare(keys, first, j, less, swap);
      first = i;
    } else {
      if (i < last) Hoare(keys, i, last, less, swap);
      last = j;
    }
  }
}
// Backs the three public sorts. The swap carries each stop's four colour values along with its
// position; QuickSortF passes null components and sorts bare values. An empty or single-element
// range returns at once.
void SortStops(float* locations, float* components, size_t first, size_t last, bool descending) {
  if (locations == nullptr || first >= last) return;
  auto swap = [&](int64_t i, int64_t j) {
    std::swap(locations[i], locations[j]);
    if (components != nullptr) {
      for (int k = 0; k < 4; ++k) std::swap(components[4 * i + k], components[4 * j + k]);
    }
  };
  if (descending) {
    Hoare(locations, int64_t(first), int64_t(last), [](float a, float b) { return a > b; }, swap);
  } else {
    Hoare(locations, int64_t(first), int64_t(last), [](float a, float b) { return a < b; }, swap);
  }
}
}  // namespace

void QuickSort(float* locations, float* components, size_t first, size_t last) {
  SortStops(locations, components, first, last, false);
}
void ReverseQuickSort(float* locations, float* components, size_t first, size_t last) {
  SortStops(locations, components, first, last, true);
}
void QuickSortF(float* values, size_t first, size_t last) { SortStops(values, nullptr, first, last, false); }

// Turns percentages into fractions and adds an end stop where the list stops short of the range.
// In forward order, 20 and 60 become 0, 0.2, 0.6, 1 and outCount is 4, while a list running from 0
// to 100 gains nothing. The result comes from PDAllocMem and belongs to the caller; outCount is
// set even if that allocation fails.
bool AdjustPositionInfo(const tagPDPptXMLGradFill*, const float* percents, unsigned long count, float** out,
                        unsigned long& outCount, unsigned char reverse) {
  if (count == 0 || percents == nullptr || out == nullptr) return false;
  auto inside = [](float p) { return p > 0 && p < 100; };
  const bool head = inside(percents[0]), tail = inside(percents[count - 1]);
  outCount = count + (head ? 1 : 0) + (tail ? 1 : 0);
  auto* o = static_cast<float*>(PDAllocMem(size_t(outCount) * sizeof(float)));
  if (o == nullptr) return false;
  size_t k = 0;
  if (head) o[k++] = 0.0f;
  for (unsigned long i = 0; i < count; ++i) {
    const double f = double(percents[i]) / 100;
    o[k++] = static_cast<float>(reverse ? 1 - f : f);
  }
  if (tail) o[k++] = 1.0f;
  *out = o;
  return true;
}

// Classifies the focus by the left and top insets alone: 0 is the corner at maximum x and y, 1
// minimum x and maximum y, 2 the centre, 3 maximum x and minimum y, 4 the origin, and 5 anything
// else, a null fill included. The other arguments are ignored, so callers may pass null points.
// The circle, apex and triangle code all switch on these numbers and must change together.
int GetFillDirection(tagPOINT, tagSIZE, const tagPDPptXMLGradFill* fill, const tagPOINT*, unsigned long) {
  if (fill == nullptr) return 5;
  const int32_t l = fill->path.fillToRect.left, t = fill->path.fillToRect.top;
  if (l == 100 && t == 100) return 0;
  if (l == 0 && t == 100) return 1;
  if (l == 50 && t == 50) return 2;
  if (l == 100 && t == 0) return 3;
  if (l == 0 && t == 0) return 4;
  return 5;
}

// Finds the square around the gradient circle, centred on the focus and large enough to reach the
// farthest corner. For a corner focus the radius is the full diagonal: a 300 x 400 box at the
// origin with direction 0 gives r = 500, left -200, top -100, right 800 and bottom 900. A null
// fill leaves circle unchanged.
void CalCircleRect(tagPOINT origin, tagSIZE size, const tagPDPptXMLGradFill* fill, const tagPOINT* points,
                   unsigned long pointCount, Rect& circle) {
  if (fill == nullptr) return;
  const float x = float(origin.x), y = float(origin.y), w = float(size.cx), h = float(size.cy);
  float r = std::sqrt(w * w + h * h);
  int32_t left = 0, top = 0;
  switch (GetFillDirection(origin, size, fill, points, pointCount)) {
    case 0: left = Trunc(x + w - r); top = Trunc(y + h - r); break;
    case 1: left = Trunc(x - r); top = Trunc(y + h - r); break;
    case 2: {
      const float hw = static_cast<float>(w / 2.0), hh = static_cast<float>(h / 2.0);
      // From the centre, half the diagonal reaches each corner: 300 x 400 gives 250 instead of
      // 500.
      r = std::sqrt(hw * hw + hh * hh);
      left = Trunc(x + hw - r);
      top = Trunc(y + hh - r);
      break;
    }
    case 3: left = Trunc(x + w - r); top = Trunc(y - r); break;
    case 4: left = Trunc(x - r); top = Trunc(y - r); break;
    default: {
      const tagPDPptFillRect& f = fill->path.fillToRect;
      const Focus fr = FocusRect({origin.x, origin.y, size.cx, size.cy}, f);
      // The focus wraps modulo 65536 here, and the 16-bit casts further down undo it. A focus at
      // -10 is held as 65526; with r = 10, left is 65516, stored as -20, and right is 65536,
      // stored as 0.
      const auto fx = static_cast<uint16_t>(Trunc((fr.x1 + fr.x2) / 2.0));
      const auto fy = static_cast<uint16_t>(Trunc((fr.y1 + fr.y2) / 2.0));
      // Picks the corner farthest from the focus, since a larger left inset means the focus is
      // nearer the right side. For a 200 x 100 box at the origin with insets left 80, right 20,
      // top 20 and bottom 80, the focus is (160, 20), the corner (0, 100) and the radius about
      // 178.9.
      const int16_t cx = static_cast<int16_t>(f.left > f.right ? origin.x : origin.x + size.cx);
      const int16_t cy = static_cast<int16_t>(f.top > f.bottom ? origin.y : origin.y + size.cy);
      // The narrowing to 16 bits recovers the signed distance from the wrapped focus: 65526 - 0
      // becomes -10.
      const int64_t dx = int16_t(fx - cx), dy = int16_t(fy - cy);
      r = static_cast<float>(std::sqrt(double(dx * dx + dy * dy)));
      left = Trunc(fx - r);
      top = Trunc(fy - r);
      break;
    }
  }
  const int32_t right = Trunc(left + 2 * r), bottom = Trunc(top + 2 * r);
  circle.left = static_cast<int16_t>(left);
  circle.top = static_cast<int16_t>(top);
  circle.right = static_cast<int16_t>(right);
  circle.bottom = static_cast<int16_t>(bottom);
}

// Gives the point that all triangles of a rectangle or path gradient share, using the same
// direction codes as CalCircleRect. A null fill leaves focus as it was, which is why Apex starts
// from a zeroed point.
void CalRctangleCenter(tagPOINT origin, tagSIZE size, const tagPDPptXMLGradFill* fill, const tagPOINT* points,
                       unsigned long pointCount, tagPOINT& focus) {
  if (fill == nullptr) return;
  // Widened so that origin plus size cannot overflow; Trunc then clamps the sum to 32 bits.
  const int64_t x = origin.x, y = origin.y, w = size.cx, h = size.cy;
  switch (GetFillDirection(origin, size, fill, points, pointCount)) {
    case 0: focus = {Trunc(double(x + w)), Trunc(double(y + h))}; break;
    case 1: focus = {origin.x, Trunc(double(y + h))}; break;
    case 2: focus = {Trunc(x + w / 2.0), Trunc(y + h / 2.0)}; break;
    case 3: focus = {Trunc(double(x + w)), origin.y}; break;
    case 4: focus = origin; break;
    default: {
      // A custom focus sits at the centre of the inset focus rectangle.
      const Focus fr = FocusRect({origin.x, origin.y, size.cx, size.cy}, fill->path.fillToRect);
      focus = {Trunc((fr.x1 + fr.x2) / 2.0), Trunc((fr.y1 + fr.y2) / 2.0)};
      break;
    }
  }
}

// The angle only selects among eight lines: exact multiples of 90 run through the middle of the
// box, and angles between them share one corner-to-corner diagonal per quadrant. So 30 and 60
// degrees give the same line, and since the fraction is dropped first, 89.9 is still a diagonal.
void GetLinearGardientPoint(FloatBox b, float degrees, FloatPoint& start, FloatPoint& end) {
  const int32_t d = Trunc(degrees) % 360;
  const float x = b.x, y = b.y, w = b.width, h = b.height;
  if (d == 0) {
    start = {x, y + h / 2}, end = {x + w, y + h / 2};
  } else if (d >= 1 && d <= 89) {
    start = {x, y}, end = {x + w, y + h};
  } else if (d == 90) {
    start = {x + w / 2, y}, end = {x + w / 2, y + h};
  } else if (d >= 91 && d <= 179) {
    start = {x + w, y}, end = {x, y + h};
  } else if (d == 180) {
    start = {x + w, y + h / 2}, end = {x, y + h / 2};
  } else if (d >= 181 && d <= 269) {
    start = {x + w, y + h}, end = {x, y};
  } else if (d == 270) {
    start = {x + w / 2, y + h}, end = {x + w / 2, y};
  } else {
    start = {x, y + h}, end = {x + w, y};
  }
}

// Paints the gradient through whatever path is current in the context; the path argument is not
// used. The line is laid across the turned bounds of the shape, not its original box, so that a
// rotated shape is spanned too.
bool GradientLinearFill(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float rotation,
                        tagPOINT center, tagPDPptXMLGradFill* fill, tagPOINT*, unsigned long, unsigned char,
                        unsigned char) {
  if (fill == nullptr || fill->stopCount <= 0) return false;
  Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (cg == nullptr) return false;
  Box b{origin.x, origin.y, size.cx, size.cy};
  if (std::fabs(rotation) > 0) b = TurnedBounds(b, rotation, center);
  Stops stops;
  if (!MakeStops(fill, &stops)) return false;
  // The stored angle is in tenths of a degree, so 450 means 45.
  const float degrees = static_cast<float>(fill->linear.angle / 10.0);
  gc->SetCurrentGC();
  const Gradient gradient = LayerGradient(stops, false);
  const Point c{double(int64_t(b.x) + b.w / 2), double(int64_t(b.y) + b.h / 2)};
  FloatPoint s, e;
  GetLinearGardientPoint({float(b.x), float(b.y), float(b.w), float(b.h)}, degrees, s, e);
  cg->Save();
  cg->ClipToPath();
  // Without this turn the gradient keeps its direction on the page while the shape rotates. The
  // pivot is the middle of the turned bounds, and the surrounding Save and Restore keep both clip
  // and turn from leaking to the caller.
  if (fill->rotateWithShape != 0) {
    cg->Translate(c.x, c.y);
    cg->Rotate(rotation);
    cg->Translate(-c.x, -c.y);
  }
  cg->DrawLinearGradient(gradient, {s.x, s.y}, {e.x, e.y});
  cg->Restore();
  return true;
}

bool GradientRadialFill(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float rotation,
                        tagPOINT center, tagPDPptXMLGradFill* fill, tagPOINT*, unsigned long, unsigned char,
                        unsigned char) {
  if (fill == nullptr || fill->stopCount <= 0) return false;
  Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (cg == nullptr) return false;
  const Box unturned{origin.x, origin.y, size.cx, size.cy};
  Box b = unturned;
  if (std::fabs(rotation) > 0) b = TurnedBounds(b, rotation, center);
  Stops stops;
  if (!MakeStops(fill, &stops)) return false;
  Rect a{}, bb{};
  CalCircleRect(origin, size, fill, nullptr, 0, a);
  bb = a;
  if (rotation > 0) CalCircleRect({b.x, b.y}, {b.w, b.h}, fill, nullptr, 0, bb);
  Point c;
  double radius = 0;
  // When the gradient turns with the shape, the circle is worked out for the unturned box and just
  // its centre is rotated, as rotation does not alter a radius. Otherwise the circle fitted to the
  // bounds on the page is used directly.
  if (fill->rotateWithShape != 0) {
    const float aw = float(a.right - a.left), ah = float(a.bottom - a.top);
    const tagPOINT ac{Trunc(a.left + aw / 2), Trunc(a.top + ah / 2)};
    std::unique_ptr<tagGemIntPoint, FreeGem> turned(RotatePointByDegree(G(&ac), 1, G(&center), rotation));
    if (!turned) return true;
    c = {double(turned->x), double(turned->y)};
    radius = (a.right - a.left) / 2.0;
  } else {
    c = {bb.left + (bb.right - bb.left) / 2.0, bb.top + (bb.bottom - bb.top) / 2.0};
    radius = (bb.right - bb.left) / 2.0;
  }
  DvSetCurrentGC(gc);
  const Gradient gradient = LayerGradient(stops, true);
  cg->Save();
  cg->ClipToPath();
  // Both circles share one centre and the first has radius 0, so the colours run outward from the
  // focus.
  cg->DrawRadialGradient(gradient, c, 0, c, radius);
  cg->Restore();
  return true;
}

namespace {
enum class Triangles { kRectangle, kPath };

// Common body of the rectangle and path fills: it rotates the focus and outline, sizes the bitmap,
// and hands ThroughBitmap a callback that shades one triangle per edge. True does not prove that
// anything was painted, as a failed rotation also returns true.
bool TriangleGradient(Triangles kind, GraphicContext* gc, tagPOINT origin, tagSIZE size, float rotation,
                      tagPOINT center, tagPDPptXMLGradFill* fill, tagPOINT* points, unsigned long pointCount) {
  if (fill == nullptr || fill->stopCount <= 0) return false;
  Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (cg == nullptr) return false;
  const Box unturned{origin.x, origin.y, size.cx, size.cy};
  Box b = unturned;
  if (std::fabs(rotation) > 0) b = TurnedBounds(b, rotation, center);
  Stops stops;
  if (!MakeStops(fill, &stops)) return false;
  const bool turn = fill->rotateWithShape != 0;
  std::unique_ptr<tagGemIntPoint, FreeGem> q;
  Box bitmapBox = b;
  // The bitmap is fitted to the rotated outline when there is one. Without points, or when the
  // gradient does not turn, q stays null and the bitmap covers the bounds in b.
  if (turn && points != nullptr && pointCount > 0 && pointCount <= Image::kMaxPixels) {
    q.reset(RotatePointByDegree(G(points), static_cast<int>(pointCount), G(&center), rotation));
    if (!q) return true;
    tagGemIntPoint o{}, s{};
    MiniBoundBox(q.get(), static_cast<int>(pointCount), &o, &s);
    bitmapBox = {o.x, o.y, s.x, s.y};
  }
  // The focus is located in the unturned box and then rotated about the shape's centre, so it
  // stays on the same spot of the shape.
  tagPOINT apex = Apex(unturned, fill);
  if (turn) {
    std::unique_ptr<tagGemIntPoint, FreeGem> t(RotatePointByDegree(G(&apex), 1, G(&center), rotation));
    if (!t) return true;
    apex = {t->x, t->y};
  } else if (rotation > 0) {
    apex = Apex(b, fill);
  }
  const Gradient gradient = LayerGradient(stops, false);
  const Box corners = turn ? b : bitmapBox;
  const int32_t right = Trunc(double(int64_t(corners.x) + corners.w));
  const int32_t bottom = Trunc(double(int64_t(corners.y) + corners.h));
  const tagPOINT tl{corners.x, corners.y}, bl{corners.x, bottom}, br{right, bottom}, tr{right, corners.y};
  const int d = GetFillDirection(origin, size, fill, points, pointCount);
  const Point p = Pt(apex);
  // Captures locals by reference, which holds because ThroughBitmap calls it before returning and
  // does not keep it.
  auto draw = [&](Context& bitmap, const Gradient& g) {
    if (kind == Triangles::kRectangle) {
      // Triangles that would touch the focus corner are left out, since in an unturned box they
      // have no area. Direction 0 puts the focus at br, so bl-br and br-tr are skipped and two
      // triangles cover the box; a centred focus needs all four.
      if (d == 0 || d == 2 || d == 3) Shade(&bitmap, p, Pt(tl), Pt(bl), &g);
      if (d == 2 || d == 3 || d == 4) Shade(&bitmap, p, Pt(bl), Pt(br), &g);
      if (d == 1 || d == 2 || d == 4) Shade(&bitmap, p, Pt(br), Pt(tr), &g);
      if (d == 0 || d == 1 || d == 2) Shade(&bitmap, p, Pt(tr), Pt(tl), &g);
      if (d == 5) {
        Shade(&bitmap, p, Pt(tl), Pt(bl), &g);
        Shade(&bitmap, p, Pt(bl), Pt(br), &g);
        Shade(&bitmap, p, Pt(br), Pt(tr), &g);
        Shade(&bitmap, p, Pt(tr), Pt(tl), &g);
      }
      return;
    }
    if (!q) return;
    const tagGemIntPoint* v = q.get();
    // Fans out from the focus over consecutive outline points. Four points give the edges 0-1, 1-2
    // and 2-3 here, and the block below closes the outline with 0-3. Writing the test as i + 1
    // avoids an unsigned wrap for a zero count.
    for (unsigned long i = 0; i + 1 < pointCount; ++i) {
      Shade(&bitmap, p, {double(v[i].x), double(v[i].y)}, {double(v[i + 1].x), double(v[i + 1].y)},
                           &g);
    }
    // With two points the closing edge would repeat the one already drawn.
    if (pointCount > 2) {
      Shade(&bitmap, p, {double(v[0].x), double(v[0].y)},
                           {double(v[pointCount - 1].x), double(v[pointCount - 1].y)}, &g);
    }
  };
  if (kind == Triangles::kPath && !q) return true;  // an unturned path gradient draws nothing
  // Path triangles are built from points that are already rotated, so turning the context as well
  // would rotate them twice; just the rectangle kind asks for the turn.
  return ThroughBitmap(gc, cg, bitmapBox, gradient, draw, kind == Triangles::kRectangle && turn, apex, rotation, b);
}
}  // namespace

// The points serve here to size the bitmap; the triangles themselves come from the corners of the
// box.
bool GradientRectangularFill(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float rotation,
                             tagPOINT center, tagPDPptXMLGradFill* fill, tagPOINT* points, unsigned long pointCount,
                             unsigned char, unsigned char) {
  return TriangleGradient(Triangles::kRectangle, gc, origin, size, rotation, center, fill, points, pointCount);
}

// Here the points are the outline itself, and each edge becomes a triangle with the focus.
bool GradientPathFill(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float rotation,
                      tagPOINT center, tagPDPptXMLGradFill* fill, tagPOINT* points, unsigned long pointCount,
                      unsigned char, unsigned char) {
  return TriangleGradient(Triangles::kPath, gc, origin, size, rotation, center, fill, points, pointCount);
}

}  // namespace pdpptwin
