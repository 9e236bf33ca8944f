// The shape painter: a built preset shape's outlines and arrowheads painted
// in a fixed order (outer or preset shadow, the text's shadow, fill,
// stroke, inner shadow), and the primitives every painter of the renderer
// uses to fill and stroke one outline placed by a shape's flips and
// rotation about its centre.
#pragma once

#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gdiplus_play.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_path.h"
#include "documentshare/zpdf/mppt/GdiplusRender/pd_gdiplus_pen.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "platform/gfx/affine_transform.h"

class GraphicContext;

namespace GdiplusRender {

using CGAffineTransform = platform::gfx::AffineTransform;

// One shape in device space as the painters see it. It refers to the
// caller's values and owns none of them.
struct tagShapeDrawingProperty {
  tagShapeDrawingProperty(GraphicContext* gc, tagPOINT& position, tagSIZE& size, tagPOINT& centre,
                          float rotation, int flipH, int flipV, float* adjust, unsigned long adjustCount,
                          tagPDPptFillFormat& fill, tagPDPptLineFormat& line, tagPDPptShadowFormat& shadow,
                          tagPDPptThreeDFormat& threeD, TextBox* text)
      : gc(gc), position(position), size(size), centre(centre), rotation(rotation), flipH(flipH),
        flipV(flipV), adjust(adjust), adjustCount(adjustCount), fill(fill), line(line), shadow(shadow),
        threeD(threeD), text(text) {}

  GraphicContext* gc;
  tagPOINT& position;  // top left of the box, device pixels
  tagSIZE& size;
  tagPOINT& centre;  // rotation and flips act about it
  float rotation;    // radians, from +x towards +y
  int flipH;
  int flipV;
  float* adjust;
  unsigned long adjustCount;
  tagPDPptFillFormat& fill;
  tagPDPptLineFormat& line;
  tagPDPptShadowFormat& shadow;
  tagPDPptThreeDFormat& threeD;  // carried, not painted
  TextBox* text;
};

class CShape {
 public:
  // Builds the path list from the shape (nothing when it is null); the
  // painter does not refer to the shape afterwards. The property must
  // outlive the painter.
  CShape(tagShapeDrawingProperty& property, const pd_geometric::Shape* shape);
  virtual ~CShape() = default;
  CShape(const CShape&) = delete;
  CShape& operator=(const CShape&) = delete;

  virtual int Fill();
  virtual int Stroke();
  virtual int Shadow();
  // The outline's box, origin and size truncated; 1.
  virtual int GetPathBoundRect(tagPOINT& origin, tagSIZE& size, const GpPath& path);

  // 0 for a null shape, else 1: each outline, preceded by its arrowheads
  // when the line has a style and the outline is stroked.
  int MakeShape(const pd_geometric::Shape* shape);
  // Paints every layer in order; 1.
  int Draw();
  CGPath MakeLineBeginCapPath(const pd_geometric::Path* path) const;
  std::unique_ptr<CGPath> MakeLineEndCapPath(const pd_geometric::Path* path) const;
  tagShapeDrawingProperty& GetShapeDrawingProperty() { return *m_pProperty; }
  const std::vector<std::unique_ptr<GpPath>>& GetPaths() const { return m_paths; }

 protected:
  // The union of the boxes of every outline that has a path, truncated;
  // zero when none has.
  void GetBoundedRectOfShape(tagPOINT& origin, tagSIZE& size) const;
  // The shape's line, without arrowheads for outlines stroked without them.
  tagPDPptLineFormat LineFor(const GpPath& path) const;

  std::vector<std::unique_ptr<GpPath>> m_paths;
  tagShapeDrawingProperty* m_pProperty;
};

// Shading of sub-paths of fill types 0 to 3: black or white at
// transparency 0.8 or 0.6 over the shape's fill.
class CAdjustFill {
 public:
  explicit CAdjustFill(pd_geometric::PathFillType fillType) : m_fillType(fillType) {}
  // 0 when the fill type shades nothing, else 1.
  int Fill(tagShapeDrawingProperty& property, const CGPath& path);
  int Fill(CGContext* ctx, tagShapeDrawingProperty& property, const CGPath& path);
  // A new solid fill record (the caller deletes it), or null.
  tagPDPptFillFormat* GetFillformat() const;

 private:
  pd_geometric::PathFillType m_fillType;
};

// Fills the path placed by the flips and rotation about centre with the
// fill; a fill that rotates with its shape is placed with it. 1.
int GdiplusFillPath(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                    float rotation, const tagPOINT& centre, unsigned char flipH, unsigned char flipV,
                    const CGPath& path);
int GdiplusFillPath(GraphicContext* gc, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                    float rotation, const tagPOINT& centre, unsigned char flipH, unsigned char flipV,
                    const CGPath& path);
// The placing form: the placed path becomes the current path and the
// transform places the brush that follows; nothing is filled. 1; 0 when
// the placement is not finite (nothing is added).
int GdiplusFillPath(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                    float rotation, const tagPOINT& centre, unsigned char flipH, unsigned char flipV,
                    const CGPath& path, int placing);
// Strokes the placed path with the line; 1.
int GdiplusDrawPath(CGContext* ctx, const CGPath& path, const tagPDPptLineFormat& line, float rotation,
                    const tagPOINT& centre, int flipH, int flipV);
int GdiplusDrawPath(GraphicContext* gc, const CGPath& path, const tagPDPptLineFormat& line, float rotation,
                    const tagPOINT& centre, int flipH, int flipV);

bool HasFill(const tagPDPptFillFormat& fill);
bool HasStroke(const tagPDPptLineFormat& line);
bool IsPathGradientFill(const tagPDPptFillFormat& fill);
int ChangePathToRadialOfGradientFill(tagPDPptFillFormat& fill, unsigned long autoShapeType);
bool IsFromCenterGradientFill(const tagPDPptFillFormat& fill);
void ChangeGradientFillExFormatIfFromCenter(tagPDPptFillFormat& fill, unsigned long autoShapeType);
bool RotateWithShape(const tagPDPptFillFormat& fill);
float GetFillTransparency(const tagPDPptFillFormat& fill);

// Multiplies the placement (mirror first, then rotation, the centre kept
// in place) into m; 1.
int TransformMatrix(CGAffineTransform& m, const tagPOINT& centre, float angle, unsigned char flipH,
                    unsigned char flipV);
// A placed copy of path, also stored in out.
CGPath TransformPath(const CGPath& path, const tagPOINT& centre, float angle, unsigned char flipH,
                     unsigned char flipV, CGPath& out);
bool HasRotation(float angle);
float AngleToRadian(float degrees);
float RadianToAngle(float radians);

// (1 - transparency) x 255 truncated, held to 0..255 (NaN: 0).
unsigned char OpacityByte(double transparency);
// A solid fill record (kind 1), every other field 0.
tagPDPptFillFormat SolidFillFormat(uint32_t colour, float transparency);
// Sets the fill colour of a 0x00BBGGRR colour at 1 - transparency; false,
// leaving the colour, when that is not finite.
bool SetSolidFillColor(CGContext& ctx, uint32_t colour, float transparency);
// Strokes an open arrowhead outline: round caps, mitre joins, a plain
// solid line of the line's colour, transparency and width.
int StrokeOpenArrowhead(CGContext& ctx, const CGPath& path, const tagPDPptLineFormat& line,
                        const tagShapeDrawingProperty& property);

}  // namespace GdiplusRender
