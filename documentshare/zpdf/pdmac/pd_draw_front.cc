/*
 * Carries the document's drawing requests over to the Mac drawing routines. PDInstallDrawingFront
 * registers a table of functions that turn document colours, pens, brushes and regions into
 * platform forms and pass them on; bitmaps are instead decoded, masked and drawn here. The untyped
 * gc argument must point to a GraphicContext, since it is cast without a check. A result of 1 does
 * not prove that something was drawn: several functions also return it when there is nothing to
 * draw with, while 0 stands for a refusal or failure.
 */
#include "documentshare/zpdf/pdmac/pd_draw_front.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/gceng/pd_rop.h"
#include "documentshare/zpdf/pdmac/pd_bitmap_convert.h"
#include "documentshare/zpdf/pdmac/pd_outline.h"
#include "documentshare/zpdf/pdmac/pd_path_draw.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "documentshare/zpdf/pdmac/pd_region_draw.h"
#include "documentshare/zpdf/pdmac/pd_text_draw.h"
#include "platform/gfx/image.h"

namespace {

using platform::gfx::Image;
using platform::gfx::RetainedImage;

// A brush record for a document brush: bitmap patterns over the bitmap the
// brush names, others converted directly; null for none or a refusal.
// Frees the bitmap rows a bitmap-pattern record took when it goes.
class BrushRecord {
 public:
  // For a bitmap pattern, the brush's extra field is the id of the bitmap, looked up through the
  // brush's document and the page. If the lookup finds nothing, or an object of another class, the
  // cast passes a null bitmap on to the conversion.
  BrushRecord(const CPDBrush* brush, CPDWbPage* page) {
    if (brush == nullptr) return;
    const tagPDBrush& stru = brush->GetPDBrushStru();
    if (stru.style == 5) {
      CPDIDObject* found = CPDDrawLookup::Find(brush->GetPDDocument(), page, stru.extra,
                                               CPDBitmap::GetType());
      record_ = PDBrushAndPDBitmaptoMacBrush(brush, dynamic_cast<CPDBitmap*>(found));
      owns_ = true;
    } else {
      record_ = PDBrushtoMacBrush(brush);
    }
  }
  // Only the header and bits are freed, not the record itself. Clearing both pointers keeps a
  // later user of the same record from reaching freed rows, so this object must outlive the
  // drawing call that uses the record.
  ~BrushRecord() {
    if (!owns_ || record_ == nullptr) return;
    std::free(record_->header);
    std::free(record_->bits);
    record_->header = nullptr;
    record_->bits = nullptr;
  }
  // A copy would free the same header and bits a second time.
  BrushRecord(const BrushRecord&) = delete;
  BrushRecord& operator=(const BrushRecord&) = delete;

  _tagLogBrush* get() const { return record_; }

