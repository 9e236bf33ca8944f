/*
 * Turns the document's fill, line, shadow and 3D formats, and its bitmaps, into plain records for
 * one drawing call. A fill is decoded from payload bytes whose layout depends on the fill type,
 * with bitmaps looked up on the given page or else on the document's current one. Line, shadow and
 * 3D conversions share one mapping from twips to pixels, and the line conversions also share their
 * style and colour steps. Pictures and gradient stops are allocated copies, so a converted fill
 * has to reach ReleasePptFillFormat with its kind unchanged. The state kept between calls is the
 * tick source, read when an XML picture fill has no start time yet.
 */
#include "documentshare/zpdf/mppt/pdpptrn.h"

#include <cstdlib>
#include <cstring>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptrns.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdmac/pd_bitmap_convert.h"

namespace {

PptTickSource g_tickSource = nullptr;

uint32_t Ticks() { return g_tickSource ? g_tickSource() : GetTickCount(); }

// Towards zero, held to the 32-bit range (NaN gives 0).
int32_t Truncated(double v) {
  // NaN is the one value not equal to itself. It has to be caught first, because both range tests
  // below are false for it and casting it to an integer is undefined.
  if (!(v == v)) return 0;
  // Casting a double outside the target range is undefined too, so both ends are clamped before
  // the cast.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Reads the byte as two's complement: 0xFF becomes -1 and 0x80 becomes -128.
int32_t SignedByte(uint8_t b) { return static_cast<int8_t>(b); }

// Payload fields of the document fill record.
struct Payload {
  // A reference, not a copy: a value set in the record after this view is made shows up in later
  // reads. The XML picture fill's start time relies on that.
  const tagPDFillFormat& rec;
  uint32_t u8(size_t at) const { return rec.payload[at]; }
  int32_t s8(size_t at) const { return SignedByte(rec.payload[at]); }
  uint32_t u16(size_t at) const { return rec.Get(at, 2); }
  uint32_t u32(size_t at) const { return rec.Get(at, 4); }
  int32_t i32(size_t at) const { return static_cast<int32_t>(rec.Get(at, 4)); }
  uint32_t color(size_t at) const { return ConvertPDColorToWindowsColor(rec.GetColor(at)); }
  float percent(size_t at) const { return ConvertPDTransparencyToWindowsTransparency(rec.payload[at]); }
  // Stored left, top, right, bottom; the record's order is left, right, top, bottom.
  tagPDPptFillRect rect32(size_t at) const { return {i32(at), i32(at + 8), i32(at + 4), i32(at + 12)}; }
  // Stored in the record's own order.
  tagPDPptFillRect rect8(size_t at) const { return {s8(at), s8(at + 1), s8(at + 2), s8(at + 3)}; }
};

CPDWbPage* PageFor(CPDDocument* doc, CPDWbPage* page) {
  // A page passed by the caller wins; the document's current page is only the fallback, and with
  // neither the result is null.
  if (page != nullptr) return page;
  return doc != nullptr ? doc->GetCurrentPage() : nullptr;
}

CPDBitmap* FindBitmap(unsigned long id, CPDDocument* doc, CPDWbPage* page) {
  // This id stands for no bitmap, so the page is not searched.
  if (id == 0xFFFFFFFFul) return nullptr;
  CPDWbPage* p = PageFor(doc, page);
  if (p == nullptr) return nullptr;
  return static_cast<CPDBitmap*>(p->GetObjectByIDandType(id, CPDBitmap::GetType()));
}

// An encoded image file, copied as it is stored.
tagPDPptPicture EncodedPicture(CPDBitmap& bitmap, int32_t kind) {
  tagPDPptPicture pic{};
  const tagPDBitmap& rec = bitmap.GetPDBitmapStru();
  const unsigned long size = bitmap.GetBitmapBitsBufferSize();
  // An empty, absent or oversized buffer gives the zeroed picture, whose data is null. The upper
  // limit is there because dataSize has 32 bits.
  if (size == 0 || bitmap.GetBitmapBitsBuffer() == nullptr || size > 0xFFFFFFFFul) return pic;
  // The bytes are copied so that the picture does not depend on the bitmap's own buffer. The block
  // comes from PDAllocMem and so has to go back through PDFreeMem.
  auto* data = static_cast<unsigned char*>(PDAllocMem(size));
  if (data == nullptr) return pic;
  std::memcpy(data, bitmap.GetBitmapBitsBuffer(), size);
  pic.width = rec.width;
  pic.height = rec.height;
  pic.bitDepth = rec.bitsPerPixel;
  pic.dataKind = kind;
  pic.dataSize = static_cast<uint32_t>(size);
  pic.data = data;
  return pic;
}

// A stored bitmap: the converted header with its colour table, then the
// converted rows, in one block.
tagPDPptPicture StoredPicture(CPDBitmap& bitmap) {
  tagPDPptPicture pic{};
  tagBITMAPINFO* header = nullptr;
  unsigned char* rows = nullptr;
  if (!ConvertCPDBitmaptoBitmap(&bitmap, &header, &rows) || header == nullptr || rows == nullptr) {
    // Both pointers start null and free accepts null, so this one path releases whichever block
    // the converter made before it failed.
    std::free(header);
    std::free(rows);
    return pic;
  }
  const tagBITMAPINFOHEADER& h = header->bmiHeader;
  // A colour table has four bytes for each possible pixel value: 8 bits per pixel gives 4 << 8 =
  // 1024 bytes, 1 bit gives 8. Above 8 bits no table is counted. The rows must start right after
  // these bytes in the joined block.
  const uint64_t tableBytes = h.biBitCount <= 8 ? uint64_t(4) << h.biBitCount : 0;
  const uint64_t headBytes = sizeof(tagBITMAPINFOHEADER) + tableBytes;
  // A negative height marks a bitmap stored top row first, so its size is used for the byte count.
  // It is widened to 64 bits before the sign changes, because the lowest 32-bit value has no
  // positive counterpart.
  const uint64_t rowBytes = DibRowBytes(h.biWidth, h.biBitCount) * uint64_t(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
  const uint64_t total = headBytes + rowBytes;
  // The sum is made in 64 bits and must stay below 2 GB, so the later cast to a 32-bit dataSize
  // loses nothing. Too large a total takes the same route as a failed allocation: the picture
  // stays zeroed and the temporary blocks are still freed.
  auto* data = total < 0x80000000ull ? static_cast<unsigned char*>(PDAllocMem(total)) : nullptr;
  if (data != nullptr) {
    std::memcpy(data, header, headBytes);
    std::memcpy(data + headBytes, rows, rowBytes);
    pic.width = h.biWidth;
    pic.height = h.biHeight;
    pic.bitDepth = h.biBitCount;
    pic.dataKind = kPptDib;
    pic.dataSize = static_cast<uint32_t>(total);
    pic.data = data;
  }
  std::free(header);
  std::free(rows);
  return pic;
}

tagPDPptPicture BitmapPicture(unsigned long id, CPDDocument* doc, CPDWbPage* page, bool xml) {
  CPDBitmap* bitmap = FindBitmap(id, doc, page);
  if (bitmap == nullptr) return tagPDPptPicture{};
  // The compression code decides whether the stored bytes are handed on as an encoded image or
  // rebuilt as a bitmap with header, colour table and rows.
  switch (bitmap->GetPDBitmapStru().compression) {
    case 8: return EncodedPicture(*bitmap, kPptJpeg);
    case 9: return EncodedPicture(*bitmap, kPptImageFile);
    case 10: return EncodedPicture(*bitmap, kPptGif);
    case 55: case 56: case 57:
      // Codes 55 to 57 are passed on encoded, with the code itself as dataKind, only to XML
      // callers. For others the case breaks out and the bitmap is converted below.
      if (xml) return EncodedPicture(*bitmap, bitmap->GetPDBitmapStru().compression);
      break;
    default: break;
  }
  return StoredPicture(*bitmap);
}

int32_t Width16(GraphicContext* gc, int32_t twips) {
  // The mapping takes a pointer to a 16-bit value, so the low 16 bits are used, read as signed:
  // 0xFFFF is measured as -1.
  short w = static_cast<short>(twips);
  return PDWidth16LPtoDP(gc, &w);
}

// Without a document the answer is false, which leaves the dash style as stored.
bool VersionAtLeast100(CPDDocument* doc) { return doc != nullptr && doc->GetOriginalDocVersion() >= 100; }

// Steps shared by both line conversions: the none markers, style, width
// and colours.
tagPDPptLineFormat LineCore(GraphicContext* gc, const tagPDStrokeLineFormat& rec, bool dash128) {
  tagPDPptLineFormat line{};
  // The rest of the record is 0, which is a usable style number, so none has to be set here
  // explicitly. A fillKind other than 1 or 2 keeps dash and pattern at none.
  line.dashStyle = line.pattern = line.startArrowStyle = line.endArrowStyle = kPptNone;
  line.lineStyle = rec.lineStyle;
  // With no drawing context there is nothing to map through, and the width stays in twips.
  line.width = gc != nullptr ? static_cast<float>(Width16(gc, static_cast<int16_t>(rec.width)))
                             : static_cast<float>(static_cast<int16_t>(rec.width));
  const unsigned char* c = rec.colorData;
  // The same bytes are laid out in two ways. Kind 1 holds a colour at 0 to 2 and its transparency
  // at 3; kind 2 holds the pattern at 0, the line colour at 1 to 3 and the back colour at 4 to 6.
  // So at most one of dashStyle and pattern is set.
  if (rec.fillKind == 1) {
    // Style 2 becomes 128 only when the caller asks for it, which the conversion with a drawing
    // context does for document versions from 100 up.
    line.dashStyle = rec.dashStyle == 2 && dash128 ? 128 : rec.dashStyle;
    line.color = ConvertPDColorToWindowsColor({c[0], c[1], c[2]});
    line.transparency = ConvertPDTransparencyToWindowsTransparency(c[3]);
  } else if (rec.fillKind == 2) {
    line.pattern = c[0];
    line.color = ConvertPDColorToWindowsColor({c[1], c[2], c[3]});
    line.backColor = ConvertPDColorToWindowsColor({c[4], c[5], c[6]});
  }
  return line;
}

void ClassicArrows(tagPDPptLineFormat& line, const tagPDLineArrowhead& a) {
  line.startArrowStyle = a.startStyle;
  line.startLengthClass = a.startSize1;
  line.startWidthClass = a.startSize2;
  line.endArrowStyle = a.endStyle;
  line.endLengthClass = a.endSize1;
  line.endWidthClass = a.endSize2;
}

}  // namespace

void SetPptTickSource(PptTickSource source) { g_tickSource = source; }
uint32_t PptTicks() { return Ticks(); }

tagPDPptPicture RenderPDBitmapID(unsigned long id, CPDDocument* doc, CPDWbPage* page) {
  return BitmapPicture(id, doc, page, false);
}
tagPDPptPicture RenderPDBitmapIDXML(unsigned long id, CPDDocument* doc, CPDWbPage* page) {
  return BitmapPicture(id, doc, page, true);
}

tagPDPptFillFormat RenderPDFillFormat(CPDFillFormat* format, CPDDocument* doc, CPDWbPage* page) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = kPptNone;
  if (format == nullptr) return f;
  tagPDFillFormat& rec = format->GetPDFillFormatStru();
  const Payload p{rec};
  // Taken over before the type is known to be handled; the default case below sets it back to
  // none, so a caller does not see an unknown kind.
  f.kind = rec.fillType;
  switch (rec.fillType) {
    case 1:
      f.color = {p.color(0), p.percent(3)};
      break;
    case 2:
      f.pattern = {static_cast<int32_t>(p.u8(0)), p.color(1), p.color(4)};
      break;
    case 3: {
      tagPDPptGradientFill& g = f.gradient;
      g.gradientKind = p.u8(0);
      g.style = p.u8(1);
      g.variant = p.u8(2);
      // The byte at 3 is a preset number for kind 3 but the start of a colour for kinds 1 and 2,
      // so the kind has to be read first. Fields that do not belong to the kind stay 0.
      if (g.gradientKind == 3) {
        g.preset = p.u8(3);
      } else if (g.gradientKind == 2) {
        g.color1 = p.color(3);
        g.color2 = p.color(6);
      } else if (g.gradientKind == 1) {
        g.color1 = p.color(3);
        g.degree = p.percent(6);
      }
      break;
    }
    case 4:
      // The picture's data is a new block on each conversion, owned by the returned record.
      f.texture.picture = RenderPDBitmapID(p.u32(0), doc, page);
      break;
    case 6:
      f.picture = RenderPDBitmapID(p.u32(0), doc, page);
      break;
    case 7:
      f.hatch = {p.s8(0), p.color(1), p.color(4), p.u8(7), p.i32(12), p.u32(16)};
      break;
    case 9: {
      tagPDPptGradientFillEx& g = f.gradientEx;
      g.gradientKind = p.u8(0);
      g.style = p.u8(1);
      g.variant = p.u8(2);
      g.preset = p.u8(3);
      g.color1 = p.color(4);
      g.color2 = p.color(7);
      g.transparency1 = p.percent(10);
      g.transparency2 = p.percent(11);
      g.rotateWithShape = p.u8(12);
      // Four 32-bit values at payload offsets 16, 20, 24 and 28.
      for (int i = 0; i < 4; ++i) g.values[i] = p.u32(16 + 4 * i);
      break;
    }
    case 10:
      f.textureEx.picture = RenderPDBitmapID(p.u32(0), doc, page);
      f.textureEx.color = p.color(4);
      f.textureEx.transparency = p.percent(7);
      f.textureEx.rotateWithShape = p.u8(8);
      break;
    case 11:
      f.patternEx = {static_cast<int32_t>(p.u8(0)), p.color(1), p.color(4), p.percent(7),
                     static_cast<int32_t>(p.u8(8))};
      break;
    case 12: {
      tagPDPptPictureFillEx& x = f.pictureEx;
      x.subKind = p.u8(0);
      x.picture = RenderPDBitmapID(p.u32(4), doc, page);
      x.mode = p.u8(8);
      // The byte is a whole percentage: 50 becomes 0.5.
      x.brightness = static_cast<float>(p.u8(9) * 0.01);
      x.contrast = static_cast<float>(p.u8(10) * 0.01);
      x.transparentColor = p.color(11);
      x.transparency = p.percent(14);
      x.rotateWithShape = p.u8(15);
      x.carried1 = p.s8(16);
      for (int i = 0; i < 4; ++i) x.carriedValues[i] = p.u32(20 + 4 * i);
      x.carried2 = p.s8(36);
      x.carriedValue = p.u32(40);
      x.carried3 = p.s8(44);
      break;
    }
    case 13: {
      tagPDPptXMLGradFill& g = f.xmlGrad;
      g.firstByte = p.u8(0);
      g.pathKind = p.u8(1);
      g.byte2 = p.u8(2);
      g.byte3 = p.u8(3);
      g.rotateWithShape = p.u8(4);
      g.tileRect = p.rect32(8);
      // Offset 24 is shared: a linear gradient keeps its angle there, while a path gradient keeps
      // the left edge of its rectangle. pathKind decides which reading holds, and anything but
      // linear is read as a path.
      if (g.pathKind == CPDXMLGradFill::kLinear) {
        g.linear.angle = p.i32(24);
        g.linear.scaled = p.u8(28);
      } else {
        g.path.fillToRect = p.rect32(24);
        g.path.pathFlag = p.u8(40);
      }
      // The stops the record holds bound the count it states.
      size_t count = p.u16(tagPDFillFormat::kStopCountAt);
      // A missing list counts as holding 0. A record that states 5 stops but holds 3 gives 3,
      // which keeps the indexing below inside the list.
      const size_t held = rec.stops ? rec.stops->size() : 0;
      if (count > held) count = held;
      if (count != 0) {
        g.stops = static_cast<tagPDPptgs*>(PDAllocMem(count * sizeof(tagPDPptgs)));
        // With the count at 0 the loop does not touch the null block, and stopCount agrees with
        // the null pointer.
        if (g.stops == nullptr) count = 0;
        for (size_t i = 0; i < count; ++i) {
          const tagPDGradientStop& s = (*rec.stops)[i];
          g.stops[i] = {ConvertPDColorToWindowsColor(s.color),
                        ConvertPDTransparencyToWindowsTransparency(s.transparency), s.position};
        }
      }
      g.stopCount = static_cast<int32_t>(count);
      break;
    }
    case 14: {
      tagPDPptXMLPicFill& x = f.xmlPic;
      x.byte0 = p.u8(0);
      x.byte1 = p.u8(1);
      x.picture = RenderPDBitmapIDXML(p.u32(4), doc, page);
      x.transparentColor = p.color(8);
      x.transparency = static_cast<uint8_t>(p.u8(11));
      x.brightness = static_cast<int8_t>(p.s8(12));
      x.contrast = static_cast<int8_t>(p.s8(13));
      x.rotateWithShape = p.u8(14);
      x.crop = p.rect8(15);
      x.mode = p.u8(19);
      // The bytes from 20 on depend on the mode: four signed edge values for mode 1, otherwise
      // four plain bytes followed by 32-bit values at 24 and 28.
      if (x.mode == 1) {
        x.fillRect = p.rect8(20);
      } else {
        for (int i = 0; i < 4; ++i) x.tile.bytes[i] = static_cast<uint8_t>(p.u8(20 + i));
        x.tile.values[0] = p.u32(24);
        x.tile.values[1] = p.u32(28);
      }
      x.effect = static_cast<uint8_t>(p.u8(32));
      // Offset 36 holds two three-byte colours for effect 4 and one 32-bit percentage for effect
      // 3; with other effects effectData stays 0.
      if (x.effect == 4) {
        x.effectData.duotone[0] = p.color(36);
        x.effectData.duotone[1] = p.color(39);
      } else if (x.effect == 3) {
        x.effectData.threshold = ConvertPDPercentToPPTPercent(p.i32(36));
      }
      // The first drawing fixes the start for every later one.
      if (rec.Get(CPDXMLPicFill::kStartTimeAt, 4) == 0) rec.Set(CPDXMLPicFill::kStartTimeAt, 4, Ticks());
      // Read back through the payload view after the step above, so the first conversion and later
      // ones report the same stored start time.
      x.startTime = p.u32(CPDXMLPicFill::kStartTimeAt);
      x.zoom = p.u32(48);
      break;
    }
    default:
      f.kind = kPptNone;
      break;
  }
  return f;
}

// The kind alone selects which block is freed, so it must still be the one the conversion set.
// Width, height and the other fields are left as they are.
void ReleasePptFillFormat(tagPDPptFillFormat& f) {
  tagPDPptPicture* pic = nullptr;
  switch (f.kind) {
    case 4: pic = &f.texture.picture; break;
    case 6: pic = &f.picture; break;
    case 10: pic = &f.textureEx.picture; break;
    case 12: pic = &f.pictureEx.picture; break;
    case 14: pic = &f.xmlPic.picture; break;
    case 13:
      PDFreeMem(f.xmlGrad.stops);
      f.xmlGrad.stops = nullptr;
      f.xmlGrad.stopCount = 0;
      // Returns here because pic is still null for this kind; the shared steps below would
      // dereference it.
      return;
    default: return;
  }
  PDFreeMem(pic->data);
  pic->data = nullptr;
  pic->dataSize = 0;
}

tagPDPptLineFormat RenderPDLineFormat(GraphicContext* gc, CPDStrokeLineFormat* format,
                                      CPDDocument* doc) {
  if (format == nullptr) return LineCore(nullptr, tagPDStrokeLineFormat{}, false);
  const tagPDStrokeLineFormat& rec = format->GetPDStrokeLineFormatStru();
  tagPDPptLineFormat line = LineCore(gc, rec, VersionAtLeast100(doc));
  if (rec.arrowheadFlag != 0) {
    const tagPDLineArrowhead* a = format->GetLineArrowhead();
    // A flagged arrowhead that is absent ends the conversion, with both arrow styles still none
    // and joinStyle and value 0.
    if (a == nullptr) return line;
    ClassicArrows(line, *a);
  }
  line.joinStyle = rec.extraValue1;
  line.value = rec.extraValue2;
  return line;
}

tagPDPptLineFormat RenderPDLineFormat(CPDStrokeLineFormat* format, CPDDocument*) {
  tagPDPptLineFormat line{};
  line.dashStyle = line.pattern = line.startArrowStyle = line.endArrowStyle = kPptNone;
  if (format == nullptr) return line;
  const tagPDStrokeLineFormat& rec = format->GetPDStrokeLineFormatStru();
  // Passing no context and false keeps the width unmapped and dash style 2 as it is.
  line = LineCore(nullptr, rec, false);
  if (rec.arrowheadFlag != 0 && format->GetLineArrowhead() != nullptr)
    ClassicArrows(line, *format->GetLineArrowhead());
  return line;
}

tagPDPptLineFormatEx RenderPDLineFormatEx(GraphicContext* gc, CPDStrokeLineFormat* format,
                                          CPDDocument*) {
  tagPDPptLineFormatEx ex{};
  tagPDPptLineFormat& line = ex.line;
  line.dashStyle = line.pattern = line.startArrowStyle = line.endArrowStyle = kPptNone;
  if (format == nullptr) return ex;
  const tagPDStrokeLineFormat& rec = format->GetPDStrokeLineFormatStru();
  // The version rule is not applied here: dash style 2 stays 2 whatever the document.
  line = LineCore(gc, rec, false);
  if (rec.arrowheadFlag != 0) {
    // Line style 6 keeps its arrowheads in the extended record. There the width class fields
    // receive a length mapped to pixels, whereas the classic record puts a stored size in them, so
    // a reader has to check the line style first.
    if (rec.lineStyle == 6) {
      const tagPDLineArrowheadEx* a = format->GetLineArrowheadEx();
      if (a == nullptr) return ex;
      line.startArrowStyle = a->startStyle;
      line.startLengthClass = a->startSize;
      line.startWidthClass = Width16(gc, static_cast<int32_t>(a->startLength));
      line.endArrowStyle = a->endStyle;
      line.endLengthClass = a->endSize;
      line.endWidthClass = Width16(gc, static_cast<int32_t>(a->endLength));
    } else {
      const tagPDLineArrowhead* a = format->GetLineArrowhead();
      if (a == nullptr) return ex;
      ClassicArrows(line, *a);
    }
  }
  line.joinStyle = rec.extraValue1;
  line.value = rec.extraValue2;
  const tagPDLineDash* d = format->GetLineDash();
  // Without a custom dash the dash fields stay 0, and the line itself is already complete.
  if (d == nullptr) return ex;
  ex.dashKind = d->kind;
  ex.dashValue1 = d->values[0];
  // Values 1, 3 and 4 are twip lengths and are mapped to pixels; values 0 and 2 are copied
  // unchanged.
  ex.dashLength1 = Width16(gc, d->values[1]);
  ex.dashValue2 = d->values[2];
  ex.dashLength2 = Width16(gc, d->values[3]);
  ex.dashLength3 = Width16(gc, d->values[4]);
  return ex;
}

tagPDPptShadowFormat RenderPDShadowFormat(GraphicContext* gc, CPDShadowFormat* format,
                                          CPDDocument*) {
  tagPDPptShadowFormat s{};
  s.type = kPptNone;
  if (format == nullptr) return s;
  const tagPDShadowFormat& r = format->GetShadowFormatStru();
  s.type = r.shadowType;
  s.offsetX = static_cast<float>(Width16(gc, r.offsetX));
  s.offsetY = static_cast<float>(Width16(gc, r.offsetY));
  s.color = ConvertPDColorToWindowsColor(r.color);
  s.transparency = ConvertPDTransparencyToWindowsTransparency(r.transparency);
  s.outlineOption = r.style;
  // Filled whether or not extendedFlag is set. The flag travels along in present, so the fields
  // below do not by themselves show that the extended part applies.
  tagPDPptShadowFormatXML& x = s.xml;
  x.leading = r.extendedKind;
  x.present = r.extendedFlag;
  x.kind = r.extendedBytes[0];
  x.alignment = r.extendedBytes[1];
  x.blur = Width16(gc, r.extendedBytes[2]);
  x.distance = Width16(gc, r.length);
  x.direction = ConvertPDRotationToWindowsRotation(r.angle);
  x.xScale = PDPercentToPPTPercent(r.percent1);
  x.yScale = PDPercentToPPTPercent(r.percent2);
  x.xSkew = ConvertPDRotationToWindowsRotation(r.angle2);
  x.ySkew = ConvertPDRotationToWindowsRotation(r.angle3);
  x.byte = r.extendedStyle;
  x.color = ConvertPDColorToWindowsColor(r.extendedColor);
  x.transparency = ConvertPDTransparencyToWindowsTransparency(r.extendedTransparency);
  x.colorOption = r.extendedValues[0];
  x.values[0] = r.extendedValues[1];
  x.values[1] = r.extendedValues[2];
  return s;
}

tagPDPptThreeDFormat RenderPDThreeDFormat(GraphicContext* gc, CPDThreeDFormat* format,
                                          CPDDocument*) {
  tagPDPptThreeDFormat t{};
  // This record gets no none marker: a null format gives kind 0 and zeros throughout.
  if (format == nullptr) return t;
  const tagPDThreeDFormat& r = format->GetPDThreeDFormatStru();
  t.kind = r.style;
  t.depth = static_cast<float>(Width16(gc, static_cast<int32_t>(r.depth)));
  t.angle1 = ConvertPDRotationToWindowsRotation(r.rotation1);
  t.angle2 = ConvertPDRotationToWindowsRotation(r.rotation2);
  for (int i = 0; i < 4; ++i) t.settings[i] = r.styleBytes[i];
  t.color = ConvertPDColorToWindowsColor(r.color);
  // The fifth style byte and lastStyle make up the second settings pair; the first four bytes went
  // into settings above.
  t.settings2[0] = r.styleBytes[4];
  t.settings2[1] = r.lastStyle;
  return t;
}

tagPDPptMediaRecord RenderPDSoundID(unsigned long, CPDDocument*) { return {}; }
tagPDPptMediaRecord RenderPDVideoID(unsigned long, CPDDocument*) { return {}; }
tagPDPptFont RenderPDFontID(unsigned long, CPDDocument*) { return {}; }
tagPDPptPicture RenderPDBitmapIDForPNG(unsigned long, CPDDocument*) { return {}; }

// Moves each point by the offset first and then scales it about the centre, so the centre is in
// moved coordinates. With x = 10, offset 5, centre 5 and scale 2, x becomes 15, then 5 + (15 - 5)
// * 2 = 25; the added 0.5 is cut off again. Null arguments or a count of 0 or less change nothing
// and return 0.
long DMatrixPoints(tagPOINT* points, long count, tagDMatrix* m) {
  if (points == nullptr || m == nullptr || count <= 0) return 0;
  for (long i = 0; i < count; ++i) {
    tagPOINT& p = points[i];
    p.x = Truncated(double(p.x) + m->xOffset);
    p.y = Truncated(double(p.y) + m->yOffset);
    // A scale of 1 skips the step altogether. Running it anyway would not be neutral: about centre
    // 0, the added 0.5 and the cut towards zero would turn -3 into -2.
    if (m->xScale != 1.0f) {
      // The product is rounded to float before the centre is added in double. Doing it all in
      // double could move large coordinates by a pixel.
      const float product = static_cast<float>(p.x - m->xCentre) * m->xScale;
      p.x = Truncated(m->xCentre + static_cast<double>(product) + 0.5);
    }
    if (m->yScale != 1.0f) {
      const float product = static_cast<float>(p.y - m->yCentre) * m->yScale;
      p.y = Truncated(m->yCentre + static_cast<double>(product) + 0.5);
    }
  }
  return count;
}
