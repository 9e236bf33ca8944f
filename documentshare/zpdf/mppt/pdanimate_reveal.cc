// Entry effects that leave the group in place: it is drawn once into the
// off-screen context and rectangles of that picture are shown one after
// another in the effect's pattern; the last show is the whole rectangle,
// finishing the step.
#include <algorithm>
#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdanimate.h"
#include "documentshare/zpdf/mppt/pdanimate_frame.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/mppt/pdtransit_frame.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace gfx = platform::gfx;
using pdanimate::Play;
using pdanimate::Round;

namespace {

// A visited map of count bytes, zeroed; null when it cannot be had.
struct Visited {
  // A count of 0 still asks for one byte, so null stands for a failed allocation and not for an
  // empty map. Callers test bytes before the first use.
  explicit Visited(size_t count) : bytes(static_cast<unsigned char*>(PDAllocMem(count > 0 ? count : 1))) {
    if (bytes != nullptr) std::memset(bytes, 0, count > 0 ? count : 1);
  }
  ~Visited() { PDFreeMem(bytes); }
  // The struct owns bytes; a copy would free the same block twice.
  Visited(const Visited&) = delete;
  Visited& operator=(const Visited&) = delete;
  unsigned char* bytes;
};

// The generator's next draw below count (count > 0).
size_t Draw(size_t count) { return static_cast<unsigned>(pdtransit::Random()) % count; }

// Pixel box of (x, y, w, h) twips under the current context's mapping.
struct PixelBox {
  long x, y, w, h;
};
// The size is the difference of two converted corners, not a converted width, so the box ends on
// the same pixel as the twip rectangle. The result depends on which context is current, so callers
// set theirs first.
PixelBox PixelsOf(long x, long y, long w, long h) {
  const tagPOINT a = ConvertTwipToPixel(x, y, 0);
  const tagPOINT b = ConvertTwipToPixel(x + w, y + h, 0);
  return {a.x, a.y, static_cast<long>(b.x) - a.x, static_cast<long>(b.y) - a.y};
}

}  // namespace

// Draws the group and shows the whole rectangle in one go. AnimateZoom also ends up here when a
// side it would divide by is zero.
unsigned char AnimateAppear(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                            void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  const Play play(group, page, view, code, offscreen, point, size, pageRect);
  play.Reveal();
  play.Finish();
  return 1;
}

// Draws nothing, ignores its arguments and still reports 1.
unsigned char AnimateUnCover(CPDShapeGroup*, CPDAnimationPage*, void*, unsigned short, void*, tagPDPoint*,
                             tagPDSize*, tagPDRect*) {
  return 1;
}

unsigned char AnimateWipe(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                          void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  p.Reveal();
  // The picture is already in the off-screen context at this point; an unknown code returns 0
  // before the first show.
  if (code < 0x0B01 || code > 0x0B04) return 0;
  const long n = p.Steps(20, 10);
  const long x = p.x, y = p.y, w = p.w, h = p.h;
  for (long k = 0; k < n; ++k) {
    switch (code) {
      case 0x0B01: {
        // Adding 1 after rounding makes n strips cover the full width. With w = 1008 and n = 20, d
        // is 51 and the strips span 1020. The first lies at the right edge and the later ones move
        // left.
        const long d = Round(static_cast<double>(w) / n) + 1;
        p.Show(x + w - d * (k + 1), y, d, h + 1);
        break;
      }
      case 0x0B02: {
        const long e = Round(static_cast<double>(h) / n) + 1;
        p.Show(x, y + h - e * (k + 1), w + 1, e);
        break;
      }
      case 0x0B03: {
        // The strips run from the left here; the 1 is added where c is used, so the step and the
        // strip width agree and no gap opens between them.
        const long c = Round(static_cast<double>(w) / n);
        p.Show(x + (c + 1) * k, y, c + 1, h + 1);
        break;
      }
      default: {
        const long d = Round(static_cast<double>(h) / n);
        p.Show(x, y + (d + 1) * k, w + 1, d + 1);
        break;
      }
    }
  }
  p.Finish();
  return 1;
}

