/*
 * Turns Windows brushes, bitmaps and block transfers into document resources and drawing records.
 * ConvertBitBlt drives the work: it makes the brush the raster operation reads, then the bitmap,
 * and last adds one record to the shape that carries their ids. Converters returning a pointer
 * hand the caller a new object; their counterparts returning an id pass that object to
 * AddToImportingPage, which files or deletes it. Filing needs the document to have an importing
 * page already. A resource that fails is -1, a record that fails is 0.
 */
#include "documentshare/recordzpdf/pd_bitblt_convert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "documentshare/image/img_codec.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/gceng/pd_rop.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// In a record's 32-bit id field this becomes 0xFFFFFFFF, the id that names no object.
constexpr long kNone = -1;

// Files a new resource on the document's importing page; equal resources
// already there are reused (the new one is then deleted). -1, deleting
// the object, when there is no page or no room.
long AddToImportingPage(CPDIDObject* object, CPDDocument* document, unsigned char share) {
  // A converter that failed passes its null straight in, so the id functions can nest the two
  // calls without a check between them.
  if (object == nullptr) return kNone;
  CPDWbPage* page = document != nullptr ? document->GetImportingPage() : nullptr;
  if (page == nullptr) {
    delete object;
    return kNone;
  }
  object->SetPDDocument(document);
  const unsigned long id = page->AddObject(object, PDOBJSET_SHAREABLE, share);
  // The page reports failure as 0, while resource ids here use -1; the branch below translates one
  // into the other.
  if (id == 0) {
    delete object;
    return kNone;
  }
  return static_cast<long>(static_cast<uint32_t>(id));
}

// Keeps the low 16 bits, the width of a signed record field, so a value survives unchanged only
// within -32768..32767.
short Short(long v) { return static_cast<short>(v); }

// A new drawing record of the document with the given fields, added to the
// shape: its id there, or 0 (the record deleted).
template <class Record, class Stru>
unsigned long AddRecord(const Stru& stru, void (Record::*set)(const Stru&), CPDDocument* document,
                        CPDShapeGeneral* shape) {
  // The member pointer lets one body serve both record classes, each with its own struct and
  // setter. The fields are set before the record joins the shape.
  auto* record = new (std::nothrow) Record();
  if (record == nullptr) return 0;
  record->SetObjectType(Record::GetType());
  record->SetPDDocument(document);
  (record->*set)(stru);
  const unsigned long id = shape->AddDrawingObject(record);
  // The shape keeps the record only when it gives an id; otherwise it is still owned here.
  if (id == 0) delete record;
  return id;
}

}  // namespace

// Red sits in the lowest byte: 0x00336699 becomes (0x99, 0x66, 0x33).
tagPDColor WindowsColorToPDColor(unsigned long c) {
  return tagPDColor{static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                    static_cast<unsigned char>((c >> 16) & 0xFF)};
}

unsigned char* LocatetoBits(tagBITMAPINFO* dib) {
  if (dib == nullptr) return nullptr;
  const tagBITMAPINFOHEADER& h = dib->bmiHeader;
  // Counted in 64 bits so that four times a large biClrUsed does not wrap.
  uint64_t entries = 0;
  // An 8-bit bitmap with biClrUsed 0 has 256 entries, so its pixels start at 40 + 1024 = 1064;
  // with biClrUsed 16 they start at 104, and for 24 bits at 40. Nothing is read beyond the header,
  // so the caller must know the table is really there.
  if (h.biBitCount < 9) entries = h.biClrUsed != 0 ? h.biClrUsed : uint64_t(1) << h.biBitCount;
  return reinterpret_cast<unsigned char*>(dib) + 40 + 4 * entries;
}

// ---- brushes ----------------------------------------------------------------

