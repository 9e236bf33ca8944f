/*
 * Paints the interior of autoshapes. The shape entries turn their geometry into a polygon in the
 * caller's units; FillWindowsPolygon builds the device region from it, makes that the current path
 * inside a saved context state and calls FillWindowsRegion, which picks a painter by the record's
 * kind. Some painters fill that current path directly, so they depend on this set-up, and the
 * restore afterwards drops whatever clip or pattern they leave. The region builders can also be
 * called alone: they return a new path the caller owns, or null.
 */
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/zpdf/mppt/pdpptrns.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/context.h"
#include "platform/gfx/image.h"

// G and P read arrays of one point type as the other, so unequal sizes would put every element
// after the first in the wrong place.
static_assert(sizeof(tagPOINT) == sizeof(tagGemIntPoint));

namespace pdpptwin {
namespace {

using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Image;
using platform::gfx::Point;
using platform::gfx::RetainedImage;

// The casts make views, not copies: the pointer stays owned by whoever held it before.
const tagGemIntPoint* G(const tagPOINT* p) { return reinterpret_cast<const tagGemIntPoint*>(p); }
const tagPOINT* P(const tagGemIntPoint* p) { return reinterpret_cast<const tagPOINT*>(p); }

// Null for a null gc as well, so a painter that tests the result may use gc afterwards without a
// second test.
Context* ContextOf(GraphicContext* gc) { return gc != nullptr ? gc->GetCurrentGC() : nullptr; }

// One trace for the whole process, built on first use.
FillTrace& Trace() {
  static FillTrace trace;
  return trace;
}
void Report(const char* painter, tagPOINT origin, tagSIZE size) {
  if (Trace()) Trace()(painter, origin, size);
}

// For blocks from PDAllocMem and the pattern maker, which go back through PDFreeMem.
struct FreeMem {
  void operator()(void* p) const { PDFreeMem(p); }
};
// For point lists from the curve and transform helpers, which go back through std::free; the two
// deleters must not be swapped.
struct FreeGem {
  void operator()(tagGemIntPoint* p) const { std::free(p); }
};
using GemList = std::unique_ptr<tagGemIntPoint, FreeGem>;

// Sums kept inside 32 bits.
int32_t Sum(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// True when coordinates still need converting to device units; in pixel mode the builders skip the
// conversion calls.
bool Logical(GraphicContext* gc) { return gc->GetMapMode() != GraphicContext::kMapPixels; }

// Pixels of four bytes R, G, B, x as an opaque image; nothing when the bytes
// do not cover the sides or the sides are refused.
bool ImageFromRgbx(const unsigned char* bytes, uint64_t byteCount, int64_t w, int64_t h, Image* out) {
  // Signs and side limits are tested first, so the casts to unsigned below cannot turn a negative
  // side into a huge one.
  if (bytes == nullptr || w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) return false;
  if (uint64_t(w) * uint64_t(h) > Image::kMaxPixels) return false;
  // Four bytes per pixel: an 8 x 8 cell needs 256 bytes. Surplus bytes are accepted and ignored.
  if (byteCount < uint64_t(w) * uint64_t(h) * 4) return false;
  // Built in a local image, so out keeps its old content on every refusal.
  Image image(static_cast<int>(w), static_cast<int>(h));
  uint8_t* dst = image.pixels().data();
  const size_t n = size_t(w) * size_t(h);
  for (size_t i = 0; i < n; ++i) {
    dst[4 * i] = bytes[4 * i];
    dst[4 * i + 1] = bytes[4 * i + 1];
    dst[4 * i + 2] = bytes[4 * i + 2];
    // The fourth source byte is skipped and full alpha is written in its place.
    dst[4 * i + 3] = 255;
  }
  *out = std::move(image);
  return true;
}

// The kinds whose bytes must go through the decoder; other kinds are taken as raw pixels.
bool Compressed(const tagPDPptPicture& p) {
  return p.dataKind == kPptJpeg || p.dataKind == kPptImageFile || p.dataKind == kPptGif;
}

// The picture's pixels: decoded for the compressed kinds, else read as
// rows of w x h pixels that the byte count must cover.
bool PicturePixels(const tagPDPptPicture& p, int64_t w, int64_t h, Image* out) {
  // For these kinds w and h play no part, as the decoder supplies the image.
  if (Compressed(p)) return DecodePptPicture(p, PptTicks(), out);
  return ImageFromRgbx(p.data, p.dataSize, w, h, out);
}

// Fills the region with a repeating cell, clipped to the region (clip) or
// through the current path.
void FillWithCell(Context* cg, const PDMutablePath* region, const Image& cell, bool clip) {
  // The clip and the pattern both live in the context state, so the save and restore keep them
  // from reaching later drawing.
  cg->Save();
  // The outline goes in twice: once to become the clip, then again as the path that FillPath
  // paints. With a null region the clip comes from whatever path is current.
  if (clip) {
    if (region != nullptr) PDAddPath(*cg, *region);
    cg->ClipToPath();
    if (region != nullptr) PDAddPath(*cg, *region);
  }
  cg->SetFillPattern(RetainedImage(cell));
  cg->FillPath();
  cg->Restore();
}

// Makes the 8 x 8 cell of a two-colour pattern. The packed block is copied into the image and
// freed on return; a pattern number that yields no block gives false.
bool PatternCell(int32_t pattern, uint32_t fore, uint32_t back, Image* cell) {
  std::unique_ptr<unsigned char, FreeMem> block(
      CreatePDPatternPackedDIB(static_cast<unsigned long>(long(pattern)), fore, back));
  if (!block) return false;
  return ImageFromRgbx(block.get(), 256, 8, 8, cell);
}

// Halving truncates toward zero, so a negative size works too: from 10, a width of 5 gives 12 and
// a width of -5 gives 8. The sum is formed in 64 bits and then clamped.
tagPOINT DefaultCentre(tagPOINT origin, tagSIZE size) {
  return {Sum(int64_t(origin.x) + size.cx / 2), Sum(int64_t(origin.y) + size.cy / 2)};
}

// Records that paint nothing. The shape entries answer 1 for them before building any geometry,
// while CreatePolygonRegion answers null.
bool NoFill(const tagPDPptFillFormat* fill) {
  return fill == nullptr || fill->kind == kPptNone || fill->kind == 5;
}

// Copies the points as one closed figure; the last point is joined to the first without being
// repeated. The source may be freed afterwards.
void AddFigure(PDMutablePath* path, const tagPOINT* pts, size_t n) {
  PDMutablePath::Figure f;
  f.points.reserve(n);
  for (size_t i = 0; i < n; ++i) f.points.push_back({double(pts[i].x), double(pts[i].y)});
  f.closed = true;
  path->figures.push_back(std::move(f));
}

// The rectangle widened to 32 bits and in device units when the map mode
// asks for it, as left, top, right, bottom.
struct Box32 {
  int32_t left, top, right, bottom;
};
// The rectangle is taken by value, so the conversion in place does not touch the caller's copy.
Box32 DeviceRect(GraphicContext* gc, Rect r) {
  if (Logical(gc)) PDRectLPtoDP(gc, &r);
  return {r.left, r.top, r.right, r.bottom};
}
// A copy of the centre in device units.
bool DeviceCentre(GraphicContext* gc, const tagPOINT* centre, tagPOINT* out) {
  // False leaves out untouched, and the builders then pass a null centre on to the rotation
  // helpers.
  if (centre == nullptr) return false;
  *out = *centre;
  if (Logical(gc)) PDPointsLPtoDP(gc, out, 1);
  return true;
}

// Takes over the list and frees it on return, whether or not a path results. The path handed back
// belongs to the caller.
PDMutablePath* PathOf(GemList list, int count) {
  if (!list || count <= 0) return nullptr;
  auto path = std::make_unique<PDMutablePath>();
  AddFigure(path.get(), P(list.get()), size_t(count));
  return path.release();
}

}  // namespace

// An empty trace turns reporting off again, since Report tests it before calling.
void SetFillTraceForTesting(FillTrace trace) { Trace() = std::move(trace); }

// ---- dispatcher ------------------------------------------------------------

int FillWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float angle,
                      tagPOINT centre, tagPDPptFillFormat* fill, tagPOINT* points, unsigned long pointCount,
                      unsigned char flag1, unsigned char flag2) {
  // No record means nothing to paint, which counts as success.
  if (fill == nullptr) return 1;
  // These normalised copies serve kinds 1 to 7 only. Kinds 9 and up get the caller's origin, size
  // and angle, so both sets must stay available.
  tagPOINT o = origin;
  tagSIZE s = size;
  // A box drawn backwards is turned round: x 100 with width -30 becomes x 70 with width 30. The
  // most negative width has no positive 32-bit counterpart and is clamped to the largest one.
  if (s.cx < 0) {
    o.x = Sum(int64_t(o.x) + s.cx);
    s.cx = Sum(-int64_t(s.cx));
  }
  if (s.cy < 0) {
    o.y = Sum(int64_t(o.y) + s.cy);
    s.cy = Sum(-int64_t(s.cy));
  }
  // The older painters work on an upright box, so for a turned shape BoundBox replaces both origin
  // and size. Angles up to 0.01 either way count as unturned.
  if (std::fabs(double(angle)) > 0.01) {
    tagGemIntPoint go{o.x, o.y}, gs{s.cx, s.cy};
    BoundBox(&go, &gs, angle, G(&centre));
    o = {go.x, go.y};
    s = {gs.x, gs.y};
  }
  int r = 1;
  switch (fill->kind) {
    case 1:
      Report("SolidWindowsRegion", o, s);
      r = SolidWindowsRegion(gc, region, o, s, &fill->color);
      break;
    case 2:
      Report("PatternWindowsRegion", o, s);
      r = PatternWindowsRegion(gc, region, o, s, &fill->pattern);
      break;
    case 3:
      Report("GradientWindowsRegion", o, s);
      // The angle is 0 here because the turn has already gone into the box; passing it again would
      // apply it twice.
      r = GradientWindowsRegion(gc, region, o, s, 0.0f, centre, &fill->gradient, points, pointCount);
      break;
    case 4:
      Report("TextureWindowsRegion", o, s);
      r = TextureWindowsRegion(gc, region, o, s, &fill->texture.picture);
      break;
    case 6:
      Report("PictureWindowsRegion", o, s);
      r = PictureWindowsRegion(gc, region, o, s, &fill->picture);
      break;
    case 7:
      Report("HatchWindowsRegion", o, s);
      r = HatchWindowsRegion(gc, region, o, s, &fill->hatch);
      break;
    case 9:
      // From here on the painters receive the signed box and the real angle and deal with both
      // themselves, so the trace reports those values too.
      Report("GradientWindowsRegionEx", origin, size);
      r = GradientWindowsRegionEx(gc, region, origin, size, angle, centre, &fill->gradientEx, points,
                                  pointCount);
      break;
    case 10:
      Report("TextureWindowsRegionEx", origin, size);
      r = TextureWindowsRegionEx(gc, region, origin, size, angle, centre, &fill->textureEx);
      break;
    case 11:
      Report("PatternWindowsRegionEx", origin, size);
      r = PatternWindowsRegionEx(gc, region, origin, size, angle, centre, &fill->patternEx);
      break;
    case 12:
      Report("PictureWindowsRegionEx", origin, size);
      r = PictureWindowsRegionEx(gc, region, origin, size, angle, centre, &fill->pictureEx);
      break;
    case 13:
      Report("GradientXmlWindowsRegion", origin, size);
      r = GradientXmlWindowsRegion(gc, region, origin, size, angle, centre, &fill->xmlGrad, points, pointCount,
                                   flag1, flag2);
      break;
    case 14:
      Report("PictureXmlWindowsRegion", origin, size);
      r = PictureXmlWindowsRegion(gc, region, origin, size, angle, centre, &fill->xmlPic, points, pointCount);
      break;
    // Kinds without a painter leave r at 1 and draw nothing.
    default: break;
  }
  return r == 0 ? 0 : 1;
}

// ---- simple fills ----------------------------------------------------------

int SolidWindowsRegion(GraphicContext* gc, PDMutablePath*, tagPOINT, tagSIZE, tagPDPptColorFill* fill) {
  Context* cg = ContextOf(gc);
  if (cg == nullptr || fill == nullptr) return 0;
  // Comes after the test above, which also rules out a null gc.
  gc->SetCurrentGC();
  const uint32_t c = fill->color;
  // Red sits in the low byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF. Transparency is
  // the complement of alpha, so 0.25 paints with alpha 0.75.
  cg->SetFillColor(Color{(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0,
                         static_cast<float>(1.0 - double(fill->transparency))});
  // Fills the current path, not the region argument, so a caller must have added the outline
  // first.
  cg->FillPath();
  return 1;
}

int PatternWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT, tagSIZE,
                         tagPDPptPatternFill* fill) {
  Context* cg = ContextOf(gc);
  if (cg == nullptr || fill == nullptr) return 0;
  gc->SetCurrentGC();
  Image cell;
  // The cell is made before any drawing, so a refusal leaves the picture unchanged.
  if (!PatternCell(fill->pattern, fill->foreColor, fill->backColor, &cell)) return 0;
  FillWithCell(cg, region, cell, true);
  return 1;
}

int PatternWindowsRegionEx(GraphicContext* gc, PDMutablePath* region, tagPOINT, tagSIZE, float, tagPOINT,
                           tagPDPptPatternFillEx* fill) {
  if (fill == nullptr) return 0;
  Context* cg = ContextOf(gc);
  if (cg == nullptr) return 0;
  gc->SetCurrentGC();
  Image cell;
  if (!PatternCell(fill->pattern, fill->foreColor, fill->backColor, &cell)) return 0;
  // Without the clip the region is not read at all: the cell is painted through the path the
  // caller left current.
  FillWithCell(cg, region, cell, false);
  return 1;
}

int TextureWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT, tagSIZE,
                         tagPDPptPicture* picture) {
  Context* cg = ContextOf(gc);
  if (cg == nullptr || picture == nullptr || picture->data == nullptr) return 0;
  gc->SetCurrentGC();
  Image tile;
  // Raw tiles take their sides from the record, independent of the shape's box;
  // PictureWindowsRegion reads raw pixels by the box instead.
  if (!PicturePixels(*picture, picture->width, picture->height, &tile)) return 0;
  FillWithCell(cg, region, tile, true);
  return 1;
}

int PictureWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                         tagPDPptPicture* picture) {
  Context* cg = ContextOf(gc);
  if (cg == nullptr || picture == nullptr || picture->data == nullptr) return 0;
  // Stays empty for raw pixels, which is how the drawing step below tells the two routes apart.
  Image decoded;
  if (Compressed(*picture)) {
    // Decoding and the size test both happen before Save, so no early return can leave an
    // unmatched saved state.
    if (!DecodePptPicture(*picture, PptTicks(), &decoded)) return 0;
  } else if (size.cx <= 0 || size.cy <= 0 ||
             uint64_t(picture->dataSize) < uint64_t(size.cx) * uint64_t(size.cy) * 4) {
    return 0;
  }
  gc->SetCurrentGC();
  cg->Save();
  // The picture is drawn as a rectangle, so the outline has to become the clip first to give it
  // the shape's edge.
  if (region != nullptr) PDAddPath(*cg, *region);
  cg->ClipToPath();
  int r = 1;
  if (!decoded.empty()) {
    // A decoded picture is stretched to the box, whatever its own sides are.
    cg->DrawImage(platform::gfx::Rect(origin.x, origin.y, size.cx, size.cy), decoded);
  } else {
    r = PDBitmap32Draw(gc, origin, size, picture->data, static_cast<long>(picture->dataSize));
  }
  cg->Restore();
  return r == 0 ? 0 : 1;
}

