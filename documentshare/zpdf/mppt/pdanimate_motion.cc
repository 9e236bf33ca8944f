// Entry effects that move or scale the group: each step places the group
// for that step, draws it and shows the rectangle it changed, letting the
// page erase it there before the next step; the placement is put back at
// the end. Cover reveals the group in place in device pixels.
#include <algorithm>
#include <cmath>

#include "documentshare/zpdf/mppt/pdanimate.h"
#include "documentshare/zpdf/mppt/pdanimate_frame.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

using pdanimate::Play;
using pdanimate::Round;

namespace {

// Coordinates are worked out as long and narrowed here before they go into the points, sizes and
// rectangles handed to the group and the page.
int32_t I32(long v) { return static_cast<int32_t>(pdanimate::Trunc(static_cast<double>(v))); }

tagPDRect RectOf(long left, long top, long right, long bottom) {
  return {I32(left), I32(top), I32(right), I32(bottom)};
}

// Saves the placement for the effect's run and puts it back at its end.
class Placement {
 public:
  // The save happens in the constructor, before a step can move the group. Its result decides
  // whether there is anything to put back.
  explicit Placement(CPDShapeGroup* group) : m_group(group), m_saved(SaveShapeGroupLocation(group, &m_location)) {}
  // Runs on each way out of an effect once the save has worked. After a failed save m_location
  // holds nothing to restore, so the group is left alone.
  ~Placement() {
    if (m_saved) RestoreShapeGroupLocation(m_group, &m_location);
  }
  // A copy would restore the same group a second time from its own destructor.
  Placement(const Placement&) = delete;
  Placement& operator=(const Placement&) = delete;
  // Effects test this before their first step and return 0 when it is false, since every placement
  // is worked out from the saved location.
  bool saved() const { return m_saved; }
  tagShapeGroupLocation& location() { return m_location; }
  const tagShapeGroupLocation& location() const { return m_location; }
  // The group moved so that its record sits at (x, y).
  void MoveTo(long x, long y) {
    tagPDPoint at{I32(x), I32(y)};
    ResetShapeGroupLocation(m_group, &m_location, &at, nullptr);
  }
  // Each step passes the saved location with an offset and factors for that step alone, so
  // rounding in one step does not carry into the next. Effects end on a zero offset and factors of
  // 1, which is the saved placement.
  void Scale(long dx, long dy, double sx, double sy, unsigned char anchor) {
    ResetShapeGroupLocation(m_group, &m_location, dx, dy, static_cast<float>(sx), static_cast<float>(sy), anchor,
                            0, nullptr);
  }