CPDBrush* ConvertLogBrushtoCPDBrush(tagLOGBRUSH* brush) {
  if (brush == nullptr) return nullptr;
  tagPDBrush stru{};
  switch (brush->lbStyle) {
    case 0: stru.style = 0; break;
    case 1: stru.style = 1; break;
    case 2:
      // Checked before the cast to a byte, which would turn 256 into the valid hatch 0.
      if (brush->lbHatch > 5) return nullptr;
      stru.style = 2;
      stru.hatch = static_cast<unsigned char>(brush->lbHatch);
      break;
    default: return nullptr;
  }
  stru.color = WindowsColorToPDColor(brush->lbColor);
  auto* out = new (std::nothrow) CPDBrush();
  if (out == nullptr) return nullptr;
  out->SetPDBrushStru(stru);
  return out;
}

long ConvertLogBrushtoPDBrushID(tagLOGBRUSH* brush, CPDDocument* document) {
  if (brush == nullptr) return kNone;
  // The id carries the colour's three bytes; a high byte would push it
  // onto the no-object id.
  if (brush->lbStyle == 0) return static_cast<long>(kPDLiteralColorBase + (brush->lbColor & 0x00FFFFFF));
  // Hollow and hatched brushes need an object of their own. A style the converter refuses arrives
  // as null and gives -1.
  return AddToImportingPage(ConvertLogBrushtoCPDBrush(brush), document, 0);
}

CPDBrush* ConvertDIBPatternBrushtoCPDBrush(tagBITMAPINFO* dib, CPDDocument* document) {
  if (dib == nullptr) return nullptr;
  // The pattern's pixels are filed as a bitmap resource first, because the brush itself holds only
  // that bitmap's id.
  const long bitmap = ConvertBitmaptoPDBitmapID(dib, LocatetoBits(dib), document);
  if (bitmap == kNone) return nullptr;
  auto* out = new (std::nothrow) CPDBrush();
  if (out == nullptr) return nullptr;
  tagPDBrush stru{};
  // With style 5 the extra field carries the bitmap id, and colour and hatch stay zero.
  stru.style = 5;
  stru.extra = static_cast<uint32_t>(bitmap);
  out->SetPDBrushStru(stru);
  // A caller that takes the brush without filing it gets the document set here; AddToImportingPage
  // sets the same one again.
  out->SetPDDocument(document);
  return out;
}

long ConvertDIBPatternBrushtoPDBrushID(tagBITMAPINFO* dib, CPDDocument* document) {
  return AddToImportingPage(ConvertDIBPatternBrushtoCPDBrush(dib, document), document, 0);
}

// The kind alone decides what data is cast to, so the two must agree. Both DIB kinds are read as a
// packed block, with the pixels directly behind the colour table.
long ConvertBrushtoPDBrushID(unsigned long kind, void* data, CPDDocument* document) {
  if (data == nullptr) return kNone;
  switch (kind) {
    case kPDBrushLog: return ConvertLogBrushtoPDBrushID(static_cast<tagLOGBRUSH*>(data), document);
    case kPDBrushDIBPattern:
    case kPDBrushDIBPatternPacked:
      return ConvertDIBPatternBrushtoPDBrushID(static_cast<tagBITMAPINFO*>(data), document);
    default: return kNone;
  }
}

// ---- bitmaps ----------------------------------------------------------------

