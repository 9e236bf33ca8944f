// Playback: one shape in device pixels and radians built into its outline
// geometry and handed to its painter.
#include "documentshare/zpdf/mppt/GdiplusRender/gdiplus_play.h"

#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gdiplus_path_generator.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_freeform.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_freeform_polyline.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_own_painting.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape_factory.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_util.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_factory.h"

namespace GdiplusRender {

namespace {

// Lets a unique_ptr own memory that must be released with PDFreeMem instead of delete.
struct PdFree {
  void operator()(void* p) const { PDFreeMem(p); }
};


}  // namespace

// Picks the painter class for a shape number and returns null for numbers it does not draw. Those
// accepted are 1 to 107, 109 to 136, 224 and 225; apart from five with their own class, they share
// CShape.
std::unique_ptr<CShape> CShapeFactory::MakeShape(int type, tagShapeDrawingProperty& property,
                                                 const pd_geometric::Shape* shape) {
  if (type < 1 || type > 225 || type == 108 || (type >= 137 && type <= 223)) return nullptr;
  if (type == 45 || type == 48) return std::make_unique<CCurvedRightArrow>(property, shape);
  if (type == 46 || type == 47) return std::make_unique<CCurvedLeftArrow>(property, shape);
  if (type == 107) return std::make_unique<COvalCallout>(property, shape);
  return std::make_unique<CShape>(property, shape);
}

// Returns 1 once the painter has run and 0 if the type has no geometry, the outline cannot be made
// or no painter exists. Nothing is painted before all three have succeeded.
int PlayAutoShape(unsigned long type, GraphicContext* gc, tagPOINT& position, tagSIZE& size, float rotation,
                  tagPOINT& centre, int flipH, int flipV, float* adjust, unsigned long adjustCount,
                  tagPDPptFillFormat& fill, tagPDPptLineFormat& line, tagPDPptShadowFormat& shadow,
                  tagPDPptThreeDFormat& threeD, int version, TextBox* text) {
  // The two adjustments below rewrite the fill to suit the shape type, so they work on a copy and
  // the caller's fill stays reusable. They must run before the property is built from that copy.
  tagPDPptFillFormat copy = fill;
  ChangePathToRadialOfGradientFill(copy, type);
  ChangeGradientFillExFormatIfFromCenter(copy, type);
  tagShapeDrawingProperty property(gc, position, size, centre, rotation, flipH, flipV, adjust, adjustCount, copy,
                                   line, shadow, threeD, text);
  std::unique_ptr<pd_geometric::ShapeFactory> factory =
      version < 100 ? std::make_unique<pd_geometric::PptShapeFactory>() : std::make_unique<pd_geometric::ShapeFactory>();
  // The count falls to 0 without an array or when it does not fit 32 bits; a plain cast would turn
  // 0x100000001 into 1.
  const pd_geometric::GeometricProperty geometry(
      pd_geometric::Rect(position.x, position.y, size.cx, size.cy), pd_geometric::Point(centre.x, centre.y), adjust,
      adjust != nullptr && adjustCount <= 0xFFFFFFFFul ? static_cast<uint32_t>(adjustCount) : 0);
  std::unique_ptr<pd_geometric::Shape> shape = factory->MakeShape(type, geometry);
  if (!shape) return 0;
  GdiplusPathGenerator generator;
  // The generator must be in place before Make builds the outline.
  shape->SetPathGenerator(&generator);
  if (!shape->Make()) return 0;
  // Declared last, the painter is destroyed before the property, shape and generator it depends
  // on.
  std::unique_ptr<CShape> painter = CShapeFactory::MakeShape(static_cast<int>(type), property, shape.get());
  if (!painter) return 0;
  painter->Draw();
  return 1;
}

// Accepts either a ready record stream, recognised by a first type of 7, or plain points, which
// are first flattened to a polyline and wrapped in such a stream.
int PlayFreeform(GraphicContext* gc, int count, tagPOINT* points, int* types, float rotation, tagPOINT& centre,
                 tagPOINT& position, tagSIZE& size, int flipH, int flipV, tagPDPptFillFormat& fill,
                 tagPDPptLineFormat& line, tagPDPptShadowFormat& shadow, tagPDPptThreeDFormat& threeD) {
  if (points == nullptr || types == nullptr || count <= 0) return 0;
  std::vector<tagPOINT> streamPoints;
  std::vector<long> marks;
  if (types[0] == 7) {
    streamPoints.assign(points, points + count);
    marks.assign(types, types + count);
  } else {
    int m = 0;
    tagPOINT* raw = nullptr;
    if (!FreeFormToPolyline(count, points, types, &m, &raw)) return 0;
    // Takes over the returned array, so every later exit releases it.
    std::unique_ptr<tagPOINT, PdFree> poly(raw);
    if (m <= 0) return 0;
    // Header: stroked with arrowheads, flag 0, normal fill; the polyline;
    // the end mark.
    streamPoints.assign(4, points[0]);
    // Points and marks run in parallel, which is why the first point is repeated four times for
    // the header marks. Three polyline points give 7, 1, 0, 5, 2, 0, 0, 8: always five entries
    // more than the polyline.
    marks = {7, 1, 0, 5};
    for (int i = 0; i < m; ++i) {
      streamPoints.push_back(poly.get()[i]);
      marks.push_back(i == 0 ? 2 : 0);
    }
    streamPoints.push_back(poly.get()[m - 1]);
    marks.push_back(8);
  }
  tagShapeDrawingProperty property(gc, position, size, centre, rotation, flipH, flipV, nullptr, 0, fill, line,
                                   shadow, threeD, nullptr);
  CFreeform freeform(property, static_cast<unsigned long>(streamPoints.size()), streamPoints.data(), marks.data());
  // Both arrays are emptied before Draw, so the freeform must hold its own copies by now.
  streamPoints.clear();
  marks.clear();
  return freeform.Draw();
}

int PlayPolyline(GraphicContext* gc, int count, tagPOINT* points, float rotation, tagPOINT& centre,
                 tagPOINT& position, tagSIZE& size, int flipH, int flipV, tagPDPptLineFormat& line,
                 tagPDPptShadowFormat& shadow, tagPDPptThreeDFormat& threeD) {
  if (points == nullptr || count <= 0) return 0;
  // The first point starts the figure with type 2 and the rest continue it with 0. As the first
  // type is not 7, PlayFreeform takes its flattening path.
  std::vector<int> types(static_cast<size_t>(count), 0);
  types[0] = 2;
  tagPDPptFillFormat none{};
  none.kind = kPptNone;
  return PlayFreeform(gc, count, points, types.data(), rotation, centre, position, size, flipH, flipV, none, line,
                      shadow, threeD);
}

// Draws a picture as shape type 1 with a picture fill and with line and shadow switched off, so
// placement, rotation and flips go through PlayAutoShape.
int PlayPicture(GraphicContext* gc, tagPDPptShapePicture& picture, tagPOINT& centre, tagPOINT& position,
                tagSIZE& size, float rotation, int flipH, int flipV, float transparency) {
  tagPDPptFillFormat fill{};
  fill.kind = 14;
  tagPDPptXMLPicFill& pic = fill.xmlPic;
  pic.rotateWithShape = 1;
  pic.effect = picture.colorMode == 2 ? 2 : picture.colorMode == 3 ? 3 : 1;
  pic.picture = picture.picture;
  // Fractions become whole percentages, 0.25 giving 25. The result must fit a signed byte, so
  // inputs have to stay within about -1.28 to 1.27.
  pic.brightness = static_cast<int8_t>(Truncated(picture.brightness * 100.0));
  pic.contrast = static_cast<int8_t>(Truncated(picture.contrast * 100.0));
  pic.transparency = static_cast<uint8_t>(Truncated(transparency * 100.0));
  pic.mode = 1;
  // Crops are percentages of the uncropped picture, so the cut-off parts are added back to the
  // visible size first. A width of 300 with crops of 60 and 40 gives 400, of which 60 is 15
  // percent.
  const int32_t W = Truncated(double(size.cx) + picture.cropLeft + picture.cropRight);
  const int32_t H = Truncated(double(size.cy) + picture.cropTop + picture.cropBottom);
  // A size of zero or less leaves the crops at their initial 0 and avoids the division.
  if (W > 0) {
    pic.crop.left = Truncated(picture.cropLeft / W * 100.0);
    pic.crop.right = Truncated(picture.cropRight / W * 100.0);
  }
  if (H > 0) {
    pic.crop.top = Truncated(picture.cropTop / H * 100.0);
    pic.crop.bottom = Truncated(picture.cropBottom / H * 100.0);
  }
  tagPDPptLineFormat line{};
  line.dashStyle = kPptNone;
  line.pattern = kPptNone;
  tagPDPptShadowFormat shadow{};
  shadow.type = kPptNone;
  tagPDPptThreeDFormat threeD{};
  return PlayAutoShape(1, gc, position, size, rotation, centre, flipH, flipV, nullptr, 0, fill, line, shadow,
                       threeD, 0, nullptr);
}

}  // namespace GdiplusRender
