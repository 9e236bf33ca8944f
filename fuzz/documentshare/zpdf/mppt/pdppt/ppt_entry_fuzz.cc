// Random stored fill, line, shadow and 3-D records and entry arguments
// through the shape entries: into a playback that records what it gets, or
// (built with PDPPT_REAL_PLAYBACK) through the real playback, each shape's
// outline geometry built and painted into a recording context.
#include <cstring>
#include <memory>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdppt.h"
#ifndef PDPPT_REAL_PLAYBACK
#include "documentshare/zpdf/mppt/tests/fake_playback.h"
#endif
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "fuzz/documentshare/zpdf/mppt/pdppt/ppt_fuzz_input.h"
#include "platform/gfx/recording_context.h"

namespace {

// Copies the smaller of the two sizes, so a T longer than N bytes keeps zeros at its end and a
// shorter one ignores the surplus. T must be trivially copyable.
template <class T, size_t N>
T FromBytes(const uint8_t (&bytes)[N]) {
  T v{};
  std::memcpy(&v, bytes, sizeof(T) < N ? sizeof(T) : N);
  return v;
}

// Each byte is widened to uint32_t before its shift, because moving a byte of 0x80 or more up by
// 24 would overflow an int.
int32_t I32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Puts a 2 by 2, 8-bit bitmap of the given kind on the page and returns its id. An id of 0 means
// the page did not take it, and only then is the bitmap deleted here.
unsigned long AddBitmap(CPDWbPage& page, uint8_t kind) {
  auto* bitmap = new CPDBitmap;
  bitmap->SetPDBitmapStru(tagPDBitmap{2, 2, 8, kind, 0, 8});
  auto* table = static_cast<unsigned char*>(PDAllocMem0(CPDBitmap::ColorTableSize(8)));
  auto* bits = static_cast<unsigned char*>(PDAllocMem0(8));
  bitmap->SetPDBitmapExtraData(table, CPDBitmap::ColorTableSize(8), bits, 8);
  const unsigned long id = page.AddObject(bitmap, PDOBJSET_SHAPE_DRAWING, 0);
  if (id == 0) delete bitmap;
  return id;
}

}  // namespace

// Builds every record from the decoded input whether or not it is used, then lets the bits of
// in.present decide which ones reach the entry as pointers and which arrive as null. All objects
// are locals, so each run starts from a fresh document and page.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pptfuzz::Input in = pptfuzz::Decode(data, size);
#ifndef PDPPT_REAL_PLAYBACK
  fakeplay::Reset();