 private:
  CPDShapeGroup* m_group;
  tagShapeGroupLocation m_location{};
  // Must stay declared after m_location: members are initialised in declaration order, and the
  // save that yields this flag also fills m_location. The other way round, the {} initialiser
  // would wipe the saved placement.
  bool m_saved;
};

// The last step gets the finishing flag, the earlier ones ask for the background back. With n = 3
// steps 0 and 1 restore and step 2 finishes; with n = 1 the single step finishes at once.
unsigned long StepFlags(long i, long n) { return i + 1 < n ? kAnimRestore : kAnimMoveFinish; }

// Travel from outside a page edge to x (or y) in n steps: the place at k
// steps still to go.
long FromLow(long x, long w, long k, long n) { return Round(x - k * (static_cast<double>(x + w) / n)); }
// With x = 1000, edge = 5000, n = 4 and k = 3 the place is 1000 + 3 * 1000 = 4000, already one
// step in from the edge. At k = 0 it is exactly x.
long FromHigh(long x, long edge, long k, long n) { return Round(x - k * (static_cast<double>(x - edge) / n)); }

// Crawl and fly: the group travels from the edges named (left, top, right,
// bottom; 0 for an axis that does not move) to its place.
void Travel(const Play& p, Placement& at, long n, int horizontal, int vertical) {
  const tagShapeGroupLocation& L = at.location();
  const tagPDRect& P = *p.pageRect;
  // Before the first step the group counts as lying just outside the page, so the first dirty
  // rectangle reaches out to that edge. On an axis that does not move the value is never read.
  long prevX = horizontal < 0 ? -p.w : P.right, prevY = vertical < 0 ? -p.h : P.bottom;
  for (long i = 0; i < n; ++i) {
    // Counts down to 0, so the last step lands on the final place without any rounding left over.
    const long k = n - 1 - i;
    const long X = horizontal == 0   ? p.x
                   : horizontal < 0  ? FromLow(p.x, p.w, k, n)
                                     : FromHigh(p.x, P.right, k, n);
    const long Y = vertical == 0 ? p.y : vertical < 0 ? FromLow(p.y, p.h, k, n) : FromHigh(p.y, P.bottom, k, n);
    // X and Y place the effect's rectangle, but MoveTo wants the place of the group record, so the
    // distance between the two is added. With p.x = 1000, a record at 1020 and X = 400, the record
    // goes to 420.
    at.MoveTo(X + L.origin.x - p.x, Y + L.origin.y - p.y);
    p.DrawGroup();
    // The dirty rectangle spans the previous and the current place along each moving axis, so the
    // picture of the step before is wiped as the new one appears. An axis at rest keeps the
    // rectangle's own extent.
    long left = p.x, right = p.x + p.w, top = p.y, bottom = p.y + p.h;
    if (horizontal < 0) left = prevX, right = X + p.w;
    if (horizontal > 0) left = X, right = prevX + p.w;
    if (vertical < 0) top = prevY, bottom = Y + p.h;
    if (vertical > 0) top = Y, bottom = prevY + p.h;
    tagPDRect dirty = RectOf(left, top, right, bottom);
    AdjustDirtyRect(&dirty);
    p.Show(dirty, StepFlags(i, n));
    // Updated after the show, because the dirty rectangle above still needs the place of the step
    // before.
    prevX = X;
    prevY = Y;
  }
}

// The rectangle widened by 300 twips about its centre.
void Widen(tagPDPoint* point, tagPDSize* size) {
  // The centre is taken before the size changes. With x = 1000 and cx = 600 the centre is 1300,
  // the new width 900 and the new x 850.
  const long cx = point->x + size->cx / 2, cy = point->y + size->cy / 2;
  size->cx = I32(static_cast<long>(size->cx) + 300);
  size->cy = I32(static_cast<long>(size->cy) + 300);
  point->x = I32(cx - size->cx / 2);
  point->y = I32(cy - size->cy / 2);
}

}  // namespace

// Checks the code, saves the placement and leaves the steps to Travel. The four codes stand for
// left, top, right and bottom in that order, over 100 steps, or 50 when halved. Returns 0 with
// nothing drawn for another code or when the placement cannot be saved.
unsigned char AnimateCrawl(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                           void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  // Keeps code - 0x0D0D within the four entries of the direction tables.
  if (code < 0x0D0D || code > 0x0D10) return 0;
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  Placement at(group);
  if (!at.saved()) return 0;
  static const int kH[] = {-1, 0, 1, 0}, kV[] = {0, -1, 0, 1};
  Travel(p, at, p.Steps(100, 50), kH[code - 0x0D0D], kV[code - 0x0D0D]);
  return 1;
}

unsigned char AnimateFly(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                         void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  if (code < 0x0D01 || code > 0x0D08) return 0;
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  Placement at(group);
  if (!at.saved()) return 0;
  // Left, top, right, bottom, top-left, top-right, bottom-left, bottom-right.
  static const int kH[] = {-1, 0, 1, 0, -1, 1, -1, 1}, kV[] = {0, -1, 0, 1, -1, -1, 1, 1};
  // The integer division gives 3 steps, so the group shows at one third, two thirds and the whole
  // of its way. When halved there is one step, with k = 0, and the group goes straight to its
  // place.
  Travel(p, at, p.Steps(14 / 4, 1), kH[code - 0x0D01], kV[code - 0x0D01]);
  return 1;
}

