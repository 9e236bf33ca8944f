#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Image;
using platform::gfx::ImageDraw;
using platform::gfx::Rect;
using platform::gfx::RetainedImage;

GraphicContext* Held(void* handle) {
  return handle != nullptr ? *static_cast<GraphicContext**>(handle) : nullptr;
}

int16_t Short(long v) { return static_cast<int16_t>(v); }

Rect DrawingRect(const GraphicContext& gc) {
  const PDFloatRect r = gc.GetRect();
  return Rect(r.x, r.y, r.width, r.height);
}

// Step shared by both displays: the rectangle in source pixels, inflated by
// the margin and clipped to the source's clip box, drawn at the same place
// in the destination from the given picture, or else from the source's own
// bitmap, of which only that part is copied.
void DrawPart(GraphicContext& destination, const GraphicContext& source, const RetainedImage* picture,
              const BitmapContext* bitmap, const tagPDRect& rect, long margin) {
  int16_t left, top, right, bottom;
  if (source.GetMapMode() != GraphicContext::kMapTwips) {
    left = Short(rect.left), top = Short(rect.top), right = Short(rect.right),
    bottom = Short(rect.bottom);
  } else {
    // Converted as the source counts, whichever context is current.
    GraphicContext* previous = DvGetCurrentGC();
    DvSetCurrentGC(const_cast<GraphicContext*>(&source));
    left = Short(ConvertTwipToPixel(rect.left)), top = Short(ConvertTwipToPixel(rect.top));
    right = Short(ConvertTwipToPixel(rect.right)), bottom = Short(ConvertTwipToPixel(rect.bottom));
    DvSetCurrentGC(previous);
  }
  if (margin != 0) {
    left = Short(left - margin), top = Short(top - margin);
    right = Short(right + margin), bottom = Short(bottom + margin);
  }
  const Rect box = source.GetCurrentGC()->ClipBoundingBox();
  const auto bx = static_cast<float>(box.x()), by = static_cast<float>(box.y());
  const auto bw = static_cast<float>(box.width()), bh = static_cast<float>(box.height());
  left = Short(static_cast<long>(std::max<float>(left, bx)));
  right = Short(static_cast<long>(std::min<float>(right, bx + bw)));
  top = Short(static_cast<long>(std::max<float>(top, by)));
  bottom = Short(static_cast<long>(std::min<float>(bottom, by + bh)));
  const int width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return;

  platform::gfx::Context* dc = destination.GetCurrentGC();
  ImageDraw how;
  // Rows of the source's pixels from the top: a source whose user space
  // runs y up on its device holds the band mirrored.
  const bool sourceYUp = source.GetCurrentGC()->CurrentTransform().d < 0;
  how.source = Rect(left, sourceYUp ? static_cast<int>(bh) - bottom : top, width, height);
  how.smooth = false;
  RetainedImage part;
  if (picture == nullptr && static_cast<const platform::gfx::Context*>(bitmap) != dc) {
    // Drawn straight from the bitmap's pixels: the image draw reads only
    // its source rect, and nothing draws into the bitmap meanwhile.
    part = RetainedImage::ViewOf(*bitmap);
    picture = &part;
  } else if (picture == nullptr) {
    // Into the bitmap itself: the part of it the image draw would take
    // (its source rect within the picture) is copied alone first; drawn
    // whole it is the same draw.
    const Rect cut = how.source.Intersection(Rect(0, 0, bitmap->width(), bitmap->height()));
    if (cut.IsEmpty()) return;
    const auto cx = static_cast<size_t>(cut.x()), cy = static_cast<size_t>(cut.y());
    const size_t stride = bitmap->words_per_row();
    part = RetainedImage::FromWords(bitmap->Words() + cy * stride + cx, static_cast<int>(cut.width()),
                                    static_cast<int>(cut.height()), stride);
    picture = &part;
    how.source = Rect();
  }
  dc->Save();
  dc->DrawImage(Rect(left, top, width, height), *picture, how);
  dc->Restore();
}