// Divides the rectangle into six bands and opens them all at the same pace, one slice per band and
// step. Code 0x0301 cuts the height into bands, 0x0302 the width.
unsigned char AnimateBlinds(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                            void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  p.Reveal();
  if (code != 0x0301 && code != 0x0302) return 0;
  const long n = p.Steps(9, 4);
  const bool across = code == 0x0301;
  const long side = across ? p.h : p.w;
  // Thickness of one slice: a sixth of the side, shared among n steps. A height of 5400 with n = 9
  // gives 100, shown as 101.
  const long f = Round(static_cast<double>(side) / (6.0 * n));
  for (long i = 0; i < n; ++i) {
    // The bands are the inner loop, so each step adds a slice to all six before any band gets its
    // next one.
    for (long j = 0; j < 6; ++j) {
      if (across) {
        // Band starts are computed in floating point and rounded at the end, so a side not
        // divisible by 6 does not push the later bands off their place.
        p.Show(p.x, Round((f + 1.0) * i + p.y + (p.h / 6.0) * j), p.w + 1, f + 1);
      } else {
        p.Show(Round((f + 1.0) * i + p.x + (p.w / 6.0) * j), p.y, f + 1, p.h + 1);
      }
    }
  }
  p.Finish();
  return 1;
}

unsigned char AnimateBox(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                         void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  p.Reveal();
  if (code != 0x0C01 && code != 0x0C02) return 0;
  const long n = p.Steps(14, 7);
  const long x = p.x, y = p.y, w = p.w, h = p.h;
  if (code == 0x0C01) {
    // Half the side per step, rounded up by the added 1. With w = 1000 and n = 14, sx is 36 and
    // the last rectangle reaches 504 from the centre, past the edge at 500.
    const long sx = (w / 2) / n + 1, sy = (h / 2) / n + 1, cx = x + w / 2, cy = y + h / 2;
    for (long i = 0; i < n; ++i) {
      // Each rectangle contains the one before it, so the box grows outward from the centre.
      p.Show(tagPDRect{static_cast<int32_t>(cx - (i + 1) * sx), static_cast<int32_t>(cy - (i + 1) * sy),
                       static_cast<int32_t>(cx + (i + 1) * sx), static_cast<int32_t>(cy + (i + 1) * sy)},
             kAnimShow);
    }
  } else {
    // The opposite direction: four strips per step form a frame that closes in from the edges. The
    // added 1 makes the frames meet in the middle.
    const long bw = w / n / 2 + 1, bh = h / n / 2 + 1;
    for (long k = 0; k < n; ++k) {
      p.Show(x + bw * k, y, bw, h);
      p.Show(x + w - bw * (k + 1), y, bw, h);
      p.Show(x, y + bh * k, w, bh);
      p.Show(x, y + h - bh * (k + 1), w, bh);
    }
  }
  p.Finish();
  return 1;
}

unsigned char AnimateCheckerboard(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                                  void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  p.Reveal();
  if (code != 0x0401 && code != 0x0402) return 0;
  // n is the number of columns and unit the divisor for the rows.
  const long n = p.Steps(16, 4), unit = p.Steps(11, 3);
  if (code == 0x0401) {
    const long r = Round(static_cast<double>(p.h) / unit);
    const long m = static_cast<unsigned short>(Round(static_cast<double>(p.w) / n) + 1);
    for (long i = 0; i < 5; ++i) {
      // The width shown grows over five passes. With m = 201 it runs 1, 101, 202, 302, 403, so the
      // last pass spans two columns and fills the gaps between the squares.
      const long t = i * m / 2 + 1;
      for (long j = 0; j <= n; ++j) {
        // Starts one column left of the rectangle, so that the squares widening to the right also
        // cover its first column.
        const long u = p.x - m + j * m;
        // Odd columns sit one row lower, which gives the checkerboard offset; the row pitch is two
        // rows.
        for (long k = 0; k < 6; ++k) p.Show(u, p.y + k * (2 * r + 2) + (j % 2 != 0 ? r + 1 : 0), t, r + 1);
      }
    }
  } else {
    const long c = Round(static_cast<double>(p.w) / n);
    const long m = static_cast<unsigned short>(Round(static_cast<double>(p.h) / unit) + 1);
    for (long i = 0; i < 5; ++i) {
      const long t = i * m / 2 + 1;
      for (long j = 0; j < 6; ++j) {
        // The same pattern turned: the squares grow downward, and odd columns start one row
        // higher.
        for (long k = 0; k < n; ++k) p.Show(p.x + k * (c + 1), p.y + j * 2 * m - (k % 2 != 0 ? m : 0), c + 1, t);
      }
    }
  }
  p.Finish();
  return 1;
}