// The group slides in by its own width or height, but the shows are confined to its final
// rectangle, so it seems to come out from behind that rectangle's edge.
unsigned char AnimatePeek(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                          void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  if (code < 0x0D09 || code > 0x0D0C) return 0;
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  Placement at(group);
  if (!at.saved()) return 0;
  const tagShapeGroupLocation& L = at.location();
  // Integer division: 4 steps, or 2 when halved.
  const long n = p.Steps(14, 7) / 3;
  const long x = p.x, y = p.y, w = p.w, h = p.h;
  for (long i = 0; i < n; ++i) {
    const long k = n - 1 - i;
    // Distance still to go. With w = 800 and n = 4, dw runs 600, 400, 200, 0.
    const double dw = k * (static_cast<double>(w) / n), dh = k * (static_cast<double>(h) / n);
    // Covers the final rectangle and the equally large area beside it that the group slides
    // through.
    tagPDRect travel{};
    switch (code) {
      case 0x0D09:
        at.MoveTo(Round(L.origin.x - dw), L.origin.y);
        travel = RectOf(x - w, y, x + w, y + h);
        break;
      case 0x0D0A:
        at.MoveTo(L.origin.x, Round(L.origin.y + dh));
        travel = RectOf(x, y, x + w, y + 2 * h);
        break;
      case 0x0D0B:
        at.MoveTo(Round(L.origin.x + dw), L.origin.y);
        travel = RectOf(x, y, x + 2 * w, y + h);
        break;
      default:
        at.MoveTo(L.origin.x, Round(L.origin.y - dh));
        travel = RectOf(x, y - h, x + w, y + h);
        break;
    }
    p.DrawGroup();
    const unsigned long flags = StepFlags(i, n);
    p.Show(x, y, w, h, flags);
    // The group was also drawn outside the shown rectangle, so the background is rebuilt over the
    // whole travel area and not just over what was shown.
    page->RebuildBackground(&travel, flags);
  }
  return 1;
}

// Scales the group along one axis from a thin slice to full size; the code selects both the axis
// and the anchor passed to Scale.
unsigned char AnimateStretch(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                             void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  if (code < 0x0D17 || code > 0x0D1B) return 0;
  // Done before Play is built, so that Play starts from the widened rectangle. The caller's own
  // point and size are changed and stay so after the return; AnimateZoom widens copies instead.
  Widen(point, size);
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  Placement at(group);
  if (!at.saved()) return 0;
  const long n = p.Steps(12, 6);
  static const unsigned char kAnchor[] = {9, 8, 2, 4, 6};
  const unsigned char anchor = kAnchor[code - 0x0D17];
  // True for the codes that scale the width; the other two scale the height.
  const bool acrossAxis = code == 0x0D17 || code == 0x0D18 || code == 0x0D1A;
  for (long i = 0; i < n; ++i) {
    // With n = 12 the factor runs 1/12, 2/12 up to 1, so it is never zero.
    const double f = 1.0 - static_cast<double>(n - 1 - i) / n;
    at.Scale(0, 0, acrossAxis ? f : 1.0, acrossAxis ? 1.0 : f, anchor);
    p.DrawGroup();
    page->OnAfterAnimatingOneStepCallback(group, point, size, view, StepFlags(i, n));
    // This code also rebuilds the group's whole display bounds between steps. The last step is
    // left out, since the group has to stay on the page then.
    if (code == 0x0D1B && i + 1 < n) {
      tagPDRect whole{};
      group->GetDisplayBoundRect(&whole, true);
      page->RebuildBackground(&whole, kAnimRestore);
    }
  }
  return 1;
}

unsigned char AnimateSwivel(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                            void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  if (code != 0x0D1C) return 0;
  Widen(point, size);
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  Placement at(group);
  if (!at.saved()) return 0;
  // Five phases of q steps each: 75 steps, or 35 when halved.
  const long q = p.Steps(15, 7), n = 5 * q;
  for (long i = 0; i < n; ++i) {
    const long j = i % q;
    // Even phases widen the group from 1/q to 1, odd ones narrow it from 1 to 1/q. With q = 15,
    // steps 0 to 14 grow, 15 to 29 shrink, and so on. The number of phases has to be odd for the
    // last step to end at full width.
    const double f = (i / q) % 2 == 0 ? static_cast<double>(j + 1) / q : 1.0 - static_cast<double>(j) / q;
    at.Scale(0, 0, f, 1.0, 9);
    p.DrawGroup();
    page->OnAfterAnimatingOneStepCallback(group, point, size, view, StepFlags(i, n));
  }
  return 1;
}