int HatchWindowsRegion(GraphicContext*, PDMutablePath*, tagPOINT, tagSIZE, tagPDPptHatchFill*) { return 1; }

// Answers 0 only for pixels or sides that cannot be used. Once the bytes are known to cover the
// box, a missing context or a refused image draws nothing and still answers 1.
int PDBitmap32Draw(GraphicContext* gc, tagPOINT origin, tagSIZE size, const unsigned char* pixels,
                   long byteCount) {
  if (pixels == nullptr || byteCount <= 0) return 0;
  if (size.cx <= 0 || size.cy <= 0) return 0;
  // Both sides are positive here, and even two sides of 2^31 - 1 give a product just under 2^64,
  // so this cannot wrap.
  const uint64_t need = uint64_t(size.cx) * uint64_t(size.cy) * 4;
  if (uint64_t(byteCount) < need) return 0;
  Context* cg = ContextOf(gc);
  if (cg == nullptr) return 1;
  Image image;
  if (!ImageFromRgbx(pixels, uint64_t(byteCount), size.cx, size.cy, &image)) return 1;
  cg->DrawImage(platform::gfx::Rect(float(origin.x), float(origin.y), float(size.cx), float(size.cy)), image);
  return 1;
}

int GradientWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float angle,
                          tagPOINT centre, tagPDPptGradientFill* fill, tagPOINT* points,
                          unsigned long pointCount) {
  if (fill == nullptr) return 0;
  const uint64_t w = uint64_t(std::llabs(int64_t(size.cx)));
  const uint64_t h = uint64_t(std::llabs(int64_t(size.cy)));
  // One ramp entry per unit of the longer side: a box of -300 x 200 gets 300 colours.
  const uint64_t count = w > h ? w : h;
  // A box this long is skipped as if there were nothing to draw, before any memory is asked for.
  if (count > Image::kMaxPixels) return 1;
  // An empty box still gets one entry, so a null pointer here can only mean that the allocation
  // failed.
  std::unique_ptr<tagPDColor, FreeMem> colors(
      static_cast<tagPDColor*>(PDAllocMem(size_t(count ? count : 1) * sizeof(tagPDColor))));
  std::unique_ptr<float, FreeMem> ramp(static_cast<float*>(PDAllocMem(size_t(count ? count : 1) * sizeof(float))));
  if (!colors || !ramp) return 0;
  if (RepairOldVersonGradientData(colors.get(), ramp.get(), count, fill) == 0) return 0;
  // The ramp is needed only to fill in the colours; the painters below get a null transparency
  // array, so it is freed before they run.
  ramp.reset();
  const unsigned long v = static_cast<unsigned long>(long(fill->variant));
  // The results of the painters are dropped: a variant they refuse still ends in 1. Within the
  // switch only style 9 without points answers 0.
  switch (fill->style) {
    case 1: FillWithHorizontalGradientEx(gc, region, origin, size, angle, centre, v, colors.get(), nullptr, count); break;
    case 2: FillWithVerticalGradientEx(gc, region, origin, size, angle, centre, v, colors.get(), nullptr, count); break;
    case 3: FillWithDiaUpGradientEx(gc, region, origin, size, angle, centre, v, colors.get(), nullptr, count); break;
    case 4: FillWithDiaDownGradientEx(gc, region, origin, size, angle, centre, v, colors.get(), nullptr, count); break;
    case 5: FillWithCorneGradientEx(gc, region, origin, size, angle, centre, v, colors.get(), nullptr, count); break;
    // Styles 6 and 7 share the centre fill.
    case 6:
    case 7: FillWithCenterGradientEx(gc, region, origin, size, angle, centre, v, colors.get(), nullptr, count); break;
    case 9:
      if (points == nullptr) return 0;
      FillWithCustomCenterGradientEx(gc, region, origin, size, angle, centre, v, colors.get(), nullptr, count,
                                     points, pointCount);
      break;
    default: break;
  }
  return 1;
}

int GradientXmlWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                             float angle, tagPOINT centre, tagPDPptXMLGradFill* fill, tagPOINT* points,
                             unsigned long pointCount, unsigned char flag1, unsigned char flag2) {
  if (fill == nullptr) return 0;
  // Only a null record is a refusal. What the path painters return is not looked at, and an
  // unlisted kind draws nothing and answers 1.
  switch (fill->pathKind) {
    case 17: GradientLinearFill(gc, region, origin, size, angle, centre, fill, points, pointCount, flag1, flag2); break;
    case 19: GradientRadialFill(gc, region, origin, size, angle, centre, fill, points, pointCount, flag1, flag2); break;
    case 22:
      GradientRectangularFill(gc, region, origin, size, angle, centre, fill, points, pointCount, flag1, flag2);
      break;
    case 23: GradientPathFill(gc, region, origin, size, angle, centre, fill, points, pointCount, flag1, flag2); break;
    default: break;
  }
  return 1;
}

int TextureWindowsRegionEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float angle,
                           tagPOINT centre, tagPDPptTextureFillEx* fill) {
  if (fill == nullptr) return 0;
  // The fields are in the order PictureWindowsRegionEx fills them: mode 1, brightness and contrast
  // 0.5, transparentColor 0, and 0 to 1 for each of the last two pairs.
  tagPDPptPictureParam param{1, 0.5f, 0.5f, 0, fill->transparency, uint32_t(fill->rotateWithShape),
                             0.0f, 1.0f, 0.0f, 1.0f};
  // Up to 0.01 counts as opaque: 0.005 takes the solid route, 0.02 the transparent one.
  if (double(fill->transparency) <= 0.01) {
    return FillSolidPicture(gc, region, origin, size, angle, centre, &fill->picture, &param);
  }
  return FillTransparentPicture(gc, region, origin, size, angle, centre, &fill->picture, &param);
}

int PictureWindowsRegionEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float angle,
                           tagPOINT centre, tagPDPptPictureFillEx* fill) {
  if (fill == nullptr) return 0;
  // This kind is handed on without angle and centre; any kind other than 1 and 2 is refused.
  if (fill->subKind == 2) return PictureWindowsRegionSO(gc, region, origin, size, fill);
  if (fill->subKind != 1) return 0;
  // The values are signed hundredths kept in unsigned fields, so the cast back to int32_t matters:
  // 25 gives 0.25 and 0xFFFFFFF6, which is -10, gives -0.1.
  auto pct = [](uint32_t v) { return static_cast<float>(double(int32_t(v)) * 0.01); };
  tagPDPptPictureParam param{fill->mode,
                             fill->brightness,
                             fill->contrast,
                             fill->transparentColor,
                             fill->transparency,
                             uint32_t(fill->rotateWithShape),
                             pct(fill->carriedValues[2]),
                             pct(fill->carriedValues[0]),
                             pct(fill->carriedValues[3]),
                             pct(fill->carriedValues[1])};
  if (double(fill->transparency) <= 0.01) {
    return FillSolidPicture(gc, region, origin, size, angle, centre, &fill->picture, &param);
  }
  return FillTransparentPicture(gc, region, origin, size, angle, centre, &fill->picture, &param);
}

int PictureXmlWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float angle,
                            tagPOINT centre, tagPDPptXMLPicFill* fill, tagPOINT*, unsigned long) {
  if (fill == nullptr) return 0;
  return FillPicture(gc, region, origin, size, angle, centre, fill);
}

// ---- region builders -------------------------------------------------------

