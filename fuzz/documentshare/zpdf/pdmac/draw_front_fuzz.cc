// Draws arbitrary path, region, clip, pattern, bitmap-transfer and text
// records through the drawing front onto a small bitmap: path kinds,
// counts, points, pen and brush styles, mode bytes, extents, bitmap data,
// font cells, flags, zooms and advances. Point, rectangle and character
// counts never exceed the bytes there, as the record readers guarantee.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"
#include "documentshare/zpdf/pdmac/pd_draw_front.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_text_draw.h"
#include "fuzz/documentshare/zpdf/pdmac/draw_front_input.h"
#include "platform/gfx/bitmap_context.h"

namespace {

// Turns one input into a drawing operation chosen by its first byte modulo 6. The entry point
// decodes a fixed 20-byte head into a pen, a brush and a graphics context over a 32 by 32 bitmap,
// and the bytes after the head supply points, rectangles, bitmap data or characters. Some head
// bytes serve several uses at once, so changing one can alter the pen as well as the shape. Bitmap
// and text inputs go through helpers of their own, and the text helper also activates a document
// that outlives the call.
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(GetLe(p, 4)); }
int16_t I16(const uint8_t* p) { return static_cast<int16_t>(GetLe(p, 2)); }

// Coordinates kept where the bitmap backend stays quick.
int32_t Near(int32_t v) { return v % 4096; }

// Leaves the bitmap untouched when the head or table is cut short; the caller still draws it, so
// that empty state is exercised too.
void Bitmap(const uint8_t* data, size_t size, CPDBitmap& bitmap) {
  if (size < kBitmapInputHead) return;
  tagPDBitmap record{};
  // Modulo 257 keeps each side between 0 and 256, so 256 itself passes and 257 becomes 0.
  record.width = static_cast<uint16_t>(GetLe(data, 2) % 257);
  record.height = static_cast<uint16_t>(GetLe(data + 2, 2) % 257);
  record.bitsPerPixel = data[4];
  record.compression = data[5];
  record.pixelDataSize = GetLe(data + 6, 4);
  const size_t tableSize = GetLe(data + 10, 2);
  if (size - kBitmapInputHead < tableSize) return;
  const uint8_t* table = data + kBitmapInputHead;
  const uint8_t* body = table + tableSize;
  const size_t bodySize = size - kBitmapInputHead - tableSize;
  auto* t = tableSize > 0 ? static_cast<unsigned char*>(PDAllocMem0(tableSize)) : nullptr;
  auto* b = bodySize > 0 ? static_cast<unsigned char*>(PDAllocMem0(bodySize)) : nullptr;
  if (t != nullptr) std::memcpy(t, table, tableSize);
  if (b != nullptr) std::memcpy(b, body, bodySize);
  bitmap.SetPDBitmapStru(record);
  // A failed or skipped allocation goes over as null with length 0, so pointer and length agree.
  // Nothing here frees the buffers afterwards.
  bitmap.SetPDBitmapExtraData(t, t != nullptr ? tableSize : 0, b, b != nullptr ? bodySize : 0);
}

// The active document, its font space holding the box face "Box".
void ActivateDocumentWithFace() {
  // Built on the first call and reused, so the face is added once rather than for each input.
  static CPDDocument* doc = [] {
    auto* d = new CPDDocument;
    static const pfr_test::Bytes box = pfr_test::Pfr0BoxNamed("Box");
    FFDELIVERYSPECS_tag spec;
    // The spec points into box itself, which is static so that its bytes outlast this lambda.
    spec.pointer = const_cast<uint8_t*>(box.data());
    spec.word2 = static_cast<uint32_t>(box.size());
    if (d->GetFFSpace() != nullptr) d->GetFFSpace()->FFAddFont(2, spec);
    return d;
  }();
  PDSetActiveDoc({true, 100, 14, doc});
}

