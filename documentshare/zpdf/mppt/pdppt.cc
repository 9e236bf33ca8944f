/*
 * Draws a page's stored shapes. Each Render entry takes the graphic context out of its target,
 * converts place and size while the logical mapping still holds, builds the fill, line and shadow
 * records its kind of shape needs, and only then switches to pixels and calls a playback function.
 * Buffers and converted fills belong to local owners that release them on every return path, after
 * the playback has used them. The IPDPPT methods at the end forward to the global functions of the
 * same name and turn their result into a bool.
 */
#include "documentshare/zpdf/mppt/pdppt.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdanimate.h"
#include "documentshare/zpdf/mppt/pdppt_step_hook.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptrns.h"
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

namespace {

constexpr unsigned char kExtendedLineStyle = 6;
constexpr unsigned char kHatchFill = 7;
// Hatch payload: logical width (16 bits) and the device width written here.
constexpr size_t kHatchLogicalWidthAt = 8;
constexpr size_t kHatchDeviceWidthAt = 12;

// The target is read as the address of a GraphicContext pointer, so the address of a plain pointer
// variable serves too; CPDPptTextBox::Shadow passes one. A null target gives null, which the
// entries answer with 0.
GraphicContext* ContextOf(void* target) {
  return target != nullptr ? *static_cast<GraphicContext**>(target) : nullptr;
}

// A missing line counts as not extended. The answer changes how a freeform's point types are read
// and which line record a media shape plays with.
bool Extended(CPDStrokeLineFormat* line) {
  return line != nullptr && line->GetPDStrokeLineFormatStru().lineStyle == kExtendedLineStyle;
}

// Flips are toggled with an exclusive or, which needs exactly 0 or 1: a raw flag of 2 would become
// 3 and still read as set instead of cancelling.
unsigned char Flag(unsigned char v) { return v != 0 ? 1 : 0; }

// Reads through doc unchecked, so entries test doc for null first. The code below branches at
// version 100.
int Version(CPDDocument* doc) { return doc->GetOriginalDocVersion(); }

// A point and a box corner in 64 bits back to 32, or false outside.
bool Fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Works on a copy, so the caller's logical point stays as it was. The result depends on the
// mapping gc has at this moment, so call it before DeviceUnits is built.
tagPOINT DevicePoint(GraphicContext* gc, tagPDPoint p) {
  tagPOINT out{p.x, p.y};
  PDPointsLPtoDP(gc, &out, 1);
  return out;
}

// The hatch width in device units goes into the document's own record
// before the fill is converted.
tagPDPptFillFormat ConvertFill(GraphicContext* gc, CPDFillFormat* fill, CPDDocument* doc, CPDWbPage* page) {
  // Only the hatch step needs a fill; a null one skips it and still goes on to the converter.
  if (fill != nullptr) {
    tagPDFillFormat& rec = fill->GetPDFillFormatStru();
    if (rec.fillType == kHatchFill) {
      // The stored 16 bits are taken as signed, and the device width is written as 4 bytes further
      // on in the same record. Since rec is a reference into the document's fill, the width is
      // computed anew for the current mapping on every draw.
      const short logical = static_cast<short>(rec.Get(kHatchLogicalWidthAt, 2));
      rec.Set(kHatchDeviceWidthAt, 4, static_cast<uint32_t>(PDWidth16LPtoDP(gc, &logical)));
    }
  }
  return RenderPDFillFormat(fill, doc, page);
}

// Switches the context to device units for one playback and back to
// logical units when it had to switch.
class DeviceUnits {
 public:
  // With always set, the switch and the later restore happen even when the context is in pixels
  // already. Build this after the geometry is converted, because stored coordinates need the
  // logical mapping.
  explicit DeviceUnits(GraphicContext* gc, bool always = false) : m_gc(gc) {
    m_switched = always || gc->GetMapMode() != GraphicContext::kMapPixels;
    if (m_switched) gc->SetMapMode(GraphicContext::kMapPixels);
  }
  // The mode goes back to twips, not to a remembered earlier mode. A context that came in as
  // pixels therefore stays in pixels, unless always was set, in which case it leaves in twips.
  ~DeviceUnits() {
    if (m_switched) m_gc->SetMapMode(GraphicContext::kMapTwips);
  }
  // A copy would restore the mode a second time, possibly while the first object still needs
  // pixels.
  DeviceUnits(const DeviceUnits&) = delete;
  DeviceUnits& operator=(const DeviceUnits&) = delete;