CPDBitmap* ConvertBitmaptoCPDBitmap(tagBITMAPINFO* header, unsigned char* pixels) {
  if (header == nullptr || pixels == nullptr) return nullptr;
  // A reference, not a copy: the codec may rewrite the header, and the size checks and stored
  // sides below must see the result. A top-down height of -100 is negative here and has to be 100
  // by then.
  tagBITMAPINFOHEADER& h = header->bmiHeader;
  uint8_t* expanded = nullptr;
  const uint8_t* rows = pixels;
  if (h.biCompression == kBI_RLE8 || h.biCompression == kBI_RLE4) {
    expanded = h.biCompression == kBI_RLE8 ? DecodeRLE8Bitmap(header, pixels) : DecodeRLE4Bitmap(header, pixels);
    if (expanded == nullptr) return nullptr;
    rows = expanded;
  }
  uint8_t format = 0;
  uint16_t bits = 0;
  uint8_t* palette = nullptr;
  uint8_t* body = nullptr;
  uint32_t paletteLength = 0, bodyLength = 0;
  // Palette and body come back as separate heap blocks, which each exit below must free or hand
  // on.
  const int ok = CompressWindowsDIB(header, rows, 75, &format, &bits, &palette, &paletteLength, &body, &bodyLength);
  // rows may point into this buffer, so it can go only after the compressor has returned. For a
  // bitmap that was not run-length coded it is null, which free accepts.
  std::free(expanded);
  // The stored record keeps sides in 16 bits and a table for every depth
  // of 8 bits or fewer.
  if (!ok || body == nullptr || h.biWidth <= 0 || h.biWidth > 0xFFFF || h.biHeight <= 0 ||
      h.biHeight > 0xFFFF || bits > 32 || (bits <= 8 && palette == nullptr)) {
    std::free(palette);
    std::free(body);
    return nullptr;
  }
  unsigned char* table = nullptr;
  unsigned long tableSize = 0;
  if (palette != nullptr && bits <= 8) {
    // Three bytes an entry for the full depth: 8 bits give 256 entries and 768 bytes, 4 bits give
    // 16 and 48.
    const uint16_t n = static_cast<uint16_t>(1u << bits);
    tableSize = 3ul * n;
    // Zeroed, so entries missing from a short palette are black. The 10 extra bytes are not
    // counted in the size handed on.
    table = static_cast<unsigned char*>(PDAllocMem0(tableSize + 10));
    if (table != nullptr) std::memcpy(table, palette, std::min<unsigned long>(tableSize, paletteLength));
  }
  std::free(palette);
  // A size of 0 with no table is the normal case above 8 bits; a size without a table means the
  // allocation failed.
  if (tableSize != 0 && table == nullptr) {
    std::free(body);
    return nullptr;
  }
  auto* out = new (std::nothrow) CPDBitmap();
  if (out == nullptr) {
    PDFreeMem(table);
    std::free(body);
    return nullptr;
  }
  // The range checks above make these narrowing casts lossless.
  out->SetPDBitmapStru(tagPDBitmap{static_cast<uint16_t>(h.biWidth), static_cast<uint16_t>(h.biHeight),
                                   static_cast<unsigned char>(bits), format, 0, bodyLength});
  out->SetPDBitmapExtraData(table, tableSize, body, bodyLength);
  return out;
}

long ConvertBitmaptoPDBitmapID(tagBITMAPINFO* header, unsigned char* pixels, CPDDocument* document) {
  return AddToImportingPage(ConvertBitmaptoCPDBitmap(header, pixels), document, 0);
}

CPDBitmap* ConvertJpgtoCPDBitmap(tagBITMAPINFO* header, unsigned char* jpeg) {
  if (header == nullptr || jpeg == nullptr) return nullptr;
  const tagBITMAPINFOHEADER& h = header->bmiHeader;
  // The only statement of the JPEG's length: exactly this many bytes are read from jpeg, so the
  // caller must set it to no more than the buffer holds.
  const uint32_t size = h.biSizeImage;
  if (size == 0 || h.biWidth <= 0 || h.biWidth > 0xFFFF || h.biHeight <= 0 || h.biHeight > 0xFFFF) return nullptr;
  auto* copy = static_cast<unsigned char*>(PDAllocMem(size));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, jpeg, size);
  auto* out = new (std::nothrow) CPDBitmap();
  if (out == nullptr) {
    PDFreeMem(copy);
    return nullptr;
  }
  out->SetPDBitmapStru(tagPDBitmap{static_cast<uint16_t>(h.biWidth), static_cast<uint16_t>(h.biHeight), 24,
                                   kBitmapJpeg, 0, size});
  out->SetPDBitmapExtraData(nullptr, 0, copy, size);
  return out;
}

long ConvertJpgtoPDBitmapID(tagBITMAPINFO* header, unsigned char* jpeg, CPDDocument* document) {
  return AddToImportingPage(ConvertJpgtoCPDBitmap(header, jpeg), document, 1);
}

// ---- the transfer -----------------------------------------------------------