int Display(void* destinationHandle, void* sourceHandle, unsigned long image, tagPDRect* rect,
            long margin, bool fromImage, bool makeCurrent) {
  GraphicContext* destination = Held(destinationHandle);
  if (image == 0 || destination == nullptr || destination->GetCurrentGC() == nullptr) return 0;
  GraphicContext* source = Held(sourceHandle);
  if (makeCurrent) destination->SetCurrentGC();
  if (rect != nullptr && source != nullptr && source->GetCurrentGC() != nullptr) {
    if (fromImage) {
      DrawPart(*destination, *source, PDImageOf(image), nullptr, *rect, margin);
      return 1;
    }
    auto* bitmap = dynamic_cast<BitmapContext*>(source->GetCurrentGC());
    if (bitmap == nullptr) return 0;
    DrawPart(*destination, *source, nullptr, bitmap, *rect, margin);
    return 1;
  }
  platform::gfx::Context* dc = destination->GetCurrentGC();
  dc->Save();
  ImageDraw how;
  how.smooth = false;
  dc->DrawImage(DrawingRect(*destination), *PDImageOf(image), how);
  dc->Restore();
  return 1;
}

}  // namespace

BitmapContext* CreateGCBitmap(void*, unsigned long width, unsigned long height) {
  if (width == 0 || height == 0) return nullptr;
  if (width > static_cast<unsigned long>(Image::kMaxSide) ||
      height > static_cast<unsigned long>(Image::kMaxSide))
    return nullptr;
  // The engine draws pages in device pixels from the top left, y down; text,
  // PDF pages and plain images come out upright on the device, so the
  // pixels must run the same way for them and for paths to agree.
  return new BitmapContext(static_cast<int>(width), static_cast<int>(height), BitmapContext::Origin::kTopLeft);
}

const RetainedImage* PDImageOf(unsigned long image) {
  return reinterpret_cast<const RetainedImage*>(image);
}

unsigned long PDNewImageHandle(const RetainedImage& image) {
  return reinterpret_cast<unsigned long>(new RetainedImage(image));
}

int DisplayBitmap(void* destination, void* source, unsigned long image, tagPDRect* rect,
                  long margin, void*, unsigned long keepCurrent) {
  return Display(destination, source, image, rect, margin, false, keepCurrent == 0);
}

int DisplayBitmapFromImg(void* destination, void* source, unsigned long image, tagPDRect* rect,
                         long margin, void*) {
  return Display(destination, source, image, rect, margin, true, false);
}

int CopyBitmap(void* destination, unsigned long destinationImage, void* source,
               unsigned long sourceImage, tagPDRect* rect, long margin) {
  DisplayBitmap(destination, source, sourceImage, rect, margin, nullptr, destinationImage);
  return 1;
}

unsigned long CloneBitmap(void* context, unsigned long image) {
  GraphicContext* gc = Held(context);
  if (gc == nullptr || image == 0) return 0;
  auto* bitmap = dynamic_cast<BitmapContext*>(gc->GetCurrentGC());
  if (bitmap == nullptr) return 0;
  ImageDraw how;
  how.smooth = false;
  bitmap->DrawImage(DrawingRect(*gc), *PDImageOf(image), how);
  return PDNewImageHandle(bitmap->Snapshot());
}

void DeleteGC(void* context) { delete Held(context); }

int DeleteGCObject(unsigned long image) {
  delete PDImageOf(image);
  return 1;
}

int PDRectLPtoDP(void* context, tagPDRect* rect) {
  if (rect == nullptr) return 0;
  GraphicContext* gc = Held(context);
  if (gc == nullptr || gc->GetMapMode() != GraphicContext::kMapTwips) return 1;
  GraphicContext* previous = DvGetCurrentGC();
  DvSetCurrentGC(gc);
  rect->left = static_cast<int32_t>(LPtoDP(rect->left));
  rect->top = static_cast<int32_t>(LPtoDP(rect->top));
  rect->right = static_cast<int32_t>(LPtoDP(rect->right));
  rect->bottom = static_cast<int32_t>(LPtoDP(rect->bottom));
  DvSetCurrentGC(previous);
  return 1;
}

unsigned long SelectGCObject(void*, unsigned long object) { return object; }
void RemoveClipRgn(void*) {}
void ExcludeGCClipRect(void*, long, long, long, long) {}
void IntersectGCClipRect(void*, long, long, long, long) {}

void SolidFill(void* context, tagPDColor* colour, tagPDRect*) {
  GraphicContext* gc = Held(context);
  if (gc != nullptr && colour != nullptr) gc->SetCurrentGC();
}

int CopyGC(unsigned long*, unsigned long*, void*, tagPDRect* rect) {
  return rect != nullptr && rect->left <= rect->right && rect->top <= rect->bottom ? 1 : 0;
}