PDMutablePath* CreatePDPolygonRgn(GraphicContext* gc, const tagPOINT* points, unsigned long count, long,
                                  float angle, const tagPOINT* centre) {
  // The count is capped before the points are copied.
  if (gc == nullptr || points == nullptr || count == 0 || count > Image::kMaxPixels) return nullptr;
  // Works on a copy, because the conversion is done in place and the caller's points must stay in
  // their own units.
  std::vector<tagPOINT> pts(points, points + count);
  tagPOINT c{};
  const bool hasCentre = centre != nullptr;
  if (hasCentre) c = *centre;
  // Converted before turning: where the two axes scale differently, turning first and scaling
  // afterwards would skew the shape. The centre has to follow the points into the same units.
  if (Logical(gc)) {
    PDPointsLPtoDP(gc, pts.data(), static_cast<int>(count));
    if (hasCentre) PDPointsLPtoDP(gc, &c, 1);
  }
  auto path = std::make_unique<PDMutablePath>();
  if (angle != 0.0f) {
    GemList turned(RotatePolygonToPolygon(G(pts.data()), static_cast<int>(count), hasCentre ? G(&c) : nullptr,
                                          angle));
    if (!turned) return nullptr;
    // Turning moves points but keeps their number, so count still holds.
    AddFigure(path.get(), P(turned.get()), count);
  } else {
    AddFigure(path.get(), pts.data(), count);
  }
  return path.release();
}

PDMutablePath* CreatePolygonRegion(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                                   tagPOINT origin, tagSIZE size, const tagPDPptFillFormat* fill, float angle,
                                   const tagPOINT* centre) {
  if (NoFill(fill)) return nullptr;
  // The centre stays in the caller's units here, like the points; the builder converts both.
  const tagPOINT c = centre != nullptr ? *centre : DefaultCentre(origin, size);
  return CreatePDPolygonRgn(gc, points, count, 1, angle, &c);
}

PDMutablePath* CreatePDRectRgn(GraphicContext* gc, Rect rect, float angle, const tagPOINT* centre) {
  if (gc == nullptr) return nullptr;
  const Box32 b = DeviceRect(gc, rect);
  tagPOINT c{};
  const bool hasCentre = DeviceCentre(gc, centre, &c);
  if (angle != 0.0f) {
    int n = 0;
    // The corners go in already in device units, as does the centre; n receives the number of
    // points.
    GemList list(RotateRectToPolygon(b.left, b.top, b.right, b.bottom, hasCentre ? G(&c) : nullptr, angle, &n));
    return PathOf(std::move(list), n);
  }
  // Clockwise on screen, with y growing downward, starting at the top left.
  const tagPOINT corners[4] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
  auto path = std::make_unique<PDMutablePath>();
  AddFigure(path.get(), corners, 4);
  return path.release();
}

PDMutablePath* CreatePDRoundRectRgn(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                                    unsigned long ellipseHeight, float angle, const tagPOINT* centre) {
  if (gc == nullptr) return nullptr;
  const Box32 b = DeviceRect(gc, rect);
  long ew = static_cast<long>(ellipseWidth), eh = static_cast<long>(ellipseHeight);
  // The corner ellipse is given as lengths, not positions, so it has converters of its own for
  // width and height.
  if (Logical(gc)) {
    PDWidthLPtoDP(gc, &ew);
    PDHeightLPtoDP(gc, &eh);
  }
  tagPOINT c{};
  const bool hasCentre = DeviceCentre(gc, centre, &c);
  int n = 0;
  // Called for angle 0 as well, unlike the plain rectangle, because the rounded corners need a
  // polygon in either case.
  GemList list(RotateRoundRectToPolygon(b.left, b.top, b.right, b.bottom, static_cast<int>(ew),
                                        static_cast<int>(eh), hasCentre ? G(&c) : nullptr, angle, &n));
  return PathOf(std::move(list), n);
}

PDMutablePath* CreatePDEllipticRgn(GraphicContext* gc, Rect rect, float angle, const tagPOINT* centre,
                                   int direction) {
  if (gc == nullptr) return nullptr;
  const Box32 b = DeviceRect(gc, rect);
  tagPOINT c{};
  const bool hasCentre = DeviceCentre(gc, centre, &c);
  int n = 0;
  GemList list(RotateEllipseToPolygon(b.left, b.top, b.right, b.bottom, hasCentre ? G(&c) : nullptr, angle, &n));
  if (!list || n <= 0) return nullptr;
  // Any nonzero direction keeps the helper's order.
  if (direction != 0) return PathOf(std::move(list), n);
  // The same closed ring the other way round.
  std::vector<tagPOINT> reversed;
  const tagPOINT* p = P(list.get());
  // Index 0 is left out because the closed ring ends on its first point: p0 p1 p2 p3 p0 becomes p0
  // p3 p2 p1, and closing the figure supplies the last edge.
  for (int i = n - 1; i >= 1; --i) reversed.push_back(p[i]);
  // A list of one point would skip the loop, so that point is kept to avoid an empty figure.
  if (reversed.empty()) reversed.push_back(p[0]);
  auto path = std::make_unique<PDMutablePath>();
  AddFigure(path.get(), reversed.data(), reversed.size());
  return path.release();
}