 private:
  _tagLogBrush* record_ = nullptr;
  bool owns_ = false;
};

// Mode values 0 and 1 become 1 and 2; the others stay one above.
unsigned char ModeValue(unsigned char v) { return static_cast<unsigned char>(v + 1); }

// 65535 / 255 is exactly 257, so the full range is reached without rounding: 255 gives 65535 and
// 200 gives 51400.
uint16_t Scale8To16(unsigned v) { return static_cast<uint16_t>(v * 65535u / 255u); }

// Range of colours to make transparent, clamped to 0 to 255. White with a spread of 10 gives 245
// to 255 in each channel, while a spread of 0.01 matches just the one byte value.
PDColorMask Around(const unsigned char (&rgb)[3], double spread) {
  PDColorMask m{};
  for (int i = 0; i < 3; ++i) {
    m.min[i] = std::max(0.0, rgb[i] - spread);
    m.max[i] = std::min(255.0, rgb[i] + spread);
  }
  return m;
}

// An RGBA image masked into a platform image.
RetainedImage Masked(const Image& image, const PDColorMask* mask) {
  if (mask == nullptr) return RetainedImage(image);
  Image copy = image;
  for (int y = 0; y < copy.height(); ++y) {
    for (int x = 0; x < copy.width(); ++x) {
      const Image::Pixel p = copy.PixelAt(x, y);
      // All three channels must be in range, ends included: with a mask of 245 to 255, (250, 250,
      // 250) turns transparent and (250, 250, 200) stays.
      if (p.r >= mask->min[0] && p.r <= mask->max[0] && p.g >= mask->min[1] &&
          p.g <= mask->max[1] && p.b >= mask->min[2] && p.b <= mask->max[2]) {
        copy.SetPixel(x, y, Image::Pixel{0, 0, 0, 0});
      }
    }
  }
  return RetainedImage(copy);
}

void Place(platform::gfx::Context& cg, const tagPDPoint& at, const tagPDSize& size,
           const RetainedImage& image) {
  platform::gfx::ImageDraw how;
  cg.DrawImage(platform::gfx::Rect(at.x, at.y, size.cx, size.cy), image, how);
}

// Takes the bitmap's bytes straight to the JPEG decoder, without the row conversion DrawRows uses.
// Returns 0 if they can't be decoded.
int DrawJpeg(platform::gfx::Context& cg, const CPDBitmap& bitmap, const tagPDPoint& at,
             const tagPDSize& size, unsigned char rop3) {
  const tagPDBitmap& stru = const_cast<CPDBitmap&>(bitmap).GetPDBitmapStru();
  const unsigned char* bits = bitmap.GetBitmapBitsBuffer();
  // The stated length must lie inside the buffer.
  if (bits == nullptr || stru.pixelDataSize > bitmap.GetBitmapBitsBufferSize()) return 0;
  const std::optional<Image> image =
      Image::FromJpegData(std::span<const uint8_t>(bits, stru.pixelDataSize));
  if (!image) return 0;
  PDColorMask mask{};
  const PDColorMask* use = nullptr;
  // As a Windows raster operation 0x88 is source AND destination, where white leaves the
  // destination alone, so white is made transparent. The wide spread also catches near-whites,
  // which lossy JPEG coding can produce from white. 0xEE is source OR destination, for which black
  // is the neutral colour.
  if (rop3 == 0x88) {
    static constexpr unsigned char kWhite[3] = {255, 255, 255};
    mask = Around(kWhite, 10), use = &mask;
  } else if (rop3 == 0xEE) {
    static constexpr unsigned char kBlack[3] = {0, 0, 0};
    mask = Around(kBlack, 0.01), use = &mask;
  }
  // 0xB8 draws the picture unmasked: its colours exist only once decoded.
  Place(cg, at, size, Masked(*image, use));
  return 1;
}

// Converts the bitmap to red-first rows, builds a mask for the raster operation and draws the
// result. Rows that are neither 24 nor 32 bits deep after conversion count as done, with 1
// returned and nothing drawn.
int DrawRows(platform::gfx::Context& cg, const CPDBitmap& bitmap, const tagPDPoint& at,
             const tagPDSize& size, unsigned char rop3, const CPDBrush* brush) {
  auto& source = const_cast<CPDBitmap&>(bitmap);  // read only
  tagBITMAPINFO* header = nullptr;
  unsigned char* rows = nullptr;
  // Holds references, not copies, so it frees whatever the conversion has stored by the time the
  // function is left, after a failed conversion too. The rows therefore last until the image has
  // been drawn.
  struct Free {
    tagBITMAPINFO*& h;
    unsigned char*& r;
    ~Free() {
      std::free(h);
      std::free(r);
    }
  } release{header, rows};
  if (ConvertCPDBitmaptoBitmap(&source, &header, &rows) == 0) return 0;
  const unsigned bits = header->bmiHeader.biBitCount;
  if (bits != 24 && bits != 32) return 1;  // not drawn
  if (rows == nullptr) return 0;
  const tagPDBitmap& stru = source.GetPDBitmapStru();
  const size_t stride = (size_t{stru.width} * bits + 31) / 32 * 4;
  const size_t length = header->bmiHeader.biSizeImage;
  // Dividing avoids a product that could overflow. With a stride of 16 and 10 rows, a length of
  // 159 gives 9 and is refused. The stride can't be zero, because the conversion refuses a width
  // of zero.
  if (length / stride < stru.height) return 0;  // stride x height beyond the rows

  PDColorMask mask{};
  const PDColorMask* use = nullptr;
  // 0xB8 paints the brush colour where the source is black and keeps the destination where it is
  // white. Take a black and white table and a brush of (200, 0, 0): after the XOR, black pixels
  // are (200, 0, 0) and get drawn, while white ones are (55, 255, 255), which is the key masked
  // out below.
  if (rop3 == 0xB8 && brush != nullptr) {
    const tagPDColor c = brush->GetPDBrushStru().color;
    const size_t step = bits / 8;
    for (size_t y = 0; y < stru.height; ++y) {
      unsigned char* p = rows + y * stride;
      for (size_t x = 0; x < stru.width; ++x, p += step) {
        p[0] ^= c.red, p[1] ^= c.green, p[2] ^= c.blue;
      }
    }
    // The second table entry is the colour to leave out; a table of fewer than two entries, or
    // none, leaves black in its place.
    unsigned char second[3] = {0, 0, 0};
    const unsigned char* table = bitmap.GetBitmapColorTableBuffer();
    if (table != nullptr && bitmap.GetBitmapColorTableBufferSize() >= 6) {
      second[0] = table[3], second[1] = table[4], second[2] = table[5];
    }
    const unsigned char key[3] = {static_cast<unsigned char>(second[0] ^ c.red),
                                  static_cast<unsigned char>(second[1] ^ c.green),
                                  static_cast<unsigned char>(second[2] ^ c.blue)};
    // The key went through the same XOR as the pixels, so it has to be compared with the changed
    // rows, not the original colours.
    mask = Around(key, 0.01), use = &mask;
  } else if (rop3 == 0x88) {
    static constexpr unsigned char kWhite[3] = {255, 255, 255};
    mask = Around(kWhite, 0.01), use = &mask;
  } else if (rop3 == 0xEE) {
    static constexpr unsigned char kBlack[3] = {0, 0, 0};
    mask = Around(kBlack, 0.01), use = &mask;
  }
  const RetainedImage image =
      PDImageFromBottomUpRows(rows, length, stru.width, stru.height, int(bits), stride, use);
  if (image.empty()) return 0;
  Place(cg, at, size, image);
  return 1;
}

}  // namespace