// Shows square cells in random order, each exactly once, and takes any code.
unsigned char AnimateDissolve(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                              void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  p.Reveal();
  // The cell size grows with the shorter side: 2000 gives 50 * 5 + 50 = 300. The added 50 also
  // keeps the divisor below from being zero.
  const long c = std::min(p.w, p.h) / 40 * 5 + 50;
  // One extra column and row take in the remainder of the division. With p.w = 2000 and c = 300
  // there are 7 columns.
  const long a = p.w / c + 1, b = p.h / c + 1;
  const size_t cells = static_cast<size_t>(a) * static_cast<size_t>(b);
  Visited shown(cells);
  if (shown.bytes == nullptr) return 0;
  for (size_t done = 0; done < cells;) {
    const size_t k = Draw(cells);
    // A cell already shown costs another draw and does not count, so the loop ends once every cell
    // has had its turn.
    if (shown.bytes[k] != 0) continue;
    shown.bytes[k] = 1;
    ++done;
    // The index is split into column and row: with a = 7, cell 16 is column 2 of row 2.
    p.Show(p.x + c * static_cast<long>(k % a), p.y + c * static_cast<long>(k / a), c, c);
  }
  p.Finish();
  return 1;
}

unsigned char AnimateRandomBars(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                                void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  p.Reveal();
  if (code != 0x0901 && code != 0x0902) return 0;
  const bool across = code == 0x0901;
  const long side = across ? p.h : p.w;
  // One entry for each twip a bar can start at, so no two bars start at the same place.
  Visited used(static_cast<size_t>(side));
  if (used.bytes == nullptr) return 0;
  // A side of 5000 gives 50 bars of 100 twips. They may overlap and leave gaps, which Finish
  // fills. Below 100 the loop does not run, so Draw is never called with a count of 0.
  for (long bar = 0; bar < side / 100;) {
    const size_t r = Draw(static_cast<size_t>(side));
    if (used.bytes[r] != 0) continue;
    used.bytes[r] = 1;
    ++bar;
    if (across) {
      p.Show(p.x, p.y + static_cast<long>(r), p.w, 100);
    } else {
      p.Show(p.x + static_cast<long>(r), p.y, 100, p.h);
    }
  }
  p.Finish();
  return 1;
}

unsigned char AnimateSplit(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                           void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  p.Reveal();
  if (code < 0x0E01 || code > 0x0E04) return 0;
  const long n = p.Steps(26, 13);
  const long x = p.x, y = p.y, w = p.w, h = p.h;
  // Slice thickness when two slices per step share the side. With h = 5200 and n = 26, e is 101,
  // and 26 slices cover 2626 of the 2600 needed for each half.
  const long e = Round(static_cast<double>(h) / (2.0 * n)) + 1, d = Round(static_cast<double>(w) / (2.0 * n)) + 1;
  const long my = y + h / 2, mx = x + w / 2;
  for (long k = 0; k < n; ++k) {
    switch (code) {
      case 0x0E01:
        // Two codes open from the middle line outward, the other two close from the outer edges
        // inward; the first pair works on the height, the second on the width.
        p.Show(x, my - e * (k + 1), w + 1, e);
        p.Show(x, my + e * k, w + 1, e);
        break;
      case 0x0E02:
        p.Show(x, y + e * k, w + 1, e);
        p.Show(x, y + h - e * (k + 1), w + 1, e);
        break;
      case 0x0E03:
        p.Show(mx - d * (k + 1), y, d, h + 1);
        p.Show(mx + d * k, y, d, h + 1);
        break;
      default:
        p.Show(x + d * k, y, d, h + 1);
        p.Show(x + w - d * (k + 1), y, d, h + 1);
        break;
    }
  }
  p.Finish();
  return 1;
}

// Uncovers the rectangle in diagonal rows of square cells that advance from one corner to the
// opposite one.
unsigned char AnimateStrips(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                            void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  p.Reveal();
  if (code < 0x0A01 || code > 0x0A08) return 0;
  const long n = p.Steps(20, 10);
  const long x = p.x, y = p.y, w = p.w, h = p.h;
  // The diagonals have to travel the width plus the height to pass the far corner. With w = 6000,
  // h = 4000 and n = 20, a is 501 and each diagonal has 8 cells.
  const long a = (w + h) / n + 1, cellsPerDiagonal = h / a + 1;
  // The remainder folds the eight codes onto four corners, so 0x0A05 acts like 0x0A01.
  const unsigned corner = (code - 0x0A01) % 4;  // bottom-right, bottom-left, top-right, top-left
  const bool fromRight = corner == 0 || corner == 2, fromBottom = corner < 2;
  // Within a diagonal the cells lead back towards the side it started from. Early cells can
  // therefore lie outside the rectangle, and late diagonals start beyond the far side to reach its
  // last corner.
  const long stepX = fromRight ? a : -a, stepY = fromBottom ? -a : a;
  for (long i = 0; i <= n; ++i) {
    long cx = fromRight ? x + w - a * i : x + a * i;
    long cy = fromBottom ? y + h - a : y;
    for (long j = 0; j < cellsPerDiagonal; ++j, cx += stepX, cy += stepY) p.Show(cx, cy, a, a);
  }
  p.Finish();
  return 1;
}