 private:
  // Borrowed; the context must outlive this object.
  GraphicContext* m_gc;
  bool m_switched = false;
};

// A converted fill released with the call.
struct OwnedFill {
  // Must be initialised straight from the converter's result. Copying an OwnedFill would release
  // the same fill twice.
  tagPDPptFillFormat fill;
  ~OwnedFill() { ReleasePptFillFormat(fill); }
};

// Pairs with PDAllocMem. It also frees the picture data that RenderPDShapePicture takes over from
// the bitmap lookup.
struct PdMemDeleter {
  void operator()(void* p) const { PDFreeMem(p); }
};
template <class T>
using PdMem = std::unique_ptr<T[], PdMemDeleter>;

// The elements are not initialised and no constructors run, so T has to be a plain type and the
// caller must fill every element. Counts come from 8 or 16 bit values, which keeps the product
// small. Callers test the result for null.
template <class T>
PdMem<T> Allocate(size_t count) {
  return PdMem<T>(static_cast<T*>(PDAllocMem(count * sizeof(T))));
}

// Prepared geometry of the freeform and polyline entries.
struct Geometry {
  tagPOINT centre, position;
  tagSIZE size;
  float rotation;
};

// The rotation is stored unsigned but read as signed, so 65446 means -90 before conversion. A side
// that comes out as zero pixels is widened to 1, so a flat freeform or polyline is still played,
// whereas an autoshape of zero size is skipped.
Geometry PrepareGeometry(GraphicContext* gc, unsigned short rotation, tagPDPoint centre, tagPDPoint position,
                         tagPDSize size) {
  Geometry g{DevicePoint(gc, centre), DevicePoint(gc, position), PDSize32LPtoDP(gc, &size),
             ConvertPDRotationToWindowsRotation(static_cast<int16_t>(rotation))};
  if (g.size.cx == 0) g.size.cx = 1;
  if (g.size.cy == 0) g.size.cy = 1;
  return g;
}

int16_t Short(int32_t v) { return static_cast<int16_t>(v); }

// Device points of a freeform or polyline, with the animation matrix
// applied; the matrix is rewritten in device units and radians.
PdMem<tagPOINT> DevicePoints(GraphicContext* gc, unsigned short count, const tagPDPoint16* points,
                             tagDMatrix* m, tagPOINT& centre) {
  // Null is returned only when this allocation fails, so callers can treat it as out of memory.
  PdMem<tagPOINT> out = Allocate<tagPOINT>(count);
  if (!out) return out;
  PDPoints16LPtoDP(gc, points, count, out.get());
  // A null matrix makes both tests false. That matters further down, where m is used without
  // another check.
  const bool offset = m != nullptr && (m->xOffset != 0 || m->yOffset != 0);
  const bool turn = m != nullptr && (m->xScale != 1.0f || m->yScale != 1.0f || m->rotation != 0);
  // A matrix that changes nothing is left in logical units, and the caller's centre is kept.
  if (!offset && !turn) return out;
  if (offset) {
    // An offset is a distance, so both of its ends are converted and subtracted to cancel any
    // origin shift. If 0 maps to 10 and 1440 maps to 106, the offset becomes 96, not 106.
    tagPOINT p[2] = {{0, 0}, {m->xOffset, m->yOffset}};
    PDPointsLPtoDP(gc, p, 2);
    m->xOffset = Short(p[1].x - p[0].x);
    m->yOffset = Short(p[1].y - p[0].y);
  }
  if (turn) {
    // The centre is a real point and is converted directly, unlike the offset. It also replaces
    // the shape's own centre, so playback and matrix turn about the same point.
    tagPOINT c{m->xCentre, m->yCentre};
    PDPointsLPtoDP(gc, &c, 1);
    m->xCentre = Short(c.x);
    m->yCentre = Short(c.y);
    centre = c;
  }
  // Converting a float outside the 16 bit range to an integer is undefined, so NaN, infinities and
  // large values count as 0. NaN does reach this branch, since it compares unequal to 0. Fractions
  // are cut: 900.7 gives 900. The result then takes the same conversion as a shape's own rotation.
  if (m->rotation != 0) {
    const float r = m->rotation;
    const int16_t tenths = std::isfinite(r) && r > -32768.0f && r < 32768.0f ? static_cast<int16_t>(r) : 0;
    m->rotation = ConvertPDRotationToWindowsRotation(tenths);
  }
  // Has to come last: the points are already in device units, and the matrix must be as well
  // before the two are combined.
  DMatrixPoints(out.get(), count, m);
  return out;
}

// Autoshape types whose path gradients become rectangle (22) or circle (19)
// paths.
int PathKindFor(unsigned type) {
  // Both ends of a range are included. Type 5 gives 22 and type 18 gives 19, while type 7 is in
  // neither list and falls through to 0, which tells AdjustFillFormat to keep the path kind it
  // finds.
  auto in = [type](unsigned lo, unsigned hi) { return type >= lo && type <= hi; };
  if (in(1, 6) || type == 8 || in(10, 16) || type == 22 || type == 26 || in(28, 30) || type == 61 ||
      in(63, 67) || in(69, 72) || type == 74 || type == 75 || type == 79 || type == 80 || type == 83 ||
      type == 84 || type == 87 || in(89, 96) || in(106, 137) || type == 227 || type == 228)
    return 22;
  if (type == 9 || in(17, 21) || in(23, 25) || type == 27 || in(31, 60) || type == 62 || type == 68 ||
      type == 73 || in(76, 78) || type == 85 || type == 86 || type == 88 || in(97, 105) || type == 224 ||
      type == 225)
    return 19;
  return 0;
}

// A zoom of 1.25 gives 1250. The negated test also catches NaN, which yields 0 like zero and
// negative zooms; values too large for 32 bits are capped, as converting them would be undefined.
uint32_t ZoomTimes1000(double zoom) {
  const double v = zoom * 1000;
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

}  // namespace

unsigned char AdjustFillFormat(unsigned char autoShapeType, tagPDPptFillFormat& fill) {
  tagPDPptXMLGradFill& g = fill.xmlGrad;
  // Types without a kind of their own keep the path kind the fill came with.
  if (const int kind = PathKindFor(autoShapeType)) g.pathKind = kind;
  g.rotateWithShape = 1;
  // Tested after the replacement above, so it holds for a kind just set to 22 as well as for one
  // that already was. Only left and top are written; the other sides keep their converted values.
  if (g.pathKind == 22) {
    g.path.fillToRect.left = 50;
    g.path.fillToRect.top = 50;
  }
  return 1;
}

// Returns 0 when the context or document is missing or memory runs out, and 1 when there is simply
// nothing to draw, such as an empty or out of range box. A caller therefore cannot take 1 as proof
// that something was painted.
unsigned char RenderPDShapeAutoShape(void* target, unsigned char autoShapeType, unsigned char adjustCount,
                                     const int32_t* adjust, unsigned short rotation, tagPDPoint centre,
                                     tagPDPoint position, tagPDSize size, unsigned char flipH,
                                     unsigned char flipV, CPDFillFormat* fill, CPDStrokeLineFormat* line,
                                     CPDShadowFormat* shadow, CPDThreeDFormat* threeD, CPDDocument* doc,
                                     CPDWbPage* page, CPDTextBox* text, tagPDSize*) {
  GraphicContext* gc = ContextOf(target);
  if (gc == nullptr || doc == nullptr) return 0;
  if (size.cx == 0 || size.cy == 0) return 1;
  flipH = Flag(flipH);
  flipV = Flag(flipV);
  // A negative side mirrors the box about its stored edge.
  int64_t x = position.x, y = position.y, w = size.cx, h = size.cy;
  // A box at x 500 with width -200 becomes x 300 with width 200, and its horizontal flip is
  // toggled, so a shape that was already flipped ends up unflipped. The sums are done in 64 bits
  // because a 32 bit position plus size, or the negated smallest 32 bit value, may overflow.
  if (w < 0) {
    x += w, w = -w;
    flipH ^= 1;
  }
  if (h < 0) {
    y += h, h = -h;
    flipV ^= 1;
  }
  // Must precede the narrowing casts below. A width of -2147483648, for instance, turns into
  // 2147483648, which no longer fits, and the shape is skipped.
  if (!Fits32(x) || !Fits32(y) || !Fits32(w) || !Fits32(h)) return 1;
  position = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  size = {static_cast<int32_t>(w), static_cast<int32_t>(h)};

  tagPOINT devCentre = DevicePoint(gc, centre), devPosition = DevicePoint(gc, position);
  tagSIZE devSize = PDSize32LPtoDP(gc, &size);
  // A small logical size can still round to zero pixels, so the device size gets its own test.
  if (devSize.cx == 0 || devSize.cy == 0) return 1;
  const float radians = ConvertPDRotationToWindowsRotation(static_cast<int16_t>(rotation));

  // A count without an array is treated as no adjustments, so the loop never reads through null.
  const unsigned long count = adjust != nullptr ? adjustCount : 0;
  PdMem<float> values;
  if (count != 0) {
    values = Allocate<float>(count);
    if (!values) return 0;
    for (unsigned long i = 0; i < count; ++i) values[i] = ConvertPDAdjustmentToPPTAdjustment(adjust[i]);
  }

  OwnedFill owned{ConvertFill(gc, fill, doc, page)};
  tagPDPptFillFormat& f = owned.fill;
  // Only path kind 23 is replaced by one derived from the shape type; gradients with another path
  // kind keep what the document gave them.
  if (f.kind == 13 && f.xmlGrad.pathKind == 23) AdjustFillFormat(autoShapeType, f);
  // Only pictures in mode 0 take the document zoom, in thousandths.
  if (f.kind == 14 && f.xmlPic.mode == 0) f.xmlPic.zoom = ZoomTimes1000(doc->GetDocZoomFactor());
  // Line style 6 plays with the plain conversion of the same line.
  tagPDPptLineFormat l = RenderPDLineFormat(gc, line, doc);
  tagPDPptShadowFormat s = RenderPDShadowFormat(gc, shadow, doc);
  tagPDPptThreeDFormat t = RenderPDThreeDFormat(gc, threeD, doc);
  // The playback gets a bare pointer to this adapter, or null when the shape has no text, so the
  // adapter has to live until the call returns.
  std::unique_ptr<CPDPptTextBox> adapter;
  if (text != nullptr) adapter = std::make_unique<CPDPptTextBox>(text, gc, page);

  // Declared last on purpose: everything above was converted under the logical mapping, and as
  // locals are destroyed in reverse order the mode is restored before the adapter and the fill go
  // away.
  DeviceUnits units(gc);
  GdiplusRender::PlayAutoShape(autoShapeType, gc, devPosition, devSize, radians, devCentre, flipH, flipV,
                               values.get(), count, f, l, s, t, Version(doc), adapter.get());
  return 1;
}

// When a matrix is given it may be rewritten in place by DevicePoints, so the caller's values are
// no longer logical units afterwards. Point types may be null, but points may not.
unsigned char RenderPDShapeAutoFreeform(void* target, unsigned short count, const tagPDPoint16* points,
                                        const unsigned char* types, unsigned short rotation,
                                        tagPDPoint centre, tagPDPoint position, tagPDSize size,
                                        unsigned char flipH, unsigned char flipV, CPDFillFormat* fill,
                                        CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                        CPDThreeDFormat* threeD, CPDDocument* doc, CPDWbPage* page,
                                        tagDMatrix* matrix, unsigned char) {
  GraphicContext* gc = ContextOf(target);
  if (gc == nullptr || doc == nullptr || count == 0 || points == nullptr) return 0;
  const bool extended = Extended(line);
  Geometry g = PrepareGeometry(gc, rotation, centre, position, size);
  // The centre is passed by reference; a scaling or turning matrix replaces it here, before the
  // playback reads it.
  PdMem<tagPOINT> device = DevicePoints(gc, count, points, matrix, g.centre);
  if (!device) return 0;
  PdMem<int> kinds = Allocate<int>(count);
  if (!kinds) return 0;
  // Without stored types, each point reads as type 0.
  auto stored = [types](size_t i) -> int { return types != nullptr ? types[i] : 0; };
  // An extended line marks the newer layout, with one type per point, even in a document below
  // version 100.
  if (Version(doc) >= 100 || extended) {
    for (size_t i = 0; i < count; ++i) kinds[i] = stored(i);
  } else {
    // Older converters stored no type for the first point.
    kinds[0] = 2;
    // Shifts the types by one. With three points and stored types 5, 6, 7 the playback gets 2, 5,
    // 6, and the last stored type is not read.
    for (size_t i = 1; i < count; ++i) kinds[i] = stored(i - 1);
  }
  OwnedFill owned{ConvertFill(gc, fill, doc, page)};
  tagPDPptLineFormat l = RenderPDLineFormat(gc, line, doc);
  tagPDPptShadowFormat s = RenderPDShadowFormat(gc, shadow, doc);
  tagPDPptThreeDFormat t = RenderPDThreeDFormat(gc, threeD, doc);
  DeviceUnits units(gc);
  GdiplusRender::PlayFreeform(gc, count, device.get(), kinds.get(), g.rotation, g.centre, g.position, g.size,
                              Flag(flipH), Flag(flipV), owned.fill, l, s, t);
  return 1;
}

// Works like the freeform entry but has no fill and no point types, so it needs neither the page
// nor the version. The matrix is rewritten in the same way.
unsigned char RenderPDShapeAutoPolyline(void* target, unsigned short count, const tagPDPoint16* points,
                                        unsigned short rotation, tagPDPoint centre, tagPDPoint position,
                                        tagPDSize size, unsigned char, unsigned char,
                                        CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                        CPDThreeDFormat* threeD, CPDDocument* doc, tagDMatrix* matrix) {
  GraphicContext* gc = ContextOf(target);
  if (gc == nullptr || doc == nullptr || count == 0 || points == nullptr) return 0;
  Geometry g = PrepareGeometry(gc, rotation, centre, position, size);
  PdMem<tagPOINT> device = DevicePoints(gc, count, points, matrix, g.centre);
  if (!device) return 0;
  tagPDPptLineFormat l = RenderPDLineFormat(gc, line, doc);
  tagPDPptShadowFormat s = RenderPDShadowFormat(gc, shadow, doc);
  tagPDPptThreeDFormat t = RenderPDThreeDFormat(gc, threeD, doc);
  DeviceUnits units(gc);
  // A polyline's flips are not applied.
  GdiplusRender::PlayPolyline(gc, count, device.get(), g.rotation, g.centre, g.position, g.size, 0, 0, l, s,
                              t);
  return 1;
}

// Unlike the other entries it converts position and size with ConvertTwipToPixel, which takes no
// context argument; gc is made current before the first such call.
unsigned char RenderPDShapePicture(void* target, CPDShapePicture* picture, tagPDPoint position,
                                   tagPDSize size, CPDFillFormat* fill, CPDStrokeLineFormat* line,
                                   CPDShadowFormat* shadow, CPDDocument* doc, CPDWbPage* page,
                                   float transparency, int32_t rotation, const tagPDPoint* centre,
                                   unsigned char flipH, unsigned char flipV) {
  GraphicContext* gc = ContextOf(target);
  if (gc == nullptr || doc == nullptr || picture == nullptr) return 0;
  gc->SetCurrentGC();
  tagPOINT devPosition = ConvertTwipToPixel(position.x, position.y, 0);
  const tagPOINT far = ConvertTwipToPixel(static_cast<long>(position.x) + size.cx,
                                                      static_cast<long>(position.y) + size.cy, 0);
  // The size is the distance between two converted corners, so the far edge lands on the pixel its
  // own coordinate gives. The difference of two 32 bit values can need 33 bits, hence the wider
  // type.
  const int64_t cx = int64_t(far.x) - devPosition.x, cy = int64_t(far.y) - devPosition.y;
  if (!Fits32(cx) || !Fits32(cy)) return 1;
  // Zero becomes 1, but a negative side stays negative and no flip is toggled, unlike in the
  // autoshape entry. Without a given centre, a left edge at 100 and a width of -40 put the centre
  // at 80.
  tagSIZE devSize{cx == 0 ? 1 : static_cast<int32_t>(cx), cy == 0 ? 1 : static_cast<int32_t>(cy)};
  const float radians = ConvertPDRotationToWindowsRotation(static_cast<int16_t>(rotation));
  tagPOINT devCentre =
      centre != nullptr ? ConvertTwipToPixel(centre->x, centre->y, 0)
                        : tagPOINT{static_cast<int32_t>(devPosition.x + int64_t(devSize.cx) / 2),
                                   static_cast<int32_t>(devPosition.y + int64_t(devSize.cy) / 2)};

  const tagPDShapePicture* rec = picture->GetPDShapePictureStru();
  // Leaves before any picture data or fill has been obtained, so there is nothing to release.
  if (rec == nullptr || rec->bitmapId == CPDShapePicture::kNoBitmap) return 0;
  tagPDPptShapePicture pic{};
  // One byte holds two things: the low four bits are the colour mode and bit 0x10 says a
  // transparent colour is stored. A mode of 0x12 gives colour mode 2 with a transparent colour.
  pic.colorMode = rec->mode & 0x0F;
  pic.brightness = ConvertPDBrightlessToWindowsBrightless(rec->brightness);
  // While the contrast is being changed, the picture's current value is used as it is; only the
  // stored contrast goes through the conversion.
  pic.contrast = picture->bIsChangingContrast() ? picture->GetCurContrast()
                                                : ConvertPDContrastToWindowsContrast(rec->contrast);
  // The sizes only serve as pairs here: cx carries the left or top crop and cy the right or bottom
  // one. They are converted before the context goes to pixels.
  tagSIZE horizontal{rec->cropLeft, rec->cropRight}, vertical{rec->cropTop, rec->cropBottom};
  PDSizeLPtoDP(gc, &horizontal);
  PDSizeLPtoDP(gc, &vertical);
  pic.cropLeft = static_cast<float>(horizontal.cx);
  pic.cropRight = static_cast<float>(horizontal.cy);
  pic.cropTop = static_cast<float>(vertical.cx);
  pic.cropBottom = static_cast<float>(vertical.cy);
  if (rec->mode & 0x10) {
    pic.hasTransparentColor = 1;
    pic.transparentColor = ConvertPDColorToWindowsColor(rec->transparentColor);
  }
  const int version = Version(doc);
  const unsigned long id = static_cast<uint32_t>(rec->bitmapId);
  pic.picture = version >= 100 ? RenderPDBitmapIDXML(id, doc, page) : RenderPDBitmapID(id, doc, page);
  // Takes ownership of the bytes while pic keeps pointing at them, so they stay valid through the
  // playback and are freed on every return below.
  PdMem<unsigned char> data(pic.picture.data);

  OwnedFill owned{ConvertFill(gc, fill, doc, page)};
  tagPDPptLineFormat l = RenderPDLineFormat(gc, line, doc);
  tagPDPptShadowFormat s = RenderPDShadowFormat(gc, shadow, doc);
  DeviceUnits units(gc);
  const int32_t kind = pic.picture.dataKind;
  // This is the branch that hands over fill, line and shadow along with the picture.
  if (version < 100 && kind == kPptDib) {
    pdpptwin::WindowsPlayPicture(gc, &pic, devPosition, devSize, &owned.fill, &l, &s, transparency, radians,
                                 &devCentre, 0, Flag(flipH), Flag(flipV));
    return 1;
  }
  // For these formats in older documents the stored brightness, contrast, crop and transparency
  // are dropped in favour of fixed values. Colour mode 2 survives and every other mode becomes 1;
  // a transparent colour set earlier is kept.
  if (version < 100 && (kind == kPptJpeg || kind == kPptImageFile || kind == kPptGif)) {
    pic.brightness = pic.contrast = 0.5f;
    pic.cropLeft = pic.cropRight = pic.cropTop = pic.cropBottom = 0;
    if (pic.colorMode != 2) pic.colorMode = 1;
    transparency = 0;
  }
  GdiplusRender::PlayPicture(gc, pic, devCentre, devPosition, devSize, radians, Flag(flipH), Flag(flipV),
                             transparency);
  return 1;
}

unsigned char RenderPDShapeMedia(void* target, CPDShapeMedia* media, tagPDPoint position, tagPDSize size,
                                 CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                 CPDDocument* doc, CPDWbPage* page) {
  GraphicContext* gc = ContextOf(target);
  if (gc == nullptr || doc == nullptr || media == nullptr) return 0;
  const bool extended = Extended(line);
  tagPOINT devPosition{};
  PDPointsLPtoDP(gc, &position, 1, &devPosition);
  tagSIZE devSize = PDSize32LPtoDP(gc, &size);
  if (devSize.cx == 0) devSize.cx = 1;
  if (devSize.cy == 0) devSize.cy = 1;
  const tagPDShapeMedia* rec = media->GetPDShapeMediaStru();
  if (rec == nullptr) return 0;
  tagPDPptShapeMedia m{};
  m.kind = rec->kind;
  // Kinds 2 and 1 look their data up by id and kind 4 plays without any. An unknown kind is
  // refused here, before a fill is converted.
  switch (rec->kind) {
    case 2: m.media = RenderPDVideoID(rec->id, doc); break;
    case 1: m.media = RenderPDSoundID(rec->id, doc); break;
    case 4: break;
    default: return 0;
  }
  OwnedFill owned{ConvertFill(gc, fill, doc, page)};
  tagPDPptShadowFormat s = RenderPDShadowFormat(gc, shadow, doc);
  // Passes always, so the context is in twips on return whatever mode it arrived in.
  DeviceUnits units(gc, true);
  // The extended line has its own record type, which the plain playback call does not accept,
  // hence the two branches.
  if (extended) {
    tagPDPptLineFormatEx l = RenderPDLineFormatEx(gc, line, doc);
    pdpptwin::WindowsPlayMediaEx(gc, &m, devPosition, devSize, &owned.fill, &l, &s);
  } else {
    tagPDPptLineFormat l = RenderPDLineFormat(gc, line, doc);
    pdpptwin::WindowsPlayMedia(gc, &m, devPosition, devSize, &owned.fill, &l, &s);
  }
  return 1;
}

// Saves and restores the drawing state around the text, so that what the text box changes does not
// reach later drawing. The context is fetched once, which keeps both calls on the same object. The
// result is the paragraph count, or 0 without a text box.
int CPDPptTextBox::Shadow() {
  platform::gfx::Context* ctx = m_pGC != nullptr ? m_pGC->GetCurrentGC() : nullptr;
  if (ctx != nullptr) ctx->Save();
  if (m_pTextBox != nullptr) m_pTextBox->Shadow(&m_pGC, nullptr, static_cast<CPDWbPage*>(m_pPage));
  if (ctx != nullptr) ctx->Restore();
  return m_pTextBox != nullptr ? m_pTextBox->GetParagraphCount() : 0;
}

// The leading :: is needed here and in the methods below; without it the name would resolve to the
// member itself. Only a result of exactly 1 counts as success.
bool IPDPPT::TransitSlide(void* oldTarget, void* newTarget, unsigned long value, CPDWbPage* page, void* extra) {
  return ::TransitSlide(oldTarget, newTarget, value, page, extra) == 1;
}

std::unique_ptr<pdtransit::Transition> IPDPPT::StartTransitSlide(void* oldTarget, void* newTarget,
                                                                 unsigned long value, CPDWbPage* page, void* extra,
                                                                 std::optional<uint64_t> since) {
  return ::StartTransitSlide(oldTarget, newTarget, value, page, extra, since);
}

// The step is noted before the animation runs, so it is recorded even when the animation then
// reports failure.
bool IPDPPT::AnimateShapeGroup(CPDShapeGroup* group, unsigned short effect, void* a, CPDWbPage* page, void* b) {
  pptsteps::NoteStep(group, effect, a, page);
  return ::AnimateShapeGroup(group, effect, a, page, b) == 1;
}

bool IPDPPT::RenderPDShapeAutoShape(void* target, unsigned char type, unsigned char adjustCount,
                                    const int32_t* adjust, unsigned short rotation, tagPDPoint centre,
                                    tagPDPoint position, tagPDSize size, unsigned char flipH, unsigned char flipV,
                                    CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                    CPDThreeDFormat* threeD, CPDDocument* doc, CPDWbPage* page, CPDTextBox* text,
                                    tagPDSize* frame) {
  return ::RenderPDShapeAutoShape(target, type, adjustCount, adjust, rotation, centre, position, size, flipH,
                                  flipV, fill, line, shadow, threeD, doc, page, text, frame) == 1;
}

// The untyped matrix must really point to a tagDMatrix, or be null, as it is cast without a check.
bool IPDPPT::RenderPDShapeAutoFreeform(void* target, unsigned short count, const tagPDPoint16* points,
                                       const unsigned char* types, unsigned short rotation, tagPDPoint centre,
                                       tagPDPoint position, tagPDSize size, unsigned char flipH,
                                       unsigned char flipV, CPDFillFormat* fill, CPDStrokeLineFormat* line,
                                       CPDShadowFormat* shadow, CPDThreeDFormat* threeD, CPDDocument* doc,
                                       CPDWbPage* page, void* matrix, unsigned char flag) {
  return ::RenderPDShapeAutoFreeform(target, count, points, types, rotation, centre, position, size, flipH,
                                     flipV, fill, line, shadow, threeD, doc, page,
                                     static_cast<tagDMatrix*>(matrix), flag) == 1;
}

bool IPDPPT::RenderPDShapeAutoPolyline(void* target, unsigned short count, const tagPDPoint16* points,
                                       unsigned short rotation, tagPDPoint centre, tagPDPoint position,
                                       tagPDSize size, unsigned char flipH, unsigned char flipV,
                                       CPDStrokeLineFormat* line, CPDShadowFormat* shadow, CPDThreeDFormat* threeD,
                                       CPDDocument* doc, void* matrix) {
  return ::RenderPDShapeAutoPolyline(target, count, points, rotation, centre, position, size, flipH, flipV, line,
                                     shadow, threeD, doc, static_cast<tagDMatrix*>(matrix)) == 1;
}

bool IPDPPT::RenderPDShapePicture(void* target, CPDShapePicture* picture, tagPDPoint position, tagPDSize size,
                                  CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                  CPDDocument* doc, CPDWbPage* page, float transparency, int32_t rotation,
                                  const tagPDPoint* centre, unsigned char flipH, unsigned char flipV) {
  return ::RenderPDShapePicture(target, picture, position, size, fill, line, shadow, doc, page, transparency,
                                rotation, centre, flipH, flipV) == 1;
}

bool IPDPPT::RenderPDShapeMedia(void* target, CPDShapeMedia* media, tagPDPoint position, tagPDSize size,
                                CPDFillFormat* fill, CPDStrokeLineFormat* line, CPDShadowFormat* shadow,
                                CPDDocument* doc, CPDWbPage* page) {
  return ::RenderPDShapeMedia(target, media, position, size, fill, line, shadow, doc, page) == 1;
}

// Calls the converter directly, without the hatch width step that ConvertFill performs. With a
// null out nothing is converted, yet the answer is still true.
bool IPDPPT::RenderPDFillFormat(CPDFillFormat* fill, CPDDocument* doc, CPDWbPage* page, tagPDPptFillFormat* out) {
  if (out != nullptr) *out = ::RenderPDFillFormat(fill, doc, page);
  return true;
}

tagSIZE IPDPPT::PDSize16LPtoDP(GraphicContext* gc, tagPDSize16* size) { return ::PDSize16LPtoDP(gc, size); }

tagSIZE IPDPPT::PDSizeLPtoDP(GraphicContext* gc, tagPDSize* size) {
  tagSIZE copy{size != nullptr ? size->cx : 0, size != nullptr ? size->cy : 0};
  ::PDSizeLPtoDP(gc, &copy);
  return copy;
}

// The extents array is left unwritten, so a caller must not read it afterwards unless it filled
// the array itself.
int IPDPPT::GetTextExtentEx(GraphicContext*, const uint16_t*, int, int, int*) { return 0; }
