/*
 * Maps points, rectangles, sizes and single lengths between logical and device units through a
 * drawing context. Most exported functions only pick a direction, LP or DP, and hand it as a
 * function pointer to a shared helper, so both directions follow the same rules. Forms that return
 * a status treat a null argument as nothing to do and answer 1; forms that return a value give
 * zeros for it. No state is kept here.
 */
#include "documentshare/zpdf/mppt/pdpptrns.h"

#include "documentshare/pdcommon/pd_graphic_context.h"

namespace {

using Converter = int (*)(const GraphicContext*, tagPOINT*, int);

// Converts (0, 0) and (x, y); the differences, or false.
bool Length(Converter convert, GraphicContext* gc, int32_t x, int32_t y, tagSIZE& out) {
  // The origin is converted along with the point, because the mapping may move it. If (0, 0) maps
  // to (100, 50) and (1440, 0) to (196, 50), the length is (96, 0). On failure out is not touched,
  // which the callers rely on.
  tagPOINT p[2] = {{0, 0}, {x, y}};
  if (!convert(gc, p, 2)) return false;
  out = {p[1].x - p[0].x, p[1].y - p[0].y};
  return true;
}

int Points(Converter convert, GraphicContext* gc, tagPOINT* points, int count) {
  return points == nullptr ? 1 : convert(gc, points, count);
}

int Points16(Converter convert, GraphicContext* gc, const tagPDPoint16* source, int count,
             tagPOINT* destination) {
  if (source == nullptr || destination == nullptr) return 1;
  // The points are widened into the destination and converted there in place, so the source stays
  // unchanged and the destination needs room for count points.
  for (int i = 0; i < count; ++i) destination[i] = {source[i].x, source[i].y};
  return convert(gc, destination, count);
}

int QuickDrawRect(Converter convert, GraphicContext* gc, Rect* r) {
  if (r == nullptr) return 1;
  tagPOINT p[2] = {{r->left, r->top}, {r->right, r->bottom}};
  // Two opposite corners are enough, and both go through a single call.
  const int result = convert(gc, p, 2);
  r->left = static_cast<int16_t>(p[0].x);
  r->top = static_cast<int16_t>(p[0].y);
  r->right = static_cast<int16_t>(p[1].x);
  r->bottom = static_cast<int16_t>(p[1].y);
  return result;
}

tagPDRect Rect16(Converter convert, GraphicContext* gc, const tagPDRect16* r) {
  if (r == nullptr) return {};
  tagPOINT p[2] = {{r->left, r->top}, {r->right, r->bottom}};
  convert(gc, p, 2);
  return {p[0].x, p[0].y, p[1].x, p[1].y};
}

int SizeInPlace(Converter convert, GraphicContext* gc, tagSIZE* size) {
  if (size == nullptr) return 1;
  // Converted into a separate value, so a failure leaves the caller's size as it was.
  tagSIZE out{};
  if (!Length(convert, gc, size->cx, size->cy, out)) return 0;
  *size = out;
  return 1;
}

tagSIZE SizeOf(Converter convert, GraphicContext* gc, int32_t cx, int32_t cy) {
  // Zeroed first, because a failed conversion leaves it alone and the caller then gets a zero
  // size.
  tagSIZE out{};
  Length(convert, gc, cx, cy, out);
  return out;
}

// One axis of a long, in place; the value keeps its 32 bits.
int AxisInPlace(Converter convert, GraphicContext* gc, long* v, bool horizontal) {
  if (v == nullptr) return 1;
  const int32_t in = static_cast<int32_t>(*v);
  tagSIZE out{};
  // The other axis is passed as 0, so the result comes from this axis alone. A failure returns
  // before the caller's value is written.
  if (!Length(convert, gc, horizontal ? in : 0, horizontal ? 0 : in, out)) return 0;
  *v = horizontal ? out.cx : out.cy;
  return 1;
}

// These two give LPtoDP and DPtoLP the exact Converter type, so the helpers can take either one.
int LP(const GraphicContext* gc, tagPOINT* p, int n) { return LPtoDP(gc, p, n); }
int DP(const GraphicContext* gc, tagPOINT* p, int n) { return DPtoLP(gc, p, n); }

}  // namespace