PDMutablePath* CreatePDChordRgn(GraphicContext* gc, Rect rect, tagPOINT start, tagPOINT end, float angle,
                                const tagPOINT* centre) {
  if (gc == nullptr) return nullptr;
  const Box32 b = DeviceRect(gc, rect);
  // The arc's two end points must be in the units of the box before they are matched against it.
  if (Logical(gc)) {
    PDPointsLPtoDP(gc, &start, 1);
    PDPointsLPtoDP(gc, &end, 1);
  }
  tagPOINT c{};
  const bool hasCentre = DeviceCentre(gc, centre, &c);
  int n = 0;
  GemList arc(ArcToPolyline(b.left, b.top, b.right, b.bottom, start.x, start.y, end.x, end.y, 1, &n, 0.0));
  if (!arc || n <= 0) return nullptr;
  if (angle != 0.0f) {
    GemList turned(RotatePolygonToPolygon(arc.get(), n, hasCentre ? G(&c) : nullptr, angle));
    if (!turned) return nullptr;
    // The old arc is freed by this move, so it has to come after the turn that reads from it.
    arc = std::move(turned);
  }
  return PathOf(std::move(arc), n);  // closing the figure joins the arc's ends
}

PDMutablePath* CreatePDPieRgn(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float angle,
                              const tagPOINT* centre) {
  if (gc == nullptr) return nullptr;
  const Box32 b = DeviceRect(gc, rect);
  tagPOINT c{};
  const bool hasCentre = DeviceCentre(gc, centre, &c);
  // The radius is half the width; the height only helps to place the centre.
  const int32_t cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2, r = (b.right - b.left) / 2;
  // A circular wedge: the arc sweeps from start to end with growing angles
  // (y down), joined to the centre at both ends.
  constexpr double kDegree = 3.141592653589793 / 180;
  const double a0 = double(startAngle) * kDegree, a1 = double(endAngle) * kDegree;
  // An angle that is not finite would make the conversion to a step count below undefined.
  if (!std::isfinite(a0) || !std::isfinite(a1)) return nullptr;
  // Brings the sweep into one positive turn: from 350 to 10 degrees the difference is -340, which
  // becomes 20.
  const double sweep = std::fmod(a1 - a0, 2 * 3.141592653589793);
  const double span = sweep < 0 ? sweep + 2 * 3.141592653589793 : sweep;
  // No chord spans more than pi/64, about 2.8 degrees. A sweep of 20 degrees needs 8 chords and so
  // 9 points. The minimum of 2 keeps the division by steps - 1 below from dividing by zero.
  const int steps = std::max(2, static_cast<int>(std::ceil(span / (3.141592653589793 / 64))) + 1);
  std::vector<tagPOINT> pts;
  // With the centre as first point, closing the figure draws the second straight side of the
  // wedge.
  pts.push_back({cx, cy});
  for (int i = 0; i < steps; ++i) {
    const double t = a0 + span * i / (steps - 1);
    pts.push_back({static_cast<int32_t>(std::lround(cx + r * std::cos(t))),
                   static_cast<int32_t>(std::lround(cy + r * std::sin(t)))});
  }
  if (angle != 0.0f) {
    GemList turned(RotatePolygonToPolygon(G(pts.data()), static_cast<int>(pts.size()),
                                          hasCentre ? G(&c) : nullptr, angle));
    if (!turned) return nullptr;
    // Copies the turned points back over the originals, which again depends on equal point layout
    // and an unchanged count.
    std::memcpy(pts.data(), turned.get(), pts.size() * sizeof(tagPOINT));
  }
  auto path = std::make_unique<PDMutablePath>();
  AddFigure(path.get(), pts.data(), pts.size());
  return path.release();
}

// ---- shape fills -----------------------------------------------------------

int FillWindowsPolygon(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                       tagSIZE size, tagPDPptFillFormat* fill, float angle, const tagPOINT* centre,
                       unsigned char flag1, unsigned char flag2) {
  // No fill or no points is success with nothing drawn; a missing context or an excessive count is
  // a refusal.
  if (NoFill(fill)) return 1;
  if (points == nullptr || count == 0) return 1;
  Context* cg = ContextOf(gc);
  if (cg == nullptr || count > Image::kMaxPixels) return 0;
  tagPOINT c = centre != nullptr ? *centre : DefaultCentre(origin, size);
  // Gets the caller's points and centre as they are, because the builder converts them itself.
  // Converting c before this call would apply the conversion twice.
  std::unique_ptr<PDMutablePath> region(CreatePDPolygonRgn(gc, points, count, 1, angle, &c));
  if (!region) return 0;
  // The fill sees the points and centre in the units of the region.
  std::vector<tagPOINT> pts(points, points + count);
  // These points are converted but not turned, unlike the region, so the angle is passed on beside
  // them.
  if (Logical(gc)) {
    PDPointsLPtoDP(gc, pts.data(), static_cast<int>(count));
    PDPointsLPtoDP(gc, &c, 1);
  }
  // Saved before the outline is added, so that the restore after the painter undoes everything
  // done in between. The region is owned here and outlives the painter's call.
  cg->Save();
  PDAddPath(*cg, *region);
  cg->ClosePath();
  const int r = FillWindowsRegion(gc, region.get(), origin, size, angle, c, fill, pts.data(), count, flag1, flag2);
  cg->Restore();
  return r;
}

