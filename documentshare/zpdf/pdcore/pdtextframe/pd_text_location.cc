/*
 * Supplies the geometry and text queries used to place text about a fixed point. AnchorPoint picks
 * and shifts that point on a bounding box, and ScaleAbout then moves one coordinate at a time
 * relative to it. Both hold their results within the 32-bit range. The queries on a text accept
 * null and answer with null, false or 0, and nothing here keeps state between calls.
 */
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_location.h"

#include <algorithm>
#include <climits>

#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"

namespace pdtext {

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

tagPDPoint AnchorPoint(const tagPDRect& r, long mode, int32_t dx, int32_t dy) {
  // The width is taken in 64 bits because it can exceed the 32-bit range. Edges 10 and 21 give 10
  // + 11 / 2 = 15.
  const int32_t cx = Clamp32(r.left + (int64_t{r.right} - r.left) / 2);
  const int32_t cy = Clamp32(r.top + (int64_t{r.bottom} - r.top) / 2);
  tagPDPoint p{};
  switch (mode) {
    case 1: p = {r.left, r.top}; break;
    case 2: p = {cx, r.top}; break;
    case 3: p = {r.right, r.top}; break;
    case 4: p = {r.right, cy}; break;
    case 5: p = {r.right, r.bottom}; break;
    case 6: p = {cx, r.bottom}; break;
    case 7: p = {r.left, r.bottom}; break;
    case 8: p = {r.left, cy}; break;
    // Mode 0 would also land here and give the centre, so callers must handle it first.
    default: p = {cx, cy}; break;
  }
  p.x = Clamp32(int64_t{p.x} + dx);
  p.y = Clamp32(int64_t{p.y} + dy);
  return p;
}

int32_t ScaleAbout(int64_t anchor, int64_t ref, float scale) {
  const float v = static_cast<float>(anchor) + static_cast<float>(ref - anchor) * scale;
  // Far outside the page: held at the 32-bit range rather than overflowing.
  if (!(v > -2147483520.0f)) return INT32_MIN;
  // This bound is the largest float below 2^31; converting a value outside the 32-bit range to
  // int32_t is undefined. A NaN has already failed the comparison above and returned INT32_MIN.
  if (!(v < 2147483520.0f)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

void Unite(tagPDRect& a, const tagPDRect& b) {
  a.left = std::min(a.left, b.left);
  a.top = std::min(a.top, b.top);
  a.right = std::max(a.right, b.right);
  a.bottom = std::max(a.bottom, b.bottom);
}

// A width of 320 adds 10 on each side and becomes 340, while a side shorter than 32 does not grow.
tagPDRect GrowBy32nd(tagPDRect r) {
  const int32_t w = static_cast<int32_t>((int64_t{r.right} - r.left) >> 5);
  const int32_t h = static_cast<int32_t>((int64_t{r.bottom} - r.top) >> 5);
  r.left -= w;
  r.top -= h;
  r.right += w;
  r.bottom += h;
  return r;
}

const wchar_t* Characters(CPDText* text, CPDWbPage* page, unsigned long* count) {
  *count = 0;
  // The count is already zero at this point, so each early return leaves the caller with nothing
  // to read.
  if (text == nullptr) return nullptr;
  CPDStringObject* string = text->GetStringObject(page);
  const wchar_t* chars = string != nullptr ? string->GetPDString() : nullptr;
  if (chars == nullptr) return nullptr;
  *count = std::min<unsigned long>(text->GetPDTextStru().dwCount, string->GetPDStringObjectStru().dwLength);
  return chars;
}

bool IsVertical(CPDText* text) { return text != nullptr && (text->GetPDTextStru().byTextFlags & kPDTextVertical) != 0; }

bool IsItalic(CPDText* text) {
  CPDFontDescriptor* d = text != nullptr ? text->GetFontDescriptor(nullptr) : nullptr;
  return d != nullptr && (d->GetPDFontDescriptorStru().byStyle & 0x01) != 0;
}

int16_t FontHeight(CPDText* text) {
  CPDFontDescriptor* d = text != nullptr ? text->GetFontDescriptor(nullptr) : nullptr;
  return d != nullptr ? d->GetPDFontDescriptorStru().nHeight : 0;
}

}  // namespace pdtext