// Shows the group, puts the earlier pixels back, shows those and hides the group. Without a
// context, a pixel area or a picture to save it returns 0 before drawing.
unsigned char AnimateFlashOnce(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                               void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  GraphicContext* gc = pdanimate::ContextOf(offscreen);
  if (gc == nullptr || gc->GetCurrentGC() == nullptr) return 0;
  // Has to come before PixelsOf, which converts under the current context's mapping.
  gc->SetCurrentGC();
  const long x = point->x, y = point->y, w = size->cx, h = size->cy;
  const PixelBox scratchBox = PixelsOf(x, y, w + 20, h + 20);
  if (scratchBox.w <= 0 || scratchBox.h <= 0) return 0;
  // Taken before the group is drawn; these are the pixels that are put back later.
  const gfx::RetainedImage before = pdanimate::PictureOf(gc);
  if (before.empty()) return 0;
  gfx::BitmapContext scratch(static_cast<int>(std::min<long>(scratchBox.w, gfx::Image::kMaxSide)),
                             static_cast<int>(std::min<long>(scratchBox.h, gfx::Image::kMaxSide)),
                             gfx::BitmapContext::Origin::kTopLeft);
  // The rectangle of this effect: 20 twips wider, 10 higher.
  size->cx = static_cast<int32_t>(w + 20);
  size->cy = static_cast<int32_t>(h + 10);
  // Measured again, because the size set here is 10 twips lower than the one the scratch bitmap
  // was made for.
  const PixelBox box = PixelsOf(x, y, size->cx, size->cy);
  // Wraps the scratch bitmap, which is declared first and so outlives it.
  GraphicContext saved(&scratch, PDFloatRect{0, 0, float(scratch.width()), float(scratch.height())}, 0);
  pdanimate::PutPixels(&saved, before, 0, 0, box.w, box.h, box.x, box.y);
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  p.Reveal();
  p.Show(x, y, size->cx, size->cy);
  // The saved pixels sit at (0, 0) of the scratch bitmap, so they are read from there and written
  // back to the box. The show after this one makes the group disappear.
  pdanimate::PutPixels(gc, scratch.Snapshot(), box.x, box.y, box.w, box.h, 0, 0);
  p.Show(x, y, size->cx, size->cy, kAnimShowFinish);
  group->Hide(nullptr);
  return 1;
}

unsigned char AnimateFade(CPDShapeGroup* group, CPDAnimationPage* page, void* view, unsigned short code,
                          void* offscreen, tagPDPoint* point, tagPDSize* size, tagPDRect* pageRect) {
  const Play p(group, page, view, code, offscreen, point, size, pageRect);
  GraphicContext* gc = pdanimate::ContextOf(offscreen);
  if (gc != nullptr) gc->SetCurrentGC();
  // Must be taken before Reveal: it is the page without the group, while built below is the page
  // with it. The steps blend between these two.
  const gfx::RetainedImage background = pdanimate::PictureOf(gc);
  p.Reveal();
  const gfx::RetainedImage built = pdanimate::PictureOf(gc);
  const PixelBox box = PixelsOf(p.x, p.y, p.w, p.h);
  // 11 steps, or 5 when halved. The background's weight falls in tenths: 1.0, 0.9 down to 0.1 in
  // the long run, but 0.4 to 0.1 in the halved one, which so starts with the group at 0.6.
  const long n = p.Steps(11, 5);
  for (long i = 0; i < n; ++i) {
    if (i < n - 1) {
      // The background weighted by the factor: the group over it at the
      // rest.
      const double factor = static_cast<double>(n - 1 - i) / 10.0;
      // The background is put back whole before each blend. Otherwise the group would be laid over
      // the previous step's mixture and grow opaque too fast.
      pdanimate::PutPixels(gc, background, box.x, box.y, box.w, box.h, box.x, box.y);
      pdanimate::PutPixels(gc, built, box.x, box.y, box.w, box.h, box.x, box.y, 1.0 - factor, false);
    } else {
      // The last step copies the finished picture without blending, so no rounding from the
      // weights remains.
      pdanimate::PutPixels(gc, built, box.x, box.y, box.w, box.h, box.x, box.y);
    }
    p.Show(p.x, p.y, p.w, p.h);
  }
  p.Finish();
  return 1;
}