unsigned char AnimateZoom(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                          void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  if (code < 0x0D11 || code > 0x0D16) return 0;
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  const long x = p.x, y = p.y, w = p.w, h = p.h;
  const tagPDShapeGroup& rec = group->GetPDShapeGroupStru();
  // Variants that divide by a side of zero have nothing to grow from: the
  // group appears in place.
  const bool divides = code == 0x0D12 || code == 0x0D13 || code == 0x0D15;
  if (divides && (w == 0 || h == 0 || (code == 0x0D15 && (rec.size.cx == 0 || rec.size.cy == 0)))) {
    return AnimateAppear(group, page, view, code, offscreen, point, size, pageRect);
  }
  // Copies are widened, so the caller's point and size stay as they were.
  tagPDPoint shownAt = *point;
  tagPDSize shownSize = *size;
  Widen(&shownAt, &shownSize);
  Placement at(group);
  if (!at.saved()) return 0;
  const tagShapeGroupLocation& L = at.location();
  const tagPDRect& P = *p.pageRect;
  const long n = p.Steps(12, 6);
  const long pcx = (P.left + P.right) / 2, pcy = (P.top + P.bottom) / 2;
  tagPDSize start{};
  double ox = 0, oy = 0;
  if (code == 0x0D15) {
    start = pdanimate::ZoomFromCentreStart(L.width, L.height);
    const long gcx = L.origin.x + L.width / 2, gcy = L.origin.y + L.height / 2;
    const double n_ = static_cast<double>(n);
    if (gcx <= pcx && gcy <= pcy) {
      ox = (x - pcx + start.cx) / n_, oy = (y - pcy + start.cy) / n_;
    } else if (gcx > pcx && gcy <= pcy) {
      ox = (x - pcx) / n_, oy = (y - pcy + start.cy) / n_;
    } else if (gcx >= pcx && gcy > pcy) {
      ox = (x - pcx + start.cx) / n_, oy = (y - pcy) / n_;
    } else {
      ox = (x - pcx) / n_, oy = (y - pcy) / n_;
    }
  }
  for (long i = 0; i < n; ++i) {
    const long k = n - 1 - i;
    double sx = 1, sy = 1;
    long dx = 0, dy = 0;
    switch (code) {
      // From 1/n up to full size.
      case 0x0D11: sx = sy = 1.0 - static_cast<double>(k) / n; break;
      case 0x0D12: {
        // The formula comes down to 1 - k / (3n): with n = 12 the first step shows about 0.69 of
        // the size and the last one all of it.
        const float third = 0.33333334f;
        sx = 1.0 - 2.0 * k * ((w * third) / (2.0 * n)) / w;
        sy = 1.0 - 2.0 * k * ((h * third) / (2.0 * n)) / h;
        break;
      }
      case 0x0D13:
        // Shrinks from several times the size. With w = 1200, n = 12 and k = 11 the group is 3300
        // wider than its final width and dx is -1650, half of that excess.
        dx = -Round(k * (((3 * w) / 2) / static_cast<double>(n)));
        dy = -Round(k * (((3 * h) / 2) / static_cast<double>(n)));
        sx = 1.0 + k * (3.0 * w / n) / w;
        sy = 1.0 + k * (3.0 * h / n) / h;
        break;
      case 0x0D14:
        // The same pairing of offset and scale on a smaller range: the factor falls from just
        // under 2 to 1, and the offset is half the excess size.
        dx = -Round(k * ((w / 2) / static_cast<double>(n)));
        dy = -Round(k * ((h / 2) / static_cast<double>(n)));
        sx = sy = 1.0 + static_cast<double>(k) / n;
        break;
      case 0x0D15: {
        // Grows from close to the start size; k = n would give start.cx / w, but the first step is
        // already one further on.
        sx = 1.0 - k * (static_cast<double>(w - start.cx) / n) / w;
        sy = 1.0 - k * (static_cast<double>(h - start.cy) / n) / h;
        // The record's distance from the effect rectangle is scaled along with the group before
        // the travel still to go is taken off. At k = 0 this gives L.origin.x, so dx ends at 0.
        const long X = Round(x + (L.origin.x - x) * sx) - Round(k * ox);
        const long Y = Round(y + (L.origin.y - y) * sy) - Round(k * oy);
        dx = X - L.origin.x;
        dy = Y - L.origin.y;
        break;
      }
      default: {
        // Code 0x0D16 starts near the middle of the page's bottom edge at almost ten times the
        // size: 9.25 with n = 12 and k = 11.
        const long bcx = P.left + (P.right - P.left) / 2;
        dx = -Round(k * (static_cast<double>(x - bcx) / n));
        dy = -Round(k * (static_cast<double>(y - P.bottom) / n));
        sx = sy = 1.0 + 9.0 * k / n;
        break;
      }
    }
    at.Scale(dx, dy, sx, sy, 9);
    p.DrawGroup();
    const unsigned long flags = StepFlags(i, n);
    // The first two codes never exceed full size, so the widened rectangle holds them. The others
    // travel or start oversized and need the whole page shown.
    if (code <= 0x0D12) {
      page->OnAfterAnimatingOneStepCallback(group, &shownAt, &shownSize, view, flags);
    } else {
      page->OnAfterAnimatingOneStepCallback(group, P.left, P.top, static_cast<long>(P.right) - P.left,
                                            static_cast<long>(P.bottom) - P.top, view, flags);
    }
  }
  return 1;
}