#endif
  platform::gfx::RecordingContext ctx;
  GraphicContext gc(&ctx, nullptr, 0);
  gc.SetMapMode(in.mapMode & 1);
  // The entries are handed the address of this struct, so they find the context through its first
  // member.
  struct {
    GraphicContext* gc;
  } target{&gc};
  CPDDocument doc;
  doc.SetOriginalDocVersion(in.version);
  CPDWbPage page(&doc);
  const unsigned long bitmapId = AddBitmap(page, in.picture[23]);

  CPDFillFormat fill;
  tagPDFillFormat fillRec;
  fillRec.fillType = in.fillType;
  // The copy length is the size of the record's payload, which must therefore not exceed the 52
  // bytes of fillPayload.
  std::memcpy(fillRec.payload, in.fillPayload, sizeof fillRec.payload);
  // Bitmap ids of the picture kinds name the page's bitmap half the time.
  if (in.fillPayload[51] & 1) {
    // This has to follow the copy above, as it overwrites the first eight payload bytes with the
    // id in two 32-bit fields.
    fillRec.Set(0, 4, static_cast<uint32_t>(bitmapId));
    fillRec.Set(4, 4, static_cast<uint32_t>(bitmapId));
  }
  // A count of 0 leaves the stop list null instead of empty. With a count of 3 the stops start
  // with the bytes 0, 1 and 2, so they can be told apart.
  if (in.stopCount != 0) {
    auto stops = std::make_shared<PDGradientStopList>();
    for (uint8_t i = 0; i < in.stopCount; ++i) stops->push_back({{i, 1, 2}, i, i});
    fillRec.stops = stops;
  }
  fill.SetPDFillFormatStru(fillRec);

  CPDStrokeLineFormat line;
  tagPDStrokeLineFormat lineRec{};
  lineRec.fillKind = in.line[0];
  lineRec.dashStyle = in.line[1];
  lineRec.lineStyle = in.line[2];
  lineRec.width = U16(in.line + 3);
  std::memcpy(lineRec.colorData, in.line + 5, 7);
  lineRec.arrowheadFlag = in.line[12];
  lineRec.extraValue1 = U16(in.line + 13);
  lineRec.extraValue2 = in.line[15];
  line.SetPDStrokeLineFormatStru(lineRec);
  if (in.present & 0x10)
    line.SetLineArrowhead(tagPDLineArrowhead{in.arrows[0], in.arrows[1], in.arrows[2], in.arrows[3],
                                             in.arrows[4], in.arrows[5]});
  // Both arrowhead forms read the same bytes, and an input may set both bits, in which case the
  // extended form is stored second. Here bytes 1 to 4 and 7 to 10 are 32-bit values, so arrows[1]
  // = 150 followed by zeros reads as 150.
  if (in.present & 0x20)
    line.SetLineArrowhead(tagPDLineArrowheadEx{in.arrows[0], static_cast<uint32_t>(I32(in.arrows + 1)), in.arrows[5],
                                               in.arrows[6], static_cast<uint32_t>(I32(in.arrows + 7)), in.arrows[11]});
  // One byte and five 32-bit values use up the 21 bytes exactly; a 30 in dash[5] becomes the
  // second value.
  if (in.present & 0x40)
    line.SetLineDash(tagPDLineDash{in.dash[0], {I32(in.dash + 1), I32(in.dash + 5), I32(in.dash + 9),
                                                I32(in.dash + 13), I32(in.dash + 17)}});
  CPDShadowFormat shadow;
  shadow.SetShadowFormatStru(FromBytes<tagPDShadowFormat>(in.shadow));
  CPDThreeDFormat threeD;
  threeD.SetPDThreeDFormatStru(FromBytes<tagPDThreeDFormat>(in.threeD));

  CPDFillFormat* f = in.present & 1 ? &fill : nullptr;
  CPDStrokeLineFormat* l = in.present & 2 ? &line : nullptr;
  CPDShadowFormat* s = in.present & 4 ? &shadow : nullptr;
  CPDThreeDFormat* t = in.present & 8 ? &threeD : nullptr;
  const tagPDPoint position{in.position[0], in.position[1]};
  const tagPDSize box{in.size[0], in.size[1]};
  const tagPDPoint centre{in.centre[0], in.centre[1]};
  // The two scales use different divisors so that the axes differ: a stored 15 gives 1.5 and about
  // 2.14. Zero and negative scales are passed on as well.
  tagDMatrix matrix{in.matrix[0], in.matrix[1], in.matrix[5] / 10.0f, in.matrix[5] / 7.0f,
                    in.matrix[2], in.matrix[3], static_cast<float>(in.matrix[4])};
  tagDMatrix* m = in.present & 0x80 ? &matrix : nullptr;
  // Decode sizes points to twice the length of types, so a count taken from types covers both
  // arrays; it is at most 255.
  const auto* points = reinterpret_cast<const tagPDPoint16*>(in.points.data());
  const auto count = static_cast<unsigned short>(in.types.size());

  switch (in.entry % 5) {
    case 0:
      // The remainder keeps the count within 0 to 8, the number of values adjust holds.
      RenderPDShapeAutoShape(&target, in.shapeType, in.adjustCount % 9, in.adjust, in.rotation, centre, position,
                             box, in.flipH, in.flipV, f, l, s, t, &doc, &page, nullptr, nullptr);
      break;
    case 1:
      RenderPDShapeAutoFreeform(&target, count, points, in.types.data(), in.rotation, centre, position, box,
                                in.flipH, in.flipV, f, l, s, t, &doc, &page, m, 0);
      break;
    case 2:
      RenderPDShapeAutoPolyline(&target, count, points, in.rotation, centre, position, box, in.flipH, in.flipV,
                                l, s, t, &doc, m);
      break;
    case 3: {
      CPDShapePicture picture;
      const uint8_t* p = in.picture;
      // Crops are signed 16-bit values from bytes 3 to 10. An odd byte 14 names the page's bitmap;
      // otherwise bytes 15 to 18 give an arbitrary id, which may match no object.
      tagPDShapePicture rec{{p[0], p[1], p[2]},
                                0,
                                0,
                                static_cast<int16_t>(U16(p + 3)),
                                static_cast<int16_t>(U16(p + 5)),
                                static_cast<int16_t>(U16(p + 7)),
                                static_cast<int16_t>(U16(p + 9)),
                                p[11],
                                p[12],
                                p[13],
                                static_cast<uint32_t>(p[14] & 1 ? static_cast<int32_t>(bitmapId) : I32(p + 15))};
      picture.SetPDShapePictureStru(rec);
      // Bit 1 of flipV also decides whether a centre is passed, and flipV itself still goes in
      // unmasked. An adjust[0] of 5000000 arrives as 5.0.
      RenderPDShapePicture(&target, &picture, position, box, f, l, s, &doc, &page, in.adjust[0] / 1e6f,
                           in.adjust[1], in.flipV & 2 ? &centre : nullptr, in.flipH, in.flipV);
      break;
    }
    default: {
      CPDShapeMedia media;
      media.SetPDShapeMediaStru({in.shapeType, static_cast<uint32_t>(in.adjust[0])});
      RenderPDShapeMedia(&target, &media, position, box, f, l, s, &doc, &page);
      break;
    }
  }
  // gc dies on return, so a current context still pointing at it would dangle in the next run of
  // the same process.
  DvSetCurrentGC(nullptr);
  return 0;
}