unsigned long ConvertBitBlt(tagPOINT destination, tagSIZE destinationSize, unsigned long colour1,
                            unsigned long colour2, unsigned long rop, unsigned long brushKind,
                            void* brushData, tagPOINT source, unsigned char imageKind,
                            tagBITMAPINFO* header, unsigned char* pixels, CPDDocument* document,
                            CPDShapeGeneral* shape) {
  if (document == nullptr || shape == nullptr) return 0;
  // A height of -200 at y 500 becomes 200 at y 300, the same area. INT32_MIN is left alone because
  // its negation does not fit in 32 bits.
  if (destinationSize.cy < 0 && destinationSize.cy != INT32_MIN) {
    destination.y += destinationSize.cy;
    destinationSize.cy = -destinationSize.cy;
  }
  // The source is as tall as the bitmap, whichever way its rows run; the
  // compressor turns top-down rows bottom-up and the header with them.
  long sourceWidth = 0, sourceHeight = 0;
  if (header != nullptr) {
    sourceWidth = header->bmiHeader.biWidth;
    // Widened first so that negating even the smallest 32-bit height is defined.
    const int64_t height = header->bmiHeader.biHeight;
    sourceHeight = static_cast<long>(height < 0 ? -height : height);
  }
  const tagPDColor back = WindowsColorToPDColor(colour1);
  const tagPDColor fore = WindowsColorToPDColor(colour2);
  const unsigned char rop3 = GetPDRop3(rop);

  long brush = kNone;
  // Only an operation that reads a pattern looks at brushKind and brushData; a plain source copy
  // may therefore pass null for the brush, as ImportPicture does.
  if (PDIsRop3ReferencePattern(rop3)) {
    brush = ConvertBrushtoPDBrushID(brushKind, brushData, document);
    if (brush == kNone) return 0;
  }

  // A JPEG takes this path whatever the operation reads, since only this record can name a bitmap.
  if (PDIsRop3ReferenceSource(rop3) || imageKind == kPDImageJPEG) {
    // Without a header or pixels this stays -1 and the record is still written, naming no bitmap.
    // The image kind is checked only when there is a picture to convert.
    long bitmap = kNone;
    if (header != nullptr && pixels != nullptr) {
      if (imageKind == kPDImageJPEG) {
        bitmap = ConvertJpgtoPDBitmapID(header, pixels, document);
      } else if (imageKind == kPDImageDIB) {
        bitmap = ConvertBitmaptoPDBitmapID(header, pixels, document);
      } else {
        return 0;
      }
      if (bitmap == kNone) return 0;
    }
    tagBitmapBlt stru{};
    stru.destX = Short(destination.x);
    stru.destY = Short(destination.y);
    // Destination sides are unsigned in this record, so they reach 65535; the pattern record below
    // keeps them signed.
    stru.destWidth = static_cast<uint16_t>(destinationSize.cx);
    stru.destHeight = static_cast<uint16_t>(destinationSize.cy);
    stru.srcX = Short(source.x);
    stru.srcY = Short(source.y);
    stru.srcWidth = Short(sourceWidth);
    stru.srcHeight = Short(sourceHeight);
    stru.back = back;
    stru.fore = fore;
    stru.rop = rop3;
    stru.bitmapId = static_cast<uint32_t>(bitmap);
    stru.brushId = static_cast<uint32_t>(brush);
    return AddRecord<CPDBitmapBlt>(stru, &CPDBitmapBlt::SetPDBitmapBltStru, document, shape);
  }

  // Reached when the operation reads no source. One that reads no pattern either also ends here,
  // with the no-object id as its brush.
  tagPattern stru{};
  stru.x = Short(destination.x);
  stru.y = Short(destination.y);
  stru.width = Short(destinationSize.cx);
  stru.height = Short(destinationSize.cy);
  stru.back = back;
  stru.fore = fore;
  stru.rop = rop3;
  stru.brushId = static_cast<uint32_t>(brush);
  return AddRecord<CPDPattern>(stru, &CPDPattern::SetPDPatternStru, document, shape);
}