unsigned char AnimateSpiral(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                            void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  if (code != 0x0D1D) return 0;
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  Placement at(group);
  if (!at.saved()) return 0;
  const long n = p.Steps(26, 13);
  const double twoPi = 2 * M_PI;
  // Radius per radian, chosen so that a full turn spans x + w / 2. With x = 1000 and w = 400 the
  // first place is 1000 - 1200 = -200, half the group's width beyond 0.
  const double s = (p.x + p.w / 2) / twoPi;
  const float a = static_cast<float>(twoPi / n);
  long prevX = -p.w, prevY = p.y;
  // Inclusive, so there are n + 1 places: theta falls from a full turn to about zero, where the
  // group reaches its own place.
  for (long i = 0; i <= n; ++i) {
    const double theta = twoPi - static_cast<double>(i * a);
    const long X = Round(p.x - s * theta * std::cos(theta));
    const long Y = Round(p.y + s * theta * std::sin(theta));
    const double f = static_cast<double>(i + 1) / (n + 1);
    at.Scale(X - p.x, Y - p.y, f, f, 9);
    p.DrawGroup();
    // Both places are taken at full width and height, although the group is still drawn smaller
    // before the last step.
    tagPDRect dirty = RectOf(std::min(prevX, X), std::min(prevY, Y), std::max(prevX, X) + p.w,
                             std::max(prevY, Y) + p.h);
    AdjustDirtyRect(&dirty);
    // StepFlags(i, n) would finish at i = n - 1, one step too early for this inclusive loop.
    p.Show(dirty, i < n ? kAnimRestore : kAnimMoveFinish);
    prevX = X;
    prevY = Y;
  }
  return 1;
}

unsigned char AnimateCover(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                           void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  if (code < 0x0501 || code > 0x0508) return 0;
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  const long n = p.Steps(40, 20);
  // Drawn while the context still maps twips; the shows that follow are in pixels.
  p.Reveal();
  GraphicContext* gc = pdanimate::ContextOf(offscreen);
  if (gc != nullptr) gc->SetCurrentGC();
  // Both corners are converted and then subtracted, so the far edge falls on the pixel where the
  // twip rectangle ends. This must come before the switch to pixel mapping.
  const tagPOINT a = ConvertTwipToPixel(p.x, p.y, 0);
  const tagPOINT b = ConvertTwipToPixel(p.x + p.w, p.y + p.h, 0);
  const long X = a.x, Y = a.y, W = static_cast<long>(b.x) - a.x, H = static_cast<long>(b.y) - a.y;
  if (gc != nullptr) gc->SetMapMode(GraphicContext::kMapPixels);
  for (long i = 0; i < n; ++i) {
    const long k = n - 1 - i;
    // da and db are what is still hidden, gw and gh what is revealed. With W = 400, n = 40 and k =
    // 39, da is 390 and gw is 10.
    const long da = Round(k * (static_cast<double>(W) / n)), db = Round(k * (static_cast<double>(H) / n));
    const long gw = Round(W - k * (static_cast<double>(W) / n)), gh = Round(H - k * (static_cast<double>(H) / n));
    switch (code) {
      // Codes that add da or db grow from the right or bottom edge; the others grow from the left
      // or top.
      case 0x0501: p.Show(X + da, Y, gw, H); break;
      case 0x0502: p.Show(X, Y + db, W, gh); break;
      case 0x0503: p.Show(X, Y, gw, H); break;
      case 0x0504: p.Show(X, Y, W, gh); break;
      case 0x0505: p.Show(X + da, Y + db, gw, gh); break;
      case 0x0506: p.Show(X, Y + db, gw, gh); break;
      case 0x0507: p.Show(X + da, Y, gw, gh); break;
      default: p.Show(X, Y, gw, gh); break;
    }
  }
  // Finishes through Show, because Finish uses point and size, which are in twips, while the
  // mapping is still pixels. The extra pixel takes in the far edges.
  p.Show(X, Y, W + 1, H + 1, kAnimShowFinish);
  // Twip mapping is put back for whatever draws into this context next.
  if (gc != nullptr) gc->SetMapMode(GraphicContext::kMapTwips);
  return 1;
}