int PDPointsLPtoDP(GraphicContext* gc, tagPOINT* points, int count) { return Points(LP, gc, points, count); }
int PDPointsDPtoLP(GraphicContext* gc, tagPOINT* points, int count) { return Points(DP, gc, points, count); }
int PDPointsLPtoDP(GraphicContext* gc, const tagPDPoint* source, int count, tagPOINT* destination) {
  // Points16 takes only 16-bit points, so the same steps are repeated here for 32-bit ones.
  if (source == nullptr || destination == nullptr) return 1;
  for (int i = 0; i < count; ++i) destination[i] = {source[i].x, source[i].y};
  return LPtoDP(gc, destination, count);
}
int PDPoints16LPtoDP(GraphicContext* gc, const tagPDPoint16* s, int n, tagPOINT* d) { return Points16(LP, gc, s, n, d); }
int PDPoints16DPtoLP(GraphicContext* gc, const tagPDPoint16* s, int n, tagPOINT* d) { return Points16(DP, gc, s, n, d); }
int PDRectLPtoDP(GraphicContext* gc, Rect* rect) { return QuickDrawRect(LP, gc, rect); }
int PDRectDPtoLP(GraphicContext* gc, Rect* rect) { return QuickDrawRect(DP, gc, rect); }
tagPDRect PDRect16LPtoDP(GraphicContext* gc, const tagPDRect16* rect) { return Rect16(LP, gc, rect); }
tagPDRect PDRect16DPtoLP(GraphicContext* gc, const tagPDRect16* rect) { return Rect16(DP, gc, rect); }
int PDSizeLPtoDP(GraphicContext* gc, tagSIZE* size) { return SizeInPlace(LP, gc, size); }
int PDSizeDPtoLP(GraphicContext* gc, tagSIZE* size) { return SizeInPlace(DP, gc, size); }
tagSIZE PDSize16LPtoDP(GraphicContext* gc, const tagPDSize16* s) {
  // The null test comes first because the fields are read before SizeOf is entered.
  return s == nullptr ? tagSIZE{} : SizeOf(LP, gc, s->cx, s->cy);
}
tagSIZE PDSize16DPtoLP(GraphicContext* gc, const tagPDSize16* s) {
  return s == nullptr ? tagSIZE{} : SizeOf(DP, gc, s->cx, s->cy);
}
tagSIZE PDSize32LPtoDP(GraphicContext* gc, const tagPDSize* s) {
  return s == nullptr ? tagSIZE{} : SizeOf(LP, gc, s->cx, s->cy);
}
int PDWidthLPtoDP(GraphicContext* gc, long* w) { return AxisInPlace(LP, gc, w, true); }
int PDWidthDPtoLP(GraphicContext* gc, long* w) { return AxisInPlace(DP, gc, w, true); }
int PDHeightLPtoDP(GraphicContext* gc, long* h) { return AxisInPlace(LP, gc, h, false); }
int PDHeightDPtoLP(GraphicContext* gc, long* h) { return AxisInPlace(DP, gc, h, false); }
// The short widens with its sign, so -20 is measured as -20. Null and a failed conversion both
// give 0, which a caller cannot tell from a width that maps to 0.
int32_t PDWidth16LPtoDP(GraphicContext* gc, const short* w) { return w == nullptr ? 0 : SizeOf(LP, gc, *w, 0).cx; }
int32_t PDWidth16DPtoLP(GraphicContext* gc, const short* w) { return w == nullptr ? 0 : SizeOf(DP, gc, *w, 0).cx; }
int32_t PDHeight16LPtoDP(GraphicContext* gc, const short* h) { return h == nullptr ? 0 : SizeOf(LP, gc, 0, *h).cy; }
int32_t PDHeight16DPtoLP(GraphicContext* gc, const short* h) { return h == nullptr ? 0 : SizeOf(DP, gc, 0, *h).cy; }