namespace PDFront {

// A literal brush colour takes precedence over the brush object. If a brush is given but can't be
// converted, the path is still drawn, with a null brush record; DrawPattern refuses in that case.
int DrawPath(void* gc, unsigned char kind, unsigned short count, const unsigned char* types,
             const tagPDPoint* points, unsigned char operation, unsigned char low,
             unsigned char middle, tagPDColor first, tagPDColor second, unsigned char rop2,
             const CPDPen* pen, const CPDBrush* brush, uint32_t brushColor, CPDWbPage* page) {
  const RGBColor c1 = PDColorToMacColor(first), c2 = PDColorToMacColor(second);
  unsigned long penKind = kPDPenRecordLog;
  void* penRecord = pen != nullptr ? PDPentoMacPen(pen, &penKind) : nullptr;

  _tagLogBrush* brushRecord = nullptr;
  // Declared outside the branch so that a pattern's bitmap rows last until MacDrawPath has
  // returned.
  std::unique_ptr<BrushRecord> converted;
  if (PDIsLiteralColor(brushColor)) {
    brushRecord = DvGetBrush();
    if (brushRecord == nullptr) return 0;
    // The record comes from DvGetBrush and is not created here, so each field used for a pattern
    // is reset before the plain colour goes in.
    brushRecord->kind = 0;
    brushRecord->hatch = 0;
    brushRecord->header = nullptr;
    brushRecord->bits = nullptr;
    // Red is the lowest byte, then green, then blue; the top byte plays no part in the colour.
    brushRecord->color = {Scale8To16(brushColor & 0xFF), Scale8To16((brushColor >> 8) & 0xFF),
                          Scale8To16((brushColor >> 16) & 0xFF)};
  } else if (brush != nullptr) {
    converted = std::make_unique<BrushRecord>(brush, page);
    brushRecord = converted->get();
  }
  GraphicContext* context = static_cast<GraphicContext*>(gc);
  MacDrawPath(&context, kind, count, types, points, operation, ModeValue(low), ModeValue(middle),
              c1, c2, static_cast<int>(GetWindowsRop2(rop2)), penKind, penRecord, brushRecord);
  return 1;
}

int DrawPath_extern(void*, unsigned char, unsigned short, const unsigned char*, const tagPDPoint*,
                    unsigned char, unsigned char, unsigned char, tagPDColor, tagPDColor,
                    unsigned char, const CPDPen*, const CPDBrush*, uint32_t, CPDWbPage*) {
  return 1;
}

int ClipPath(void* gc, unsigned char kind, unsigned short count, const unsigned char* types,
             const tagPDPoint* points, int mode) {
  GraphicContext* context = static_cast<GraphicContext*>(gc);
  return MacClipPath(&context, kind, count, types, points, mode);
}

// The converted region stays owned here and is freed on return, as MacDrawRegion gets only a plain
// pointer to it. DrawClip, in contrast, gives its path away.
int DrawRegion(void* gc, unsigned char kind, short first, short second, tagPDColor firstColour,
               tagPDColor secondColour, unsigned char rop2, const CPDBrush* brush,
               const CPDRegion* region, CPDWbPage* page) {
  const RGBColor c1 = PDColorToMacColor(firstColour), c2 = PDColorToMacColor(secondColour);
  const BrushRecord brushRecord(brush, page);
  GraphicContext* context = static_cast<GraphicContext*>(gc);
  const std::unique_ptr<PDMutablePath> path(PDRegiontoMacRegion(&context, region));
  MacDrawRegion(&context, kind, first, second, c1, c2, static_cast<int>(GetWindowsRop2(rop2)),
                brushRecord.get(), path.get());
  return 1;
}

int DrawClip(void* gc, unsigned char mode, const CPDRegion* region, bool noRegion, CPDWbPage*) {
  GraphicContext* context = static_cast<GraphicContext*>(gc);
  std::unique_ptr<PDMutablePath> path;
  // With noRegion set, or without a region, the path stays null and MacDrawClip is still called
  // with the mode.
  if (!noRegion && region != nullptr) path.reset(PDRegiontoMacRegion(&context, region));
  MacDrawClip(&context, mode, std::move(path));
  return 1;
}

int DrawPattern(void* gc, const tagPDPoint& origin, const tagPDSize& size, tagPDColor first,
                tagPDColor second, unsigned char rop3, const CPDBrush* brush, CPDWbPage* page) {
  const RGBColor c1 = PDColorToMacColor(first), c2 = PDColorToMacColor(second);
  const tagPOINT at{origin.x, origin.y};
  const tagSIZE extent{size.cx, size.cy};
  const unsigned long rop = GetWindowsRop3(rop3);
  const BrushRecord brushRecord(brush, page);
  // No brush at all is allowed and goes on with a null record; a brush that could not be converted
  // ends the call.
  if (brush != nullptr && brushRecord.get() == nullptr) return 0;
  GraphicContext* context = static_cast<GraphicContext*>(gc);
  MacDrawPattern(&context, at, extent, c1, c2, rop, brushRecord.get());
  return 1;
}

// Draws the whole picture into the destination rectangle: the source point is ignored and the
// source size is only tested for zero. An empty size returns 0, but a missing bitmap or drawing
// context returns 1.
int DrawBitmap(void* gc, const tagPDPoint& destination, const tagPDPoint&,
               const tagPDSize& destinationSize, const tagPDSize& sourceSize, tagPDColor first,
               tagPDColor second, unsigned char rop3, const CPDBrush* brush,
               const CPDBitmap* bitmap, CPDWbPage*) {
  if (destinationSize.cx == 0 || destinationSize.cy == 0 || sourceSize.cx == 0 ||
      sourceSize.cy == 0) {
    return 0;
  }
  if (bitmap == nullptr) return 1;
  PDColorToMacColor(first);
  PDColorToMacColor(second);
  auto* context = static_cast<GraphicContext*>(gc);
  if (context == nullptr || context->GetCurrentGC() == nullptr) return 1;
  platform::gfx::Context& cg = *context->GetCurrentGC();
  try {
    cg.Save();
    // Compression 8 marks data that is itself a JPEG picture; other values go through the row
    // conversion.
    const int result = const_cast<CPDBitmap*>(bitmap)->GetPDBitmapStru().compression == 8
                           ? DrawJpeg(cg, *bitmap, destination, destinationSize, rop3)
                           : DrawRows(cg, *bitmap, destination, destinationSize, rop3, brush);
    cg.Restore();
    return result;
  } catch (...) {
    // Matches the Save above when decoding or drawing throws, so the caller's drawing state is put
    // back on this way out as well.
    cg.Restore();
    return 0;  // a failure, never a success
  }
}

// Resolves the font's face name before handing the text on. Without a context it returns 0;
// without a font descriptor or a face name it returns 1 and draws nothing.
int DrawPDText(void* gc, const tagPDPoint& origin, const tagPDPoint& centre, tagPDColor first,
               tagPDColor second, const PDTextParameter& parameter, unsigned char mode,
               CPDWbPage* page) {
  auto* context = static_cast<GraphicContext*>(gc);
  if (context == nullptr) return 0;
  const RGBColor firstColour = PDColorToMacColor(first);
  const RGBColor secondColour = PDColorToMacColor(second);
  tagPDPoint at = origin;
  tagPDPoint reference = centre;
  CPDFontDescriptor* desc = parameter.pFontDesc;
  if (desc == nullptr) return 1;
  const tagPDFontDescriptor& d = desc->GetPDFontDescriptorStru();
  tagPDPoint size{d.nWidth, d.nHeight};
  CPDWbPage* on = page;
  // The face name is looked up by id through a page, so when the caller gives none, the current
  // page of the font's own document stands in.
  if (on == nullptr && desc->GetPDDocument() != nullptr) on = desc->GetPDDocument()->GetCurrentPage();
  auto* name = on != nullptr ? dynamic_cast<CPDStringObject*>(
                                   on->GetObjectByIDandType(d.dwFaceNameID, CPDStringObject::GetType()))
                             : nullptr;
  if (name == nullptr || name->GetPDString() == nullptr) return 1;
  MacDrawTextFFusion(&context, at, size, reference, firstColour, secondColour, name->GetPDString(),
                     parameter, mode);
  return 1;
}

}  // namespace PDFront

void PDInstallDrawingFront() {
  // Static because its address is handed over and must stay valid after this function returns. The
  // entries are matched by position, so their order has to follow the fields of PDDrawFront.
  static const PDDrawFront kFront{&PDFront::DrawPath,   &PDFront::DrawPattern, &PDFront::DrawBitmap,
                                  &PDFront::DrawRegion, &PDFront::DrawClip,    &PDFront::DrawPDText};
  PDSetDrawFront(&kFront);
}
