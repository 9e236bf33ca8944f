/*
 * Plays the entry effect that a code stands for and moves a group's shapes about while an effect
 * runs. AnimateShapeGroup resolves the code through EffectOf, measures the group and calls one
 * effect with its own copies of the geometry. The pdanimate helpers let an effect draw off screen,
 * copy pixels and show a step through the page. An effect that moves the group calls
 * SaveShapeGroupLocation first, then the Reset or Adjust functions for its steps, and
 * RestoreShapeGroupLocation last, which also frees the saved arrays.
 */
#include "documentshare/zpdf/mppt/pdanimate.h"

#include <cmath>
#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdanimate_frame.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace gfx = platform::gfx;

// A reference to the group's table, not a copy, so the two cannot differ. The length is part of
// the type: a table of another size would not compile here.
const unsigned short (&aAnimationEntryEffect)[55] = CPDShapeGroup::aAnimationEntryEffect;

namespace pdanimate {

namespace {
// Converting a double that the integer type cannot hold is undefined, so values are brought into
// range first. NaN needs its own test because it fails both comparisons and would pass straight
// through.
double Held(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647.0;
  if (v <= -2147483648.0) return -2147483648.0;
  return v;
}
}  // namespace

long Round(double v) {
  v = Held(v);
  // Negative values are rounded as mirrored positives: -2.5 gives -floor(3.0) = -3, where floor(v
  // + 0.5) would give -2.
  return static_cast<long>(Held(v >= 0 ? std::floor(v + 0.5) : -std::floor(0.5 - v)));
}

long Trunc(double v) { return static_cast<long>(Held(v)); }

// The high byte of the code picks the family and the low byte the variant within it: 0x0D0A is
// family 0x0D, variant 0x0A, which is kPeek. A variant outside its family's range gives kNone, and
// the dispatcher then plays nothing.
Effect EffectOf(unsigned short code) {
  const unsigned kind = code >> 8, variant = code & 0xFF;
  auto in = [variant](unsigned first, unsigned last) { return variant >= first && variant <= last; };
  switch (kind) {
    case 0x01: return in(1, 2) ? Effect::kAppear : Effect::kNone;
    case 0x03: return in(1, 2) ? Effect::kBlinds : Effect::kNone;
    case 0x04: return in(1, 2) ? Effect::kCheckerboard : Effect::kNone;
    case 0x05: return in(1, 8) ? Effect::kCover : Effect::kNone;
    case 0x06: return variant == 1 ? Effect::kDissolve : Effect::kNone;
    case 0x07: return variant == 1 ? Effect::kFade : Effect::kNone;
    case 0x08: return in(1, 8) ? Effect::kUnCover : Effect::kNone;
    case 0x09: return in(1, 2) ? Effect::kRandomBars : Effect::kNone;
    case 0x0A: return in(1, 8) ? Effect::kStrips : Effect::kNone;
    case 0x0B: return in(1, 4) ? Effect::kWipe : Effect::kNone;
    case 0x0C: return in(1, 2) ? Effect::kBox : Effect::kNone;
    // This family is shared by several effects, split by ranges of the variant that do not
    // overlap.
    case 0x0D:
      if (in(1, 8)) return Effect::kFly;
      if (in(0x09, 0x0C)) return Effect::kPeek;
      if (in(0x0D, 0x10)) return Effect::kCrawl;
      if (in(0x11, 0x16)) return Effect::kZoom;
      if (in(0x17, 0x1B)) return Effect::kStretch;
      if (variant == 0x1C) return Effect::kSwivel;
      if (variant == 0x1D) return Effect::kSpiral;
      return Effect::kNone;
    case 0x0E: return in(1, 4) ? Effect::kSplit : Effect::kNone;
    case 0x0F:
      if (in(1, 3)) return Effect::kFlashOnce;
      return variant == 4 ? Effect::kAppear : Effect::kNone;
    // Variants start at 0 here, while the families above start at 1.
    case 0x90: return in(0, 3) ? Effect::kStretch : Effect::kNone;
    default: return Effect::kNone;
  }
}

const char* EffectName(Effect effect) {
  // Indexed by the enumerator's value, so the names must stay in the order of Effect. An effect
  // added to the enum needs its name at the same place; a value past the end gives "?".
  static const char* const kNames[] = {
      "none",  "appear", "blinds", "checkerboard", "cover",   "dissolve", "fade",   "uncover",
      "random bars", "strips", "wipe", "box", "fly", "peek", "crawl", "zoom", "stretch", "swivel", "spiral",
      "split", "flash once",
  };
  const auto i = static_cast<size_t>(effect);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

// The handle points to a context pointer, which is read afresh on each call. The result can be
// null even for a valid handle; PictureOf and PutPixels both accept that.
GraphicContext* ContextOf(void* offscreen) {
  return offscreen != nullptr ? *static_cast<GraphicContext**>(offscreen) : nullptr;
}

// The group, point and size are read at once, so none of them may be null. x, y, w and h keep the
// starting geometry, while point and size still refer to the caller's values, which an effect may
// change as it runs. halved is set when the build has more than one child step.
Play::Play(CPDShapeGroup* g, CPDAnimationPage* p, void* v, unsigned short c, void* o, tagPDPoint* pt,
           tagPDSize* sz, tagPDRect* pr)
    : group(g), page(p), view(v), code(c), offscreen(o), point(pt), size(sz), pageRect(pr), x(pt->x), y(pt->y),
      w(sz->cx), h(sz->cy), halved(g->GetAnimatingChildSteps() > 1) {}

void Play::DrawGroup() const { group->Draw(offscreen, nullptr); }

// Passes the point and size as they stand now, so a change the effect made to them is followed.
void Play::DrawHigh() const { page->DrawHighZOrderShapeGroup(offscreen, point, size); }

unsigned long Play::Show(long left, long top, long width, long height, unsigned long flags) const {
  return page->OnAfterAnimatingOneStepCallback(group, left, top, width, height, view, flags);
}

// The rectangle is taken by value because the callback wants a pointer; the caller's own rectangle
// is out of its reach.
unsigned long Play::Show(tagPDRect rect, unsigned long flags) const {
  return page->OnAfterAnimatingOneStepCallback(group, &rect, view, flags);
}

// Finishes over the current point and size, not over the starting copies in x, y, w and h.
void Play::Finish() const { page->OnAfterAnimatingOneStepCallback(group, point, size, view, kAnimShowFinish); }

// Only a bitmap context has pixels to snapshot. For another kind of context, or none, the picture
// is empty, and PutPixels then draws nothing.
gfx::RetainedImage PictureOf(GraphicContext* gc) {
  if (gc == nullptr) return {};
  const auto* bitmap = dynamic_cast<const gfx::BitmapContext*>(gc->GetCurrentGC());
  return bitmap != nullptr ? bitmap->Snapshot() : gfx::RetainedImage();
}

// Copies a block of the picture from (sx, sy) to (x, y) without scaling: source and target have
// the same width and height, and smoothing is off so that pixels are not blended with their
// neighbours. With replace the block overwrites what is there instead of being laid over it.
void PutPixels(GraphicContext* gc, const gfx::RetainedImage& picture, long x, long y, long width, long height,
               long sx, long sy, double alpha, bool replace) {
  gfx::Context* target = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (target == nullptr || picture.empty() || width <= 0 || height <= 0) return;
  const gfx::Rect box(static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                      static_cast<double>(height));
  gfx::ImageDraw how;
  how.smooth = false;
  how.source = gfx::Rect(static_cast<double>(sx), static_cast<double>(sy), static_cast<double>(width),
                         static_cast<double>(height));
  // Clip, blend mode and alpha are changed between Save and Restore, so later drawing into the
  // same context is not affected.
  target->Save();
  target->ClipToRect(box);
  if (replace) target->SetBlendMode(gfx::BlendMode::kCopy);
  target->SetAlpha(alpha);
  target->DrawImage(box, picture, how);
  target->Restore();
}

// Gives a small box of the same proportions, with 20 for the shorter side: 400 by 100 starts at 80
// by 20, and 100 by 300 at 20 by 60. Round holds the quotient in range when a side is zero.
tagPDSize ZoomFromCentreStart(long width, long height) {
  if (width < height) return {20, static_cast<int32_t>(Round(20.0 * height / width))};
  return {static_cast<int32_t>(Round(20.0 * width / height)), 20};
}

}  // namespace pdanimate

using pdanimate::Effect;
using pdanimate::Round;
using pdanimate::Trunc;

unsigned char AnimateShapeGroup(CPDShapeGroup* group, unsigned short code, void* offscreen, CPDWbPage* page,
                                void* view) {
  // The cast selects the overload below; without it this function would call itself. A null page
  // stays null through the cast and is caught there.
  return AnimateShapeGroup(group, code, offscreen, static_cast<CPDAnimationPage*>(page), view);
}

// Returns 1 in all cases, including a null group or page, a code without an effect and an effect
// that itself reports 0.
unsigned char AnimateShapeGroup(CPDShapeGroup* group, unsigned short code, void* offscreen,
                                CPDAnimationPage* page, void* view) {
  if (group == nullptr || page == nullptr) return 1;
  tagPDRect bound{};
  group->GetDisplayBoundRect(&bound, false);
  tagPDPoint point{bound.left, bound.top};
  // A bound turned inside out is taken as empty: the effects divide by
  // their cell counts.
  const long width = static_cast<long>(bound.right) - bound.left;
  const long height = static_cast<long>(bound.bottom) - bound.top;
  tagPDSize size{static_cast<int32_t>(width > 0 ? width : 0), static_cast<int32_t>(height > 0 ? height : 0)};
  tagPDRect pageRect{0, 0, page->GetPageWidth(), page->GetPageHeight()};
  EntryEffect* effect = nullptr;
  // With no default label, a compiler can warn when a new Effect has no case here.
  switch (pdanimate::EffectOf(code)) {
    case Effect::kNone: break;
    case Effect::kAppear: effect = AnimateAppear; break;
    case Effect::kBlinds: effect = AnimateBlinds; break;
    case Effect::kCheckerboard: effect = AnimateCheckerboard; break;
    case Effect::kCover: effect = AnimateCover; break;
    case Effect::kDissolve: effect = AnimateDissolve; break;
    case Effect::kFade: effect = AnimateFade; break;
    case Effect::kUnCover: effect = AnimateUnCover; break;
    case Effect::kRandomBars: effect = AnimateRandomBars; break;
    case Effect::kStrips: effect = AnimateStrips; break;
    case Effect::kWipe: effect = AnimateWipe; break;
    case Effect::kBox: effect = AnimateBox; break;
    case Effect::kFly: effect = AnimateFly; break;
    case Effect::kPeek: effect = AnimatePeek; break;
    case Effect::kCrawl: effect = AnimateCrawl; break;
    case Effect::kZoom: effect = AnimateZoom; break;
    case Effect::kStretch: effect = AnimateStretch; break;
    case Effect::kSwivel: effect = AnimateSwivel; break;
    case Effect::kSpiral: effect = AnimateSpiral; break;
    case Effect::kSplit: effect = AnimateSplit; break;
    case Effect::kFlashOnce: effect = AnimateFlashOnce; break;
  }
  // The effect gets the addresses of locals and may alter them freely, as nothing reads them
  // afterwards.
  if (effect != nullptr) effect(group, page, view, code, offscreen, &point, &size, &pageRect);
  return 1;
}

// ---- placement -------------------------------------------------------------------------------

namespace {

// The ID is checked first, so a shape without a text box is not asked for one. Callers still test
// the result for null.
CPDTextBox* TextBoxOf(CPDShape* shape) {
  return shape->GetTextBoxID() != CPDShape::kNoID ? shape->GetCPDTextBox(nullptr) : nullptr;
}

// Sums that leave the 32-bit range stop at its ends instead of wrapping to the other side of the
// page.
int32_t I32(long v) { return static_cast<int32_t>(pdanimate::Trunc(static_cast<double>(v))); }

}  // namespace

// Clears the record before filling it, so one that still owns arrays must be restored first or
// they are lost. The text positions are kept by the text boxes themselves, not in the record,
// which is why a save has to be paired with a restore on the same group.
bool SaveShapeGroupLocation(CPDShapeGroup* group, tagShapeGroupLocation* location) {
  if (group == nullptr || location == nullptr) return false;
  std::memset(location, 0, sizeof *location);
  const tagPDShapeGroup& rec = group->GetPDShapeGroupStru();
  location->shapeCount = rec.shapeCount;
  location->origin = rec.position;
  location->width = rec.size.cx;
  location->height = rec.size.cy;
  // At least one entry is requested, so an empty group does not make a zero-byte request whose
  // result could be mistaken for a failed one.
  const size_t entries = location->shapeCount > 0 ? location->shapeCount : 1;
  location->itemPositions = static_cast<tagPDPoint*>(PDAllocMem(entries * sizeof(tagPDPoint)));
  location->shapeSizes = static_cast<tagPDSize*>(PDAllocMem(entries * sizeof(tagPDSize)));
  if (location->itemPositions == nullptr || location->shapeSizes == nullptr) {
    PDFreeMem(location->itemPositions);
    PDFreeMem(location->shapeSizes);
    // With both pointers null, a later restore skips the items and the Reset and Adjust functions
    // return without moving anything.
    location->itemPositions = nullptr;
    location->shapeSizes = nullptr;
    return false;
  }
  // Items that the loop skips keep zeros rather than whatever the memory held.
  std::memset(location->itemPositions, 0, entries * sizeof(tagPDPoint));
  std::memset(location->shapeSizes, 0, entries * sizeof(tagPDSize));
  for (unsigned i = 0; i < location->shapeCount; ++i) {
    tagPDShapeItem* item = group->GetShapeItemAt(static_cast<unsigned short>(i));
    if (item == nullptr) continue;
    location->itemPositions[i] = {item->x, item->y};
    if (item->shape == nullptr) continue;
    location->shapeSizes[i] = item->shape->GetShapeSize();
    if (CPDTextBox* box = TextBoxOf(item->shape)) box->SaveTextLocation();
  }
  return true;
}

bool RestoreShapeGroupLocation(CPDShapeGroup* group, tagShapeGroupLocation* location) {
  if (group == nullptr || location == nullptr) return true;
  // Works on a copy of the current record, so fields that were not saved keep their present
  // values.
  tagPDShapeGroup rec = group->GetPDShapeGroupStru();
  rec.shapeCount = location->shapeCount;
  rec.position = location->origin;
  rec.size = {location->width, location->height};
  group->SetPDShapeGroupStru(rec);
  if (location->itemPositions != nullptr && location->shapeSizes != nullptr) {
    for (unsigned i = 0; i < location->shapeCount; ++i) {
      tagPDShapeItem* item = group->GetShapeItemAt(static_cast<unsigned short>(i));
      if (item == nullptr) continue;
      item->x = location->itemPositions[i].x;
      item->y = location->itemPositions[i].y;
      if (item->shape == nullptr) continue;
      item->shape->SetShapeSize(location->shapeSizes[i]);
      if (CPDTextBox* box = TextBoxOf(item->shape)) box->RestoreTextLocation();
      // Undoes the flag that the Adjust functions set on each shape they move.
      item->shape->SetCustomDrawFlag(0);
    }
  }
  PDFreeMem(location->itemPositions);
  PDFreeMem(location->shapeSizes);
  // The pointers are cleared so that a second restore cannot free the arrays again or read from
  // them.
  location->itemPositions = nullptr;
  location->shapeSizes = nullptr;
  return true;
}

// Works from the saved placement, so repeated calls do not add up. With a saved origin x of 1000
// and width of 2000, a new point x of 1500 and width of 1000 give dx = 500 and sx = 0.5. An item
// saved at x 2000 goes to 1000 + 1000 * 0.5 + 500 = 2000, and its width of 400 becomes 200, with
// the centroid at 2100.
void ResetShapeGroupLocation(CPDShapeGroup* group, tagShapeGroupLocation* location, tagPDPoint* point,
                             tagPDSize* size) {
  if (group == nullptr || location == nullptr || location->itemPositions == nullptr) return;
  tagPDShapeGroup rec = group->GetPDShapeGroupStru();
  const tagPDPoint o = location->origin;
  tagPDPoint origin = o;  // the text boxes' calls take it by pointer
  const long dx = point != nullptr ? static_cast<long>(point->x) - o.x : 0;
  const long dy = point != nullptr ? static_cast<long>(point->y) - o.y : 0;
  // Nothing to scale from a zero side: the sizes stay.
  const bool scaled = size != nullptr && location->width != 0 && location->height != 0;
  // A null size or a zero saved side leaves both factors at 1, which also avoids dividing by zero.
  const double sx = scaled ? static_cast<double>(size->cx) / location->width : 1.0;
  const double sy = scaled ? static_cast<double>(size->cy) / location->height : 1.0;
  for (unsigned i = 0; i < location->shapeCount; ++i) {
    tagPDShapeItem* item = group->GetShapeItemAt(static_cast<unsigned short>(i));
    if (item == nullptr) continue;
    const tagPDPoint saved = location->itemPositions[i];
    const tagPDSize ssize = location->shapeSizes[i];
    CPDShape* shape = item->shape;
    CPDTextBox* box = shape != nullptr ? TextBoxOf(shape) : nullptr;
    // A plain move: the shape's size is not set, and the centroid comes from the new corner and
    // half the saved size.
    if (!scaled) {
      item->x = I32(saved.x + dx);
      item->y = I32(saved.y + dy);
      if (shape != nullptr) {
        shape->SetShapeCentroid({I32(item->x + Round(ssize.cx / 2.0)), I32(item->y + Round(ssize.cy / 2.0))});
      }
      if (box != nullptr) box->ResetTextLocation(dx, dy, 1.0f, 1.0f, &origin);
      continue;
    }
    item->x = I32(Round(o.x + (static_cast<double>(saved.x) - o.x) * sx) + dx);
    item->y = I32(Round(o.y + (static_cast<double>(saved.y) - o.y) * sy) + dy);
    if (shape == nullptr) continue;
    const tagPDSize next{I32(Round(ssize.cx * sx)), I32(Round(ssize.cy * sy))};
    shape->SetShapeSize(next);
    shape->SetShapeCentroid({I32(item->x + next.cx / 2), I32(item->y + next.cy / 2)});
    if (box != nullptr) {
      box->ResetTextLocation(dx, dy, static_cast<float>(sx), static_cast<float>(sy), &origin);
    }
  }
  // The group's own record follows its items. A null point or size leaves that part of it
  // unchanged.
  if (point != nullptr) rec.position = *point;
  if (size != nullptr) rec.size = *size;
  group->SetPDShapeGroupStru(rec);
}

void ResetShapeGroupLocation(CPDShapeGroup* group, tagShapeGroupLocation* location, long dx, long dy, float sx,
                             float sy, unsigned char anchor, unsigned char reserved, tagPDPoint* point) {
  if (group == nullptr || location == nullptr) return;
  // The tests run in this order and the first that holds decides. If none does, nothing is moved.
  if (group->IsAnimtingShapeGroup()) {
    AdjustShapeGroupLocation(group, location, dx, dy, sx, sy, anchor, reserved, point);
  } else if (group->IsAnimtingShape()) {
    AdjustShapeLocation(group, location, dx, dy, sx, sy, anchor, point);
  } else if (group->IsAnimtingText()) {
    AdjustTextLocation(group, location, dx, dy, sx, sy, anchor, reserved, point);
  }
}

void AdjustShapeGroupLocation(CPDShapeGroup* group, tagShapeGroupLocation* location, long dx, long dy, float sx,
                              float sy, unsigned char anchor, unsigned char, tagPDPoint* point) {
  if (group == nullptr || location == nullptr || location->itemPositions == nullptr) return;
  // The group's record is only read here, so its box stays the base for the anchor from one step
  // to the next.
  const tagPDShapeGroup& rec = group->GetPDShapeGroupStru();
  const long x = rec.position.x + dx, y = rec.position.y + dy, w = rec.size.cx, h = rec.size.cy;
  const long cx = x + w / 2, cy = y + h / 2;
  tagPDPoint a{};
  // Anchors 1 to 8 run clockwise round the box from the top-left corner, and 10 is the caller's
  // point. Other values, and 10 without a point, mean the centre. The box already includes dx and
  // dy, so the offset itself is not scaled unless the caller's point is used.
  switch (anchor) {
    case 1: a = {I32(x), I32(y)}; break;
    case 2: a = {I32(cx), I32(y)}; break;
    case 3: a = {I32(x + w), I32(y)}; break;
    case 4: a = {I32(x + w), I32(cy)}; break;
    case 5: a = {I32(x + w), I32(y + h)}; break;
    case 6: a = {I32(cx), I32(y + h)}; break;
    case 7: a = {I32(x), I32(y + h)}; break;
    case 8: a = {I32(x), I32(cy)}; break;
    case 10: a = point != nullptr ? *point : tagPDPoint{I32(cx), I32(cy)}; break;
    default: a = {I32(cx), I32(cy)}; break;
  }
  for (unsigned i = 0; i < location->shapeCount; ++i) {
    tagPDShapeItem* item = group->GetShapeItemAt(static_cast<unsigned short>(i));
    if (item == nullptr || item->shape == nullptr) continue;
    const tagPDPoint saved = location->itemPositions[i];
    const tagPDSize ssize = location->shapeSizes[i];
    // The shape's centre is scaled about the anchor and the corner is derived from it. With the
    // anchor at x 1000, a centre at 1400 and sx = 0.5, the centre moves to 1200; a width of 400
    // becomes 200, so the item's x is 1100.
    const long ccx = saved.x + dx + ssize.cx / 2, ccy = saved.y + dy + ssize.cy / 2;
    // The nearest twip: a half added before rounding would leave every
    // full-size step, the last of each effect among them, a twip off.
    const tagPDPoint c{I32(Round(a.x + (static_cast<double>(ccx) - a.x) * sx)),
                       I32(Round(a.y + (static_cast<double>(ccy) - a.y) * sy))};
    item->shape->SetShapeCentroid(c);
    const tagPDSize next{I32(Round(static_cast<double>(ssize.cx) * sx)),
                         I32(Round(static_cast<double>(ssize.cy) * sy))};
    item->shape->SetShapeSize(next);
    item->x = I32(Trunc(c.x - next.cx / 2.0));
    item->y = I32(Trunc(c.y - next.cy / 2.0));
    item->shape->SetCustomDrawFlag(1);
    if (CPDTextBox* box = TextBoxOf(item->shape)) box->ResetTextLocation(dx, dy, sx, sy, &a);
  }
}

void AdjustShapeLocation(CPDShapeGroup* group, tagShapeGroupLocation* location, long dx, long dy, float sx,
                         float sy, unsigned char anchor, tagPDPoint* point) {
  if (group == nullptr || location == nullptr || location->itemPositions == nullptr) return;
  for (unsigned i = 0; i < location->shapeCount; ++i) {
    tagPDShapeItem* item = group->GetShapeItemAt(static_cast<unsigned short>(i));
    if (item == nullptr || item->shape == nullptr) continue;
    const long px = location->itemPositions[i].x + dx, py = location->itemPositions[i].y + dy;
    const long W = location->shapeSizes[i].cx, H = location->shapeSizes[i].cy;
    long w = Trunc(static_cast<double>(W) * sx), h = Trunc(static_cast<double>(H) * sy);
    // A scale near zero still leaves a shape one twip wide and high.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    item->shape->SetShapeSize({I32(w), I32(h)});
    item->shape->SetShapeCentroid({I32(px + W / 2), I32(py + H / 2)});
    long nx = item->x, ny = item->y;
    // Each shape is placed within its own full-size box, not the group's, so that the anchored
    // edge or corner stays put. For anchor 5 with px = 1000, W = 400 and w = 100, x becomes 1300
    // and the right edge remains at 1400.
    switch (anchor) {
      case 1: nx = px, ny = py; break;
      case 2: nx = px + W / 2 - w / 2, ny = py; break;
      case 3: nx = px + W - w, ny = py; break;
      case 4: nx = px + W - w, ny = py + H / 2 - h / 2; break;
      case 5: nx = px + W - w, ny = py + H - h; break;
      case 6: nx = px + W / 2 - w / 2, ny = py + H - h; break;
      case 7: nx = px, ny = py + H - h; break;
      case 8: nx = px, ny = py + H / 2 - h / 2; break;
      case 9: nx = px + W / 2 - w / 2, ny = py + H / 2 - h / 2; break;
      case 10: {
        const double ccx = point != nullptr ? point->x : static_cast<double>(px + W / 2);
        const double ccy = point != nullptr ? point->y : static_cast<double>(py + H / 2);
        nx = Round(ccx + (item->x - ccx) * sx);
        ny = Round(ccy + (item->y - ccy) * sy);
        break;
      }
      // Any other anchor keeps the item's current position, unlike AdjustShapeGroupLocation, where
      // it means the centre.
      default: break;
    }
    item->x = I32(nx);
    item->y = I32(ny);
    item->shape->SetCustomDrawFlag(1);
  }
}

void AdjustTextLocation(CPDShapeGroup* group, tagShapeGroupLocation* location, long dx, long dy, float sx,
                        float sy, unsigned char anchor, unsigned char, tagPDPoint*) {
  if (group == nullptr || location == nullptr || location->itemPositions == nullptr) return;
  for (unsigned i = 0; i < location->shapeCount; ++i) {
    tagPDShapeItem* item = group->GetShapeItemAt(static_cast<unsigned short>(i));
    if (item == nullptr || item->shape == nullptr) continue;
    const tagPDSize ssize = location->shapeSizes[i];
    // The shape itself keeps its saved size and is only shifted by dx and dy. Scale and anchor
    // apply to the text alone and go to the text box below.
    item->shape->SetShapeSize(ssize);
    item->x = I32(location->itemPositions[i].x + dx);
    item->y = I32(location->itemPositions[i].y + dy);
    item->shape->SetShapeCentroid({I32(item->x + ssize.cx / 2), I32(item->y + ssize.cy / 2)});
    item->shape->SetCustomDrawFlag(1);
    if (CPDTextBox* box = TextBoxOf(item->shape)) {
      box->AdjustCurObjectLocation(1, anchor, dx, dy, sx, sy);
    }
  }
}

// The result is not cut to the page: a left edge of 100 becomes -200. A null rectangle is ignored.
void AdjustDirtyRect(tagPDRect* rect) {
  if (rect == nullptr) return;
  rect->left = I32(static_cast<long>(rect->left) - 300);
  rect->top = I32(static_cast<long>(rect->top) - 300);
  rect->right = I32(static_cast<long>(rect->right) + 300);
  rect->bottom = I32(static_cast<long>(rect->bottom) + 300);
}