void Text(GraphicContext& gc, const uint8_t* data, const uint8_t* rest, size_t restSize, size_t count) {
  ActivateDocumentWithFace();
  const uint8_t flags = data[9];
  tagPDFontDescriptor r;
  // The remainder keeps its sign, so heights run from -199 to 199: -250 gives -50.
  r.nHeight = static_cast<int16_t>(I16(data + 10) % 200);
  r.nWidth = static_cast<int16_t>(I16(data + 12) % 200);
  r.nEscapement = I16(data + 14);
  r.byStyle = data[4];
  r.wWeight = (data[5] & 1) != 0 ? 700 : 400;
  CPDFontDescriptor desc;
  desc.SetPDFontDescriptorStru(r);
  // count characters (u16) then their advances (i16).
  const size_t n = std::min<size_t>(std::min(count, restSize / 4), 64);
  std::vector<wchar_t> chars(n);
  std::vector<int32_t> advances(n);
  for (size_t i = 0; i < n; ++i) {
    chars[i] = static_cast<wchar_t>(GetLe(rest + 2 * i, 2));
    // Advances follow the n characters kept, not the stored count. With count 5 and 10 bytes, n is
    // 2: characters fill bytes 0 to 3 and advances 4 to 7.
    advances[i] = I16(rest + 2 * n + 2 * i);
  }
  PDTextParameter p;
  p.byOptions = data[3];
  p.byTextFlags = data[7];
  p.dwCount = static_cast<uint32_t>(n);
  p.pText = chars.data();
  p.pFontDesc = &desc;
  p.pDelta = (flags & kDrawAdvances) != 0 ? advances.data() : nullptr;
  const uint16_t zoom = static_cast<uint16_t>(I16(data + 16));
  // The low byte scales across and the high byte down, from 0.25 to about 4.23; 0x30 is 48, and
  // 0.25 + 48 / 64 gives 1.
  p.dZoomX = 0.25 + (zoom & 0xFF) / 64.0;
  p.dZoomY = 0.25 + (zoom >> 8) / 64.0;
  p.byTransparency = data[2];
  GraphicContext* handle = &gc;
  tagPDPoint at{data[1] % 32, data[6] % 32}, cell{r.nWidth, r.nHeight}, reference{16, 16};
  const wchar_t* face = (flags & kDrawNoBrush) != 0 ? L"Box" : L"No Such Face";
  MacDrawTextFFusion(&handle, at, cell, reference, {}, {0xFFFF, 0, 0}, face, p,
                     (flags & kDrawScaled) != 0 ? 1 : 0);
  // Undoes the activation above, so a later input of another kind doesn't run with this document
  // active.
  PDResetActiveDoc();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kDrawInputHead) return 0;
  const uint8_t op = data[0] % 6, kind = data[1], mode = data[2], rop = data[3];
  const uint8_t flags = data[9];
  tagPDPen penStru{};
  penStru.style = data[4];
  penStru.width = I16(data + 5);
  penStru.joinCap = data[7];
  CPDPen pen;
  pen.SetPDPenStru(penStru);
  tagPDBrush brushStru{};
  brushStru.style = data[8] & 0x0F;
  brushStru.hatch = data[8] >> 4;
  brushStru.color = {data[1], data[2], data[3]};
  CPDBrush brush;
  brush.SetPDBrushStru(brushStru);
  const int16_t a = I16(data + 10), b = I16(data + 12), c = I16(data + 14), d = I16(data + 16);
  const size_t count = GetLe(data + 18, 2);
  const uint8_t* rest = data + kDrawInputHead;
  const size_t restSize = size - kDrawInputHead;

  platform::gfx::BitmapContext target(32, 32);
  GraphicContext gc(&target, PDFloatRect{0, 0, 32, 32}, 0);
  // The shift binds tighter than the mask, so this is bit 4 alone: 0x10 gives mode 1.
  gc.SetMapMode(static_cast<short>(flags >> 4 & 1));
  const CPDPen* usePen = (flags & kDrawNoPen) ? nullptr : &pen;
  const CPDBrush* useBrush = (flags & kDrawNoBrush) ? nullptr : &brush;

  switch (op) {
    case 0: {
      // A point costs 9 bytes, 8 of coordinates and 1 of type. With 30 bytes and count 10, n is 3
      // and the types start at byte 24.
      const size_t n = std::min(count, restSize / 9);
      std::vector<tagPDPoint> points(n);
      std::vector<unsigned char> types(n);
      for (size_t i = 0; i < n; ++i) {
        points[i] = {Near(I32(rest + 8 * i)), Near(I32(rest + 8 * i + 4))};
        types[i] = rest[8 * n + i];
      }
      unsigned char action = 0, low = 0, middle = 0;
      DetachMode(mode, action, low, middle);
      const uint32_t inline_colour = (flags & kDrawInline) ? 0xFE000000u | GetLe(data + 1, 3) : 0;
      PDFront::DrawPath(&gc, kind, static_cast<unsigned short>(n), types.data(), points.data(),
                        action, low, middle, {}, {}, rop, usePen,
                        (flags & kDrawInline) ? nullptr : useBrush, inline_colour, nullptr);
      break;
    }
    case 1:
    case 2: {
      const size_t n = std::min(count, restSize / 16);
      auto* rects = n > 0 ? static_cast<tagPDRect*>(PDAllocMem0(16 * n)) : nullptr;
      for (size_t i = 0; i < n && rects != nullptr; ++i) {
        rects[i] = {Near(I32(rest + 16 * i)), Near(I32(rest + 16 * i + 4)),
                    Near(I32(rest + 16 * i + 8)), Near(I32(rest + 16 * i + 12))};
      }
      CPDRegion region;
      region.SetPDRegionExtraData(rects, rects != nullptr ? 16 * n : 0);
      if (op == 1) {
        PDFront::DrawRegion(&gc, kind, a, b, {}, {}, rop, useBrush, &region, nullptr);
      } else {
        PDFront::DrawClip(&gc, kind, (flags & kDrawNoRegion) ? nullptr : &region,
                          (flags & kDrawInline) != 0, nullptr);
        // Draws after the clip call on the same context, so the clip has output to act on.
        PDFront::DrawPattern(&gc, tagPDPoint{0, 0}, tagPDSize{8, 8}, {}, {}, rop, nullptr, nullptr);
      }
      break;
    }
    case 3:
      PDFront::DrawPattern(&gc, tagPDPoint{a % 64, b % 64}, tagPDSize{c % 64, d % 64}, {}, {}, rop,
                           useBrush, nullptr);
      break;
    case 5:
      Text(gc, data, rest, restSize, count);
      break;
    // op is at most 5 and the other values have cases, so this is 4.
    default: {
      CPDBitmap bitmap;
      Bitmap(rest, restSize, bitmap);
      PDFront::DrawBitmap(&gc, tagPDPoint{a % 64, b % 64}, tagPDPoint{0, 0},
                          tagPDSize{c % 64, d % 64}, tagPDSize{1, 1}, {}, {}, rop, useBrush, &bitmap,
                          nullptr);
      break;
    }
  }
  // gc ends with this function, so a current-context pointer left at it would dangle into the next
  // input.
  DvSetCurrentGC(nullptr);
  return 0;
}