namespace {
// Owns the list until the fill returns, since FillWindowsPolygon only borrows the points. An empty
// list means the shape could not be made into a polygon and is refused.
int FillList(GraphicContext* gc, GemList list, int n, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
             float angle, const tagPOINT* centre, unsigned char flag1, unsigned char flag2) {
  if (!list || n <= 0) return 0;
  return FillWindowsPolygon(gc, P(list.get()), static_cast<unsigned long>(n), origin, size, fill, angle, centre,
                            flag1, flag2);
}
}  // namespace

int FillWindowsRectangle(GraphicContext* gc, Rect rect, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                         float angle, const tagPOINT* centre, unsigned char flag1, unsigned char flag2) {
  if (NoFill(fill)) return 1;
  const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // Counterclockwise on screen, the opposite of CreatePDRectRgn.
  const tagPOINT corners[4] = {{l, t}, {l, b}, {r, b}, {r, t}};
  return FillWindowsPolygon(gc, corners, 4, origin, size, fill, angle, centre, flag1, flag2);
}

int FillWindowsRoundRect(GraphicContext* gc, Rect rect, unsigned long ellipseWidth, unsigned long ellipseHeight,
                         tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill, float angle,
                         const tagPOINT* centre, unsigned char flag1, unsigned char flag2) {
  if (NoFill(fill)) return 1;
  int n = 0;
  // The polygon is built upright, with a last argument of 0, in the caller's units; conversion and
  // turning are left to FillWindowsPolygon, as in the entries below.
  GemList list(RoundRectToPolygon(rect.left, rect.top, rect.right, rect.bottom, static_cast<int>(ellipseWidth),
                                  static_cast<int>(ellipseHeight), &n, 0.0));
  return FillList(gc, std::move(list), n, origin, size, fill, angle, centre, flag1, flag2);
}

int FillWindowsEllipse(GraphicContext* gc, Rect rect, tagPOINT origin, tagSIZE size, tagPDPptFillFormat* fill,
                       float angle, const tagPOINT* centre, unsigned char flag1, unsigned char flag2) {
  if (NoFill(fill)) return 1;
  int n = 0;
  GemList list(EllipseToPolygon(rect.left, rect.top, rect.right, rect.bottom, &n, 0.0));
  return FillList(gc, std::move(list), n, origin, size, fill, angle, centre, flag1, flag2);
}

int FillWindowsPies(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                    tagSIZE size, tagPDPptFillFormat* fill, float angle, const tagPOINT* centre, int direction,
                    unsigned char flag1, unsigned char flag2) {
  if (NoFill(fill)) return 1;
  int n = 0;
  // Any nonzero direction is reduced to 1 before it reaches the helper.
  GemList list(PieToPolygon(rect.left, rect.top, rect.right, rect.bottom, double(startAngle), double(endAngle),
                            direction != 0 ? 1 : 0, &n, 0.0));
  return FillList(gc, std::move(list), n, origin, size, fill, angle, centre, flag1, flag2);
}

int FillWindowsArc(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin, tagSIZE size,
                   tagPDPptFillFormat* fill, float angle, const tagPOINT* centre, int direction,
                   unsigned char flag1, unsigned char flag2) {
  // A filled arc is painted as the pie of the same angles; the no-fill test happens there.
  return FillWindowsPies(gc, rect, startAngle, endAngle, origin, size, fill, angle, centre, direction, flag1,
                         flag2);
}

int FillWindowsChords(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                      tagSIZE size, tagPDPptFillFormat* fill, float angle, const tagPOINT* centre,
                      unsigned char flag1, unsigned char flag2) {
  if (NoFill(fill)) return 1;
  int n = 0;
  // A chord has no direction parameter and is built with direction 1 throughout.
  GemList list(ChordToPolygon(rect.left, rect.top, rect.right, rect.bottom, double(startAngle), double(endAngle), 1,
                              &n, 0.0));
  return FillList(gc, std::move(list), n, origin, size, fill, angle, centre, flag1, flag2);
}

}  // namespace pdpptwin
